#pragma once

#include <QString>
#include <functional>

namespace ludora {

// A message of the picture layer for the user. The layer has no windows of its
// own: the capture window shows these in a message box, the command line
// prints them.
struct PictureMessage {
    QString text;
    QString title;
    bool warning = false; // exclamation icon; otherwise no icon
};

using PictureMessageSink = std::function<void(const PictureMessage&)>;

} // namespace ludora
