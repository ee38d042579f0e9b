#include "launch/starthistory.h"

#include "core/appcontext.h"
#include "catalogue/catalogdates.h"
#include "catalogue/historystatements.h"
#include "launch/simulatorrun.h"

namespace ludora::StartHistory {

std::optional<qint64> begin(AppContext& ctx, qint64 tableId)
{
    if (!ctx.catalogue)
        return std::nullopt;
    return history::recordStart(*ctx.catalogue, tableId, toCatalogueDate(ctx.now()));
}

void failBeforeRun(AppContext& ctx, std::optional<qint64> startId, const QString& reason)
{
    if (ctx.catalogue && startId)
        history::finishStart(*ctx.catalogue, *startId, 0, QString::fromLatin1(history::kFailed), reason);
}

void follow(AppContext& ctx, std::optional<qint64> startId, SimulatorRun& run)
{
    if (!ctx.catalogue || !startId)
        return;
    CatalogueDatabase* db = ctx.catalogue;
    const qint64 id = *startId;
    QObject::connect(&run, &SimulatorRun::stillRunning, &run,
                     [db, id](qint64 seconds) { history::setStartSeconds(*db, id, seconds); });
    QObject::connect(&run, &SimulatorRun::runOver, &run, [db, id, &run] {
        const StartOutcome outcome = run.outcome();
        history::finishStart(*db, id, run.secondsRun(),
                             QString::fromLatin1(outcome.failed ? history::kFailed : history::kPlayed), outcome.reason);
    });
}

} // namespace ludora::StartHistory
