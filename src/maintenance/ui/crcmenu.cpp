/*
 * Puts an OK/Cancel question in front of the update, then opens a modal dialog and returns only
 * when that has closed.
 */
#include "maintenance/ui/crcmenu.h"

#include "core/appcontext.h"
#include "maintenance/ui/frmcrc.h"
#include "maintenance/updatecrcs.h"
#include "ui/mainwindowapi.h"
#include "ui/prompts.h"

namespace ludora {

void updateCrcsCommand(AppContext& ctx, MainWindowApi& main)
{
    // Without prompts nobody can be asked, so nothing is updated.
    if (!ctx.prompts)
        return;
    if (ctx.prompts->message(main.mainWidget(), updateCrcsQuestion(), QStringLiteral("CRC"), PromptIcon::None,
                             PromptButtons::OkCancel)
        != PromptAnswer::Ok)
        return;
    frmCRC dlg(ctx, &main, main.mainWidget());
    dlg.exec();
}

} // namespace ludora
