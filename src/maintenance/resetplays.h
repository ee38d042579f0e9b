#pragma once

#include <QString>

namespace ludora {

class CatalogueDatabase;
struct DbError;

// Every row back to never played: TimesPlayed 0 and LastPlayed null, in one
// statement; with clearHistory the play history goes too, in the same
// transaction. Returns the number of rows, or -1 with the error (nothing changed).
int resetTimesPlayed(CatalogueDatabase& db, DbError* error, bool clearHistory = false);

// The question Reset Times Played asks after its warning.
inline const QString ClearHistoryQuestion = QStringLiteral("Clear the play history too?\r"
                                                           "(every start, its time played and failed starts)");

} // namespace ludora
