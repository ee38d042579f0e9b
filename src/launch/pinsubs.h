#pragma once

#include <QString>

namespace ludora {

struct AppContext;
struct DbError;

// Stored table paths are split by catalogue/pathparts.h.

// The table's name as the simulator shows it in its window titles: the file name
// without its last four characters (".vpt"), taken after the last separator.
QString tableBaseName(const QString& fileName);
// The folder the simulator is started in (final separator kept).
QString tableFolder(const QString& fileName);

// The titles of the simulator's windows for a table: shown while the table is
// being played, and the editor's window that is asked to close afterwards.
QString busyWindowTitle(const QString& baseName);
QString tableWindowTitle(const QString& baseName);

// Records one play of the row with that ID: TimesPlayed + 1 (a count that is
// null stays null) and LastPlayed = now, in one statement.
bool CountPlay(AppContext& ctx, qint64 recordId, DbError* error = nullptr);

} // namespace ludora
