#include "standalone/readinessrun.h"

#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "core/appcontext.h"
#include "core/parallelfor.h"
#include "maintenance/scanhooks.h"

#include <QDateTime>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <vector>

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
    std::optional<QHash<qint64, ReadinessRow>> kept = readinessOfTables(db, ids, &error);
    if (!kept)
        kept.emplace(); // no table yet: everything is read
    const PatchList list = PatchList::load(patchListFile, &result.listProblem);
    const ReadinessChecker checker(&list);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // Each table is checked on its own (a read of its file, a look at its
    // folders): they are checked on every core, each result in its place.
    struct Checked {
        std::optional<TableReadiness> result;
        std::optional<ReadinessRow> changed; // to write: new, or unlike what was kept
    };
    std::vector<Checked> checked(size_t(tables->size()));
    const auto checkOne = [&](qsizetype i) {
        const TableToCheck& t = tables->at(i);
        const auto it = kept->constFind(t.id);
        ReadinessRow row;
        TableReadiness r = checker.check(
            t.id, t.fileName, it == kept->constEnd() ? std::nullopt : std::optional<ReadinessRow>(*it), &row, now);
        // An unchanged result needs no write.
        if (it == kept->constEnd() || r.tableFileRead || it->patchState != row.patchState
            || it->romState != row.romState || it->romPath != row.romPath || it->sidecar != row.sidecar
            || it->backglass != row.backglass || it->ready != row.ready || it->patchListStamp != row.patchListStamp
            || it->sidecarKind != row.sidecarKind || it->romTime != row.romTime || it->sidecarTime != row.sidecarTime)
            checked[size_t(i)].changed = std::move(row);
        checked[size_t(i)].result = std::move(r);
    };
    ParallelForOptions options;
    // Past eight threads the table readers mostly wait for each other in
    // GLib's object locks (measured on 2,000 tables: the fastest at eight).
    options.threads = std::min(QThread::idealThreadCount(), 8);
    options.cancel = cancel;
    if (progress)
        options.progress = [&](qsizetype done) { progress(int(done), int(tables->size())); };
    parallelFor(tables->size(), checkOne, options);

    QList<ReadinessRow> rows;
    rows.reserve(tables->size());
    for (Checked& c : checked) {
        if (!c.result) {
            result.cancelled = true; // not started: the cancel came first
            continue;
        }
        result.tables.append(std::move(*c.result));
        if (c.changed)
            rows.append(std::move(*c.changed));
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
