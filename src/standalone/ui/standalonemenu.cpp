#include "standalone/ui/standalonemenu.h"

#include "standalone/readinessadviser.h"
#include "standalone/readinessrun.h"
#include "standalone/ui/frmchecktables.h"
#include "standalone/ui/patchinstaller.h"

#include <QAction>
#include <QMenu>

namespace ludora {

void addStandaloneActions(AppContext& ctx, QMenu* utilities, QWidget* window)
{
    installReadinessScanHook();
    installReadinessAdviser(patchListFileOf(ctx));
    utilities->addSeparator()->setObjectName(QStringLiteral("mnuStandaloneSep"));
    QAction* check = utilities->addAction(QStringLiteral("C&heck Tables..."));
    check->setObjectName(QStringLiteral("mnuCheckTables"));
    QAction* update = utilities->addAction(QStringLiteral("Update Patch &List"));
    update->setObjectName(QStringLiteral("mnuUpdatePatchList"));
    QObject::connect(check, &QAction::triggered, window, [&ctx, window] {
        FrmCheckTables dialog(ctx, window);
        dialog.checkAll();
        dialog.exec();
    });
    QObject::connect(update, &QAction::triggered, window,
                     [&ctx, window] { updatePatchListInteractively(ctx, window); });
}

} // namespace ludora
