#include "standalone/readinessrun.h"

#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "core/appcontext.h"
#include "maintenance/scanhooks.h"

#include <QDateTime>
#include <QDir>

namespace ludora {

ReadinessRunResult checkCatalogue(CatalogueDatabase& db, const QString& patchListFile, const QList<qint64>& ids,
                                  const std::function<void(int done, int total)>& progress,
                                  const std::atomic<bool>* cancel)
{
    ReadinessRunResult result;
    DbError error;
    const std::optional<QList<TableToCheck>> tables = tablesToCheck(db, ids, &error);
    if (!tables) {
        result.problem = error.description;
        return result;
    }
    std::optional<QHash<qint64, ReadinessRow>> kept = allReadiness(db, &error);
    if (!kept)
        kept.emplace(); // no table yet: everything is read
    const PatchList list = PatchList::load(patchListFile, &result.listProblem);
    const ReadinessChecker checker(&list);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    QList<ReadinessRow> rows;
    rows.reserve(tables->size());
    int done = 0;
    for (const TableToCheck& t : *tables) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            break;
        }
        const auto it = kept->constFind(t.id);
        ReadinessRow row;
        TableReadiness r = checker.check(
            t.id, t.fileName, it == kept->constEnd() ? std::nullopt : std::optional<ReadinessRow>(*it), &row, now);
        // An unchanged result needs no write.
        if (it == kept->constEnd() || r.tableFileRead || it->patchState != row.patchState
            || it->romState != row.romState || it->romPath != row.romPath || it->sidecar != row.sidecar
            || it->backglass != row.backglass || it->ready != row.ready || it->patchListStamp != row.patchListStamp
            || it->sidecarKind != row.sidecarKind || it->romTime != row.romTime || it->sidecarTime != row.sidecarTime)
            rows.append(row);
        result.tables.append(std::move(r));
        if (progress)
            progress(++done, int(tables->size()));
    }
    if (!saveReadiness(db, rows, &error))
        result.problem = error.description;
    return result;
}

QString patchListFileOf(const AppContext& app)
{
    return app.settings ? patchListPath(*app.settings, app.dataFolder)
                        : QDir(app.dataFolder).filePath(QStringLiteral("hashes.json"));
}

void installReadinessScanHook()
{
    setAddedTablesHook(QStringLiteral("standalone"), [](AppContext& app, const QList<qint64>& ids) {
        if (!ids.isEmpty() && app.catalogue)
            checkCatalogue(*app.catalogue, patchListFileOf(app), ids);
    });
}

} // namespace ludora
