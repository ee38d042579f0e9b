#pragma once

#include <QUrl>
#include <functional>

namespace ludora {

// Hands a file or web address to the desktop (QDesktopServices::openUrl). Tests
// replace the opener to see what would have been opened.
using UrlOpener = std::function<bool(const QUrl&)>;

bool openWithDesktop(const QUrl& url);
// An empty opener puts the desktop's back.
void setDesktopUrlOpener(UrlOpener opener);

} // namespace ludora
