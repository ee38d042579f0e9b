#pragma once

namespace ludora {

class CatalogueDatabase;
struct DbError;

// Deletes every row whose FileName names no existing file (a folder of that name
// does not count as the file). A row without a file name is kept: there is nothing
// to look for, and deleting it would throw away what the user typed. One
// transaction: on a failure nothing is deleted.
// Returns the number of rows deleted, or -1 with the error.
int purgeMissingTables(CatalogueDatabase& db, DbError* error);

} // namespace ludora
