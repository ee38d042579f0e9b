#pragma once

namespace ludora {

class CatalogueDatabase;
struct DbError;

// Sets FileDate of every row whose FileName names an existing file to that file's
// last-modified date and time. Rows whose file is missing, or that have no file
// name, keep their date. One transaction: on a failure no date changes.
// Returns the number of rows given a date, or -1 with the error.
int RefreshFileDates(CatalogueDatabase& db, DbError* error);

} // namespace ludora
