#include "dialogs/ui/helpmenu.h"

#include "core/appcontext.h"
#include "dialogs/helpcontents.h"
#include "dialogs/ui/desktopopener.h"
#include "ui/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>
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

void showHelpContents(AppContext& ctx, QWidget* owner, std::function<void()> settled)
{
    const auto settle = [&settled] {
        if (settled)
            settled();
    };
    const QString file = helpContentsFile(ctx.dataFolder);
    if (file.isEmpty()) {
        tell(ctx, owner,
             QStringLiteral("The manual was not found. Ludora looks for ") + HelpFileName + QStringLiteral(" or ")
                 + ManualIndexName + QStringLiteral(" in its data folder,\r") + QDir::toNativeSeparators(ctx.dataFolder)
                 + QStringLiteral(",\rthen in the folder it was installed to (share/ludora). Reinstalling Ludora "
                                  "puts the manual back."));
        settle();
        return;
    }
    // The opener's answer may come later (xdg-open runs as a process); the owner
    // gone by then asks nothing more.
    QObject* context = owner ? static_cast<QObject*>(owner) : static_cast<QObject*>(QCoreApplication::instance());
    AppContext* shared = &ctx;
    const QPointer<QWidget> ownerGuard(owner);
    openFileWithDesktop(QUrl::fromLocalFile(file), context,
                        [shared, ownerGuard, hasOwner = owner != nullptr, file, settled](bool opened) {
                            if (!opened && (!hasOwner || ownerGuard)) {
                                // No program on this desktop opens the file: say where it is,
                                // so the user can open it by hand.
                                const bool chm =
                                    QFileInfo(file).suffix().compare(QLatin1String("chm"), Qt::CaseInsensitive) == 0;
                                tell(*shared, ownerGuard.data(),
                                     QStringLiteral("No program on this desktop opens the manual. The manual is "
                                                    "the file\r")
                                         + QDir::toNativeSeparators(file) + QStringLiteral("\r")
                                         + (chm ? QStringLiteral("Open it with a CHM viewer such as xCHM.")
                                                : QStringLiteral("Open it in a web browser, or copy this address "
                                                                 "into one:\r")
                                                    + QUrl::fromLocalFile(file).toString()));
                            }
                            if (settled)
                                settled();
                        });
}

} // namespace ludora
