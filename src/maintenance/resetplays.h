#pragma once

namespace ludora {

class CatalogueDatabase;
struct DbError;

// Every row back to never played: TimesPlayed 0 and LastPlayed null, in one
// statement. Returns the number of rows, or -1 with the error.
int resetTimesPlayed(CatalogueDatabase& db, DbError* error);

} // namespace ludora
