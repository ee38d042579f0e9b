#pragma once

#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The statements on the play history: one row in PlayHistory for every start of
// a table (made by the start-up upgrade, catalogue/schema.cpp). Started is the
// catalogue's ISO text, Seconds how long the simulator ran, Outcome "played" or
// "failed", Reason the simulator's own words for a failed start (null for a play).
// Deleting a row of Tables deletes its history with it (a trigger of the upgrade).
namespace ludora::history {

inline constexpr const char* kPlayed = "played";
inline constexpr const char* kFailed = "failed";

// One start, as the history lists it.
struct PlayStart {
    qint64 id = 0; // of the history row
    qint64 tableId = 0;
    QString displayName; // of the table, empty when it has none
    QString started; // catalogue date text
    qint64 seconds = 0;
    QString outcome; // "played" or "failed"
    QString reason; // null for a play
};

// A start under way: outcome "played", no seconds yet. Its history row's ID, or nullopt.
std::optional<qint64> recordStart(CatalogueDatabase& db, qint64 tableId, const QString& started,
                                  DbError* error = nullptr);
// How long the start under way has run so far (kept when the program is stopped).
bool setStartSeconds(CatalogueDatabase& db, qint64 startId, qint64 seconds, DbError* error = nullptr);
// The start's end: its seconds, outcome and reason (a null reason for a play).
bool finishStart(CatalogueDatabase& db, qint64 startId, qint64 seconds, const QString& outcome, const QString& reason,
                 DbError* error = nullptr);

// Every start, or those of one table, newest first; onStart returns false to stop.
bool forEachStart(CatalogueDatabase& db, std::optional<qint64> tableId,
                  const std::function<bool(const PlayStart&)>& onStart, DbError* error = nullptr);

// The whole history gone; the number of rows removed in *removed.
bool clearHistory(CatalogueDatabase& db, DbError* error = nullptr, int* removed = nullptr);

// The sums of one table's starts.
struct TableTotals {
    qint64 tableId = 0;
    QString displayName;
    QString company;
    QString year;
    qint64 plays = 0; // played starts
    qint64 seconds = 0; // of the played starts
    qint64 failed = 0; // failed starts
    QString last; // the newest start of either kind
};
// Every table that has a start, by table ID.
bool forEachTableTotals(CatalogueDatabase& db, const std::function<bool(const TableTotals&)>& onTable,
                        DbError* error = nullptr);

// Played starts and their seconds by month ("yyyy-MM") from a day on, oldest first.
struct MonthTotals {
    QString month;
    qint64 plays = 0;
    qint64 seconds = 0;
};
std::optional<QList<MonthTotals>> monthTotals(CatalogueDatabase& db, const QString& fromDate, DbError* error = nullptr);

// Failed starts by their reason, the most frequent first.
struct ReasonCount {
    QString reason;
    qint64 count = 0;
};
std::optional<QList<ReasonCount>> failureReasons(CatalogueDatabase& db, DbError* error = nullptr);

} // namespace ludora::history
