/*
 * Runs the catalogue's update pass on the calling thread and repaints a busy window from inside
 * the pass's progress callback. The pass drives everything: its calls create the window, throttle
 * the painting and let Qt handle paint events. A failure message and the tree rebuild follow only
 * once the pass has returned.
 */
#include "vptinfo/ui/runbulkupdate.h"

#include "core/appcontext.h"
#include "core/ui/frmsplash.h"
#include "catalogue/dberror.h"
#include "ui/mainwindowapi.h"
#include "ui/prompts.h"
#include "vptinfo/bulkupdate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <memory>

namespace ludora {

int runBulkUpdate(AppContext& ctx, MainWindowApi* main, int showProgress)
{
    QWidget* owner = main ? main->mainWidget() : nullptr;
    std::unique_ptr<frmSplash> busy;
    QElapsedTimer sincePaint;
    sincePaint.start();

    // Called before each row, so an empty catalogue never shows the window.
    const auto progress = [&](int done, int total) {
        if (showProgress == 1 && !busy) {
            busy = std::make_unique<frmSplash>(owner);
            busy->setStatus(QStringLiteral("Updating from VPTs..."));
            busy->setProgress(done, total);
            busy->showAndPaint();
            sincePaint.restart();
            return;
        }
        // Painting is limited to about once in 40 ms, so that it does not slow the pass: 10 ms
        // after the last paint, row 5 of 100 returns here. A call with done equal to total gets
        // through whatever the time.
        if (sincePaint.elapsed() < 40 && done != total)
            return;
        if (busy)
            busy->setProgress(done, total);
        // Paint, but take no clicks or keys: nothing may change the catalogue
        // while the pass holds its transaction.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sincePaint.restart();
    };

    DbError error;
    const int changed = updateFromTableFiles(ctx, progress, &error);
    busy.reset();
    if (changed < 0 && ctx.prompts) {
        ctx.prompts->message(owner,
                             QStringLiteral("The catalogue could not be updated from the table files; "
                                            "it was left as it was.")
                                 + QLatin1Char('\r') + error.description,
                             applicationTitle(), PromptIcon::Critical, PromptButtons::Ok);
    }
    // A failed pass comes through here too, after its message.
    if (main)
        main->cmdGO_Click();
    return changed;
}

} // namespace ludora
