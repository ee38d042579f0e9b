#include "dialogs/ui/helpmenu.h"

#include "core/appcontext.h"
#include "dialogs/helpcontents.h"
#include "dialogs/ui/desktopopener.h"
#include "ui/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ludora {

namespace {

void tell(AppContext& ctx, QWidget* owner, const QString& text)
{
    if (ctx.prompts)
        ctx.prompts->message(owner, text, applicationTitle(), PromptIcon::Information, PromptButtons::Ok);
}

} // namespace

void showHelpContents(AppContext& ctx, QWidget* owner)
{
    const QString file = helpContentsFile(ctx.dataFolder);
    if (file.isEmpty()) {
        tell(ctx, owner,
             QStringLiteral("The manual was not found. Ludora looks for ") + HelpFileName + QStringLiteral(" or ")
                 + ManualIndexName + QStringLiteral(" in its data folder,\r") + QDir::toNativeSeparators(ctx.dataFolder)
                 + QStringLiteral(",\rthen in the folder it was installed to (share/ludora). Reinstalling Ludora "
                                  "puts the manual back."));
        return;
    }
    if (openWithDesktop(QUrl::fromLocalFile(file)))
        return;
    // No program on this desktop opens the file: say where it is, so the user
    // can open it by hand.
    const bool chm = QFileInfo(file).suffix().compare(QLatin1String("chm"), Qt::CaseInsensitive) == 0;
    tell(ctx, owner,
         QStringLiteral("No program on this desktop opens the manual. The manual is the file\r")
             + QDir::toNativeSeparators(file) + QStringLiteral("\r")
             + (chm ? QStringLiteral("Open it with a CHM viewer such as xCHM.")
                    : QStringLiteral("Open it in a web browser, or copy this address into one:\r")
                        + QUrl::fromLocalFile(file).toString()));
}

} // namespace ludora
