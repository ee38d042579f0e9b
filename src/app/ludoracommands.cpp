#include "app/commandlists.h"

#include "app/appcommands.h"

#include "browser/browsercommands.h"
#include "core/cli.h"
#include "dialogs/dialogscommands.h"
#include "history/historycommands.h"
#include "import/importcommands.h"
#include "maintenance/maintenancecommands.h"
#include "pictures/picturescommands.h"

namespace ludora {

// In the order --help lists them, before ludora-tools' commands.
void registerLudoraCommands(CliRegistry& r)
{
    registerAppCommands(r);
    registerBrowserCommands(r);
    registerMaintenanceCommands(r);
    registerHistoryCommands(r);
    registerImportCommands(r);
    registerPicturesCommands(r);
    registerDialogsCommands(r);
}

} // namespace ludora
