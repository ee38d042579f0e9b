#pragma once

#include <QUrl>
#include <functional>

class QObject;

namespace ludora {

// Hands a file or web address to the desktop (QDesktopServices::openUrl). Tests
// replace the opener to see what would have been opened.
using UrlOpener = std::function<bool(const QUrl&)>;

bool openWithDesktop(const QUrl& url);
// An empty opener puts the desktop's back.
void setDesktopUrlOpener(UrlOpener opener);

// Opens a local file with the desktop's opener program (xdg-open) run as a
// process, so that its failure is seen: QDesktopServices reports success as soon
// as xdg-open starts, even when it then finds no program for the file. done gets
// false when the opener cannot start or ends with a failure status, true when it
// ends well; it is called from context's thread (never when context is gone).
// Without xdg-open on PATH the desktop services are asked instead, and a test's
// opener (setDesktopUrlOpener) answers at once.
void openFileWithDesktop(const QUrl& url, QObject* context, std::function<void(bool opened)> done);

} // namespace ludora
