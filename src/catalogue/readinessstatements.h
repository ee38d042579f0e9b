#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace ludora {

class CatalogueDatabase;
struct DbError;

// The table Readiness: for each catalogued table, what the check for the
// standalone simulator found (script, patch, ROM, backglass), keyed by the
// table's row and the file's size and change time, so that an unchanged table
// is never read again.

// The CREATE statement the start-up upgrade runs when the table is missing.
QString readinessTableDefinition();
inline const QString ReadinessTableName = QStringLiteral("Readiness");

struct ReadinessRow {
    qint64 tableId = 0;
    QString fileName;
    qint64 fileSize = -1;
    qint64 fileTime = 0; // milliseconds since the epoch
    // From the table file.
    QString scriptState, scriptError, scriptSha, scriptShaStored;
    bool loadsPinmame = false;
    QString romNames; // one per line
    // From the files beside it.
    QString sidecar, sidecarKind;
    qint64 sidecarSize = -1, sidecarTime = 0;
    QString patchState, patchUrl, patchNote, patchListStamp;
    QString romState, romPath, romFolder, romProblem;
    qint64 romSize = -1, romTime = 0;
    QString backglass;
    bool ready = false;
    QString checkedAt;
};

std::optional<ReadinessRow> readinessOf(CatalogueDatabase& db, qint64 tableId, DbError* error = nullptr);
std::optional<QHash<qint64, ReadinessRow>> allReadiness(CatalogueDatabase& db, DbError* error = nullptr);
// The kept rows of these tables (of every table when ids is empty).
std::optional<QHash<qint64, ReadinessRow>> readinessOfTables(CatalogueDatabase& db, const QList<qint64>& ids,
                                                             DbError* error = nullptr);
// Writes the rows (replacing the tables' earlier ones) in one transaction.
bool saveReadiness(CatalogueDatabase& db, const QList<ReadinessRow>& rows, DbError* error = nullptr);

// The catalogued tables to check: ID, FileName, DisplayName and VPS ids, by ID;
// every row when ids is empty.
struct TableToCheck {
    qint64 id = 0;
    QString fileName, displayName, vpsGameId, vpsTableId;
};
std::optional<QList<TableToCheck>> tablesToCheck(CatalogueDatabase& db, const QList<qint64>& ids,
                                                 DbError* error = nullptr);

// The rows a check found not ready to play (the tree's icon).
std::optional<QSet<qint64>> tablesNotReady(CatalogueDatabase& db, DbError* error = nullptr);

// The filter kinds' conditions on Tables (the text after WHERE).
enum class ReadinessFilter { NeedsPatch, RomMissing, NotReady };
QString readinessFilterCondition(ReadinessFilter filter);

} // namespace ludora
