#include "catalogue/historystatements.h"
#include "catalogue/cataloguesql.h"

#include "catalogue/cataloguerow.h"

namespace ludora::history {

std::optional<qint64> recordStart(CatalogueDatabase& db, qint64 tableId, const QString& started, DbError* error)
{
    if (!CatalogueSql::execute(
            db, QStringLiteral("INSERT INTO PlayHistory (TableID, Started, Seconds, Outcome) VALUES (?, ?, 0, ?)"),
            {tableId, started, QString::fromLatin1(kPlayed)}, error))
        return std::nullopt;
    return db.lastInsertId();
}

bool setStartSeconds(CatalogueDatabase& db, qint64 startId, qint64 seconds, DbError* error)
{
    return CatalogueSql::execute(db, QStringLiteral("UPDATE PlayHistory SET Seconds = ? WHERE ID = ?"),
                                 {std::max<qint64>(seconds, 0), startId}, error);
}

bool finishStart(CatalogueDatabase& db, qint64 startId, qint64 seconds, const QString& outcome, const QString& reason,
                 DbError* error)
{
    return CatalogueSql::execute(
        db, QStringLiteral("UPDATE PlayHistory SET Seconds = ?, Outcome = ?, Reason = ? WHERE ID = ?"),
        {std::max<qint64>(seconds, 0), outcome, reason.isNull() ? QVariant() : QVariant(reason), startId}, error);
}

bool forEachStart(CatalogueDatabase& db, std::optional<qint64> tableId,
                  const std::function<bool(const PlayStart&)>& onStart, DbError* error)
{
    const QString select = QStringLiteral("SELECT h.ID, h.TableID, t.DisplayName, h.Started, h.Seconds, h.Outcome, "
                                          "h.Reason FROM PlayHistory h LEFT JOIN Tables t ON t.ID = h.TableID ");
    const QString order = QStringLiteral(" ORDER BY h.Started DESC, h.ID DESC");
    const auto walk = [&](const CatalogueRow& row) {
        PlayStart s;
        s.id = row.integer(0);
        s.tableId = row.integer(1);
        s.displayName = row.text(2);
        s.started = row.text(3);
        s.seconds = row.integer(4);
        s.outcome = row.text(5);
        s.reason = row.isNull(6) ? QString() : row.text(6);
        return onStart(s);
    };
    if (tableId)
        return CatalogueSql::forEachRow(db, select + QStringLiteral("WHERE h.TableID = ?") + order, {*tableId}, walk,
                                        error);
    return CatalogueSql::forEachRow(db, select + order, {}, walk, error);
}

bool clearHistory(CatalogueDatabase& db, DbError* error, int* removed)
{
    return CatalogueSql::execute(db, QStringLiteral("DELETE FROM PlayHistory"), {}, error, removed);
}

bool forEachTableTotals(CatalogueDatabase& db, const std::function<bool(const TableTotals&)>& onTable, DbError* error)
{
    // Walks the index on (TableID, Outcome, Seconds, Started) alone.
    return CatalogueSql::forEachRow(
        db,
        QStringLiteral("SELECT h.TableID, t.DisplayName, t.Company, t.Year,"
                       " sum(h.Outcome = 'played'), sum(CASE WHEN h.Outcome = 'played' THEN h.Seconds ELSE 0 END),"
                       " sum(h.Outcome = 'failed'), max(h.Started)"
                       " FROM PlayHistory h LEFT JOIN Tables t ON t.ID = h.TableID"
                       " GROUP BY h.TableID ORDER BY h.TableID"),
        {},
        [&](const CatalogueRow& row) {
            TableTotals t;
            t.tableId = row.integer(0);
            t.displayName = row.text(1);
            t.company = row.text(2);
            t.year = row.text(3);
            t.plays = row.integer(4);
            t.seconds = row.integer(5);
            t.failed = row.integer(6);
            t.last = row.text(7);
            return onTable(t);
        },
        error);
}

std::optional<QList<MonthTotals>> monthTotals(CatalogueDatabase& db, const QString& fromDate, DbError* error)
{
    QList<MonthTotals> months;
    const bool walked = CatalogueSql::forEachRow(
        db,
        QStringLiteral("SELECT substr(Started, 1, 7), count(*), sum(Seconds) FROM PlayHistory"
                       " WHERE Started >= ? AND Outcome = 'played' GROUP BY 1 ORDER BY 1"),
        {fromDate},
        [&](const CatalogueRow& row) {
            months.append({row.text(0), row.integer(1), row.integer(2)});
            return true;
        },
        error);
    if (!walked)
        return std::nullopt;
    return months;
}

std::optional<QList<ReasonCount>> failureReasons(CatalogueDatabase& db, DbError* error)
{
    QList<ReasonCount> reasons;
    const bool walked = CatalogueSql::forEachRow(
        db,
        QStringLiteral("SELECT coalesce(Reason, ''), count(*) FROM PlayHistory WHERE Outcome = 'failed'"
                       " GROUP BY 1 ORDER BY 2 DESC, 1"),
        {},
        [&](const CatalogueRow& row) {
            reasons.append({row.text(0), row.integer(1)});
            return true;
        },
        error);
    if (!walked)
        return std::nullopt;
    return reasons;
}

} // namespace ludora::history
