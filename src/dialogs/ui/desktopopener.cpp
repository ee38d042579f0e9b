#include "dialogs/ui/desktopopener.h"

#include <QDesktopServices>

namespace ludora {

namespace {
UrlOpener& currentOpener()
{
    static UrlOpener opener;
    return opener;
}
} // namespace

bool openWithDesktop(const QUrl& url)
{
    if (const UrlOpener& opener = currentOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void setDesktopUrlOpener(UrlOpener opener)
{
    currentOpener() = std::move(opener);
}

} // namespace ludora
