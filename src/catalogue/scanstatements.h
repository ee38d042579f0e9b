#pragma once

#include "catalogue/statements.h"

#include <QString>

namespace ludora {

class CatalogueDatabase;
struct DbError;

namespace statements {

// A new row for a file the scan found, in one statement with the test that no
// row names the file yet (another scan may have added it since this one read
// the catalogue): *id is the new row's ID, or 0 when the file was there
// already. texts null: the row gets none of the TableInfo columns.
bool insertScannedTableIfNew(CatalogueDatabase& db, const QString& displayName, const QString& fileName,
                             const QString& fileDate, const QString& crc, const QString& dateAdded,
                             const ScannedTableTexts* texts, qint64* id, DbError* error = nullptr);

} // namespace statements

} // namespace ludora
