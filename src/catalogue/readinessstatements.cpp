#include "catalogue/readinessstatements.h"
#include "catalogue/cataloguesql.h"

#include "catalogue/cataloguedatabase.h"

namespace ludora {

namespace {

// Ids as one JSON array, for a statement to read through json_each: one query
// for thousands of ids (a scan hands over every table it added).
QString idArray(const QList<qint64>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const qint64 id : ids)
        texts.append(QString::number(id));
    return u'[' + texts.join(u',') + u']';
}

const char* const kColumns =
    "TableID, FileName, FileSize, FileTime, ScriptState, ScriptError, ScriptSha, "
    "ScriptShaStored, LoadsPinMAME, RomNames, Sidecar, SidecarKind, SidecarSize, SidecarTime, "
    "PatchState, PatchUrl, PatchNote, PatchListStamp, RomState, RomPath, RomFolder, RomProblem, "
    "RomSize, RomTime, Backglass, Ready, CheckedAt";

ReadinessRow rowFrom(const CatalogueRow& q)
{
    ReadinessRow r;
    int i = 0;
    r.tableId = q.value(i++).toLongLong();
    r.fileName = q.value(i++).toString();
    r.fileSize = q.value(i++).toLongLong();
    r.fileTime = q.value(i++).toLongLong();
    r.scriptState = q.value(i++).toString();
    r.scriptError = q.value(i++).toString();
    r.scriptSha = q.value(i++).toString();
    r.scriptShaStored = q.value(i++).toString();
    r.loadsPinmame = q.value(i++).toLongLong() != 0;
    r.romNames = q.value(i++).toString();
    r.sidecar = q.value(i++).toString();
    r.sidecarKind = q.value(i++).toString();
    r.sidecarSize = q.value(i++).toLongLong();
    r.sidecarTime = q.value(i++).toLongLong();
    r.patchState = q.value(i++).toString();
    r.patchUrl = q.value(i++).toString();
    r.patchNote = q.value(i++).toString();
    r.patchListStamp = q.value(i++).toString();
    r.romState = q.value(i++).toString();
    r.romPath = q.value(i++).toString();
    r.romFolder = q.value(i++).toString();
    r.romProblem = q.value(i++).toString();
    r.romSize = q.value(i++).toLongLong();
    r.romTime = q.value(i++).toLongLong();
    r.backglass = q.value(i++).toString();
    r.ready = q.value(i++).toLongLong() != 0;
    r.checkedAt = q.value(i++).toString();
    return r;
}

QVariantList valuesOf(const ReadinessRow& r)
{
    return {r.tableId,     r.fileName,        r.fileSize,          r.fileTime,   r.scriptState, r.scriptError,
            r.scriptSha,   r.scriptShaStored, int(r.loadsPinmame), r.romNames,   r.sidecar,     r.sidecarKind,
            r.sidecarSize, r.sidecarTime,     r.patchState,        r.patchUrl,   r.patchNote,   r.patchListStamp,
            r.romState,    r.romPath,         r.romFolder,         r.romProblem, r.romSize,     r.romTime,
            r.backglass,   int(r.ready),      r.checkedAt};
}

} // namespace

QString readinessTableDefinition()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS Readiness ("
        " TableID INTEGER PRIMARY KEY,"
        " FileName TEXT NOT NULL, FileSize INTEGER NOT NULL, FileTime INTEGER NOT NULL,"
        " ScriptState TEXT NOT NULL, ScriptError TEXT, ScriptSha TEXT, ScriptShaStored TEXT,"
        " LoadsPinMAME INTEGER NOT NULL DEFAULT 0, RomNames TEXT,"
        " Sidecar TEXT, SidecarKind TEXT, SidecarSize INTEGER, SidecarTime INTEGER,"
        " PatchState TEXT, PatchUrl TEXT, PatchNote TEXT, PatchListStamp TEXT,"
        " RomState TEXT, RomPath TEXT, RomFolder TEXT, RomProblem TEXT, RomSize INTEGER, RomTime INTEGER,"
        " Backglass TEXT, Ready INTEGER NOT NULL DEFAULT 0, CheckedAt TEXT)");
}

std::optional<ReadinessRow> readinessOf(CatalogueDatabase& db, qint64 tableId, DbError* error)
{
    std::optional<ReadinessRow> found;
    const bool ok = CatalogueSql::forEachRow(
        db, QStringLiteral("SELECT %1 FROM Readiness WHERE TableID = ?").arg(QLatin1String(kColumns)), {tableId},
        [&](const CatalogueRow& q) {
            found = rowFrom(q);
            return false;
        },
        error);
    if (!ok)
        return std::nullopt;
    return found ? found : std::optional<ReadinessRow>(ReadinessRow{});
}

