#include "dialogs/ui/helpmenu.h"

#include "core/appcontext.h"
#include "dialogs/helpcontents.h"
#include "dialogs/ui/desktopopener.h"

#include <QUrl>

namespace ludora {

void showHelpContents(AppContext& ctx, QWidget* /*owner*/)
{
    const QString file = helpContentsFile(ctx.dataFolder);
    if (file.isEmpty())
        return;
    // Whether a viewer was found is not reported: a missing viewer, like a missing
    // help file, shows nothing.
    openWithDesktop(QUrl::fromLocalFile(file));
}

} // namespace ludora
