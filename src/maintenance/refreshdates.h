#pragma once

#include "maintenance/purge.h"

#include <QDateTime>
#include <QList>
#include <atomic>

namespace ludora {

class CatalogueDatabase;
struct DbError;

struct FileDate {
    CataloguedFile file;
    QDateTime modified;
};

// The last-modified date and time of every listed file that exists; missing files
// are left out. Touches only the file system, so it may run on any thread.
QList<FileDate> readFileDates(const QList<CataloguedFile>& files, std::atomic<int>* done = nullptr);

// Writes the dates into FileDate in one transaction, each only while the row's
// FileName is still the one that was read. On a failure no date changes.
// Returns the number of rows given a date, or -1 with the error.
int writeFileDates(CatalogueDatabase& db, const QList<FileDate>& dates, DbError* error);

// The whole refresh in one go: every row whose FileName names an existing file
// gets that file's date; rows whose file is missing, or that have no file name,
// keep theirs. Returns the number of rows given a date, or -1 with the error.
int RefreshFileDates(CatalogueDatabase& db, DbError* error);

} // namespace ludora