std::optional<QHash<qint64, ReadinessRow>> readinessOfTables(CatalogueDatabase& db, const QList<qint64>& ids,
                                                             DbError* error)
{
    QHash<qint64, ReadinessRow> rows;
    QString select = QStringLiteral("SELECT %1 FROM Readiness").arg(QLatin1String(kColumns));
    QVariantList values;
    if (!ids.isEmpty()) {
        select += QStringLiteral(" WHERE TableID IN (SELECT value FROM json_each(?))");
        values.append(idArray(ids));
    }
    const bool ok = CatalogueSql::forEachRow(
        db, select, values,
        [&](const CatalogueRow& q) {
            const ReadinessRow r = rowFrom(q);
            rows.insert(r.tableId, r);
            return true;
        },
        error);
    if (!ok)
        return std::nullopt;
    return rows;
}

std::optional<QHash<qint64, ReadinessRow>> allReadiness(CatalogueDatabase& db, DbError* error)
{
    return readinessOfTables(db, {}, error);
}

bool saveReadiness(CatalogueDatabase& db, const QList<ReadinessRow>& rows, DbError* error)
{
    if (rows.isEmpty())
        return true;
    const bool own = !db.inTransaction();
    if (own && !db.beginTransaction(error))
        return false;
    CatalogueStatement insert = CatalogueSql::prepare(
        db,
        QStringLiteral("INSERT OR REPLACE INTO Readiness (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(QLatin1String(kColumns)),
        error);
    bool ok = insert.isValid();
    for (const ReadinessRow& r : rows) {
        if (!ok)
            break;
        ok = insert.bindAll(valuesOf(r), error) && insert.run(error);
    }
    if (own) {
        if (ok)
            ok = db.commit(error);
        else
            db.rollback();
    }
    return ok;
}

std::optional<QList<TableToCheck>> tablesToCheck(CatalogueDatabase& db, const QList<qint64>& ids, DbError* error)
{
    QList<TableToCheck> tables;
    const auto take = [&](const CatalogueRow& q) {
        tables.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString()});
        return true;
    };
    const QString select = QStringLiteral("SELECT ID, FileName, DisplayName, VPSGameID, VPSTableID FROM Tables "
                                          "WHERE FileName IS NOT NULL AND FileName <> ''");
    if (ids.isEmpty()) {
        if (!CatalogueSql::forEachRow(db, select + QStringLiteral(" ORDER BY ID"), {}, take, error))
            return std::nullopt;
        return tables;
    }
    // One query for every id (a scan hands over thousands), the rows then put
    // in the order of ids.
    if (!CatalogueSql::forEachRow(db, select + QStringLiteral(" AND ID IN (SELECT value FROM json_each(?))"),
                                  {idArray(ids)}, take, error))
        return std::nullopt;
    QHash<qint64, qsizetype> found;
    for (qsizetype i = 0; i < tables.size(); ++i)
        found.insert(tables[i].id, i);
    QList<TableToCheck> inOrder;
    inOrder.reserve(ids.size());
    for (const qint64 id : ids)
        if (const auto it = found.constFind(id); it != found.constEnd())
            inOrder.append(tables[*it]);
    return inOrder;
}

std::optional<QSet<qint64>> tablesNotReady(CatalogueDatabase& db, DbError* error)
{
    QSet<qint64> ids;
    const bool ok = CatalogueSql::forEachRow(
        db, QStringLiteral("SELECT TableID FROM Readiness WHERE Ready = 0"), {},
        [&](const CatalogueRow& q) {
            ids.insert(q.value(0).toLongLong());
            return true;
        },
        error);
    if (!ok)
        return std::nullopt;
    return ids;
}

QString readinessFilterCondition(ReadinessFilter filter)
{
    switch (filter) {
    case ReadinessFilter::NeedsPatch:
        return QStringLiteral("ID IN (SELECT TableID FROM Readiness WHERE PatchState = 'needs-patch')");
    case ReadinessFilter::RomMissing:
        return QStringLiteral("ID IN (SELECT TableID FROM Readiness WHERE RomState IN ('missing', 'damaged'))");
    case ReadinessFilter::NotReady: return QStringLiteral("ID IN (SELECT TableID FROM Readiness WHERE Ready = 0)");
    }
    return QStringLiteral("0");
}

} // namespace ludora
