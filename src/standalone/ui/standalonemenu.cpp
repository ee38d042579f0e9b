#include "standalone/ui/standalonemenu.h"

#include "core/appcontext.h"
#include "maintenance/scanhooks.h"
#include "standalone/readinessadviser.h"
#include "standalone/readinessrun.h"
#include "standalone/ui/checkjob.h"
#include "standalone/ui/frmchecktables.h"
#include "standalone/ui/patchinstaller.h"

#include <QAction>
#include <QMenu>

namespace ludora {

void addStandaloneActions(AppContext& ctx, QMenu* utilities, QWidget* window)
{
    // In the window the tables a scan adds are checked off the UI thread (a
    // first scan of a large collection would otherwise hold the window).
    setAddedTablesHook(QStringLiteral("standalone"), [window](AppContext& app, const QList<qint64>& ids) {
        if (ids.isEmpty() || !app.catalogue)
            return;
        auto* job = new CheckJob(app, window);
        QObject::connect(job, &CheckJob::finished, job, &QObject::deleteLater);
        job->start(ids);
    });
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
