#pragma once

#include <QDate>
#include <QStringList>

namespace ludora {

class CatalogueDatabase;
struct DbError;

// The columns of Tables in their catalogue order (the twelve installed ones first).
const QStringList& tablesColumns();
const QStringList& installedColumns();   // the first twelve
const QStringList& upgradeColumns();     // the seven added at start-up, then the two VPS ids
// The nineteen columns that listings of rows show (every column but the VPS ids).
const QStringList& listedColumns();

// Creates an empty Tables with the twelve columns the program was installed with.
bool createInstalledCatalogue(CatalogueDatabase& db, DbError* error = nullptr);

// Adds whichever of the later columns are missing; each statement on its own,
// failures (as a rule: the column is already there) ignored. Also the indexes.
void upgradeSchema(CatalogueDatabase& db);

// Every row without a date-added gets today. Failures ignored.
void backfillDateAdded(CatalogueDatabase& db, const QDate& today);

} // namespace ludora
