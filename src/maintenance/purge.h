#pragma once

#include <QList>
#include <QString>
#include <atomic>
#include <optional>

namespace ludora {

class CatalogueDatabase;
struct DbError;

// A catalogued table file: the row's ID and its FileName as read.
struct CataloguedFile {
    qint64 id = 0;
    QString fileName;
};

// Every row that has a file name (a null FileName is left out).
std::optional<QList<CataloguedFile>> cataloguedFiles(CatalogueDatabase& db, DbError* error);

// The rows whose FileName names no existing file; a folder of that name does not
// count as the file. Touches only the file system, so it may run on any thread;
// done (when given) counts the rows looked at.
QList<CataloguedFile> missingFiles(const QList<CataloguedFile>& files, std::atomic<int>* done = nullptr);

// Deletes the given rows in one transaction, each only while its FileName is still
// the one that was checked (another copy of the program may have moved it since).
// On a failure nothing is deleted. Returns the number of rows deleted, or -1.
int deleteTables(CatalogueDatabase& db, const QList<CataloguedFile>& rows, DbError* error);

// The whole purge in one go: every row whose table file is gone is deleted. A row
// without a file name is kept: there is nothing to look for, and deleting it would
// throw away what the user typed. Returns the number of rows deleted, or -1.
int purgeMissingTables(CatalogueDatabase& db, DbError* error);

} // namespace ludora
