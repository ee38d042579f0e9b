#include "maintenance/refreshdates.h"

#include "catalogue/statements.h"
#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/filesystem.h"

namespace ludora {

QList<FileDate> readFileDates(const QList<CataloguedFile>& files, std::atomic<int>* done)
{
    QList<FileDate> dates;
    for (const CataloguedFile& f : files) {
        QDateTime modified;
        if (FileSystem::DateLastModified(f.fileName, &modified, nullptr))
            dates.append({f, modified});
        if (done)
            ++*done;
    }
    return dates;
}

int writeFileDates(CatalogueDatabase& db, const QList<FileDate>& dates, DbError* error)
{
    Transaction tx(db, error);
    if (!tx.ok())
        return -1;
    int changed = 0;
    for (const FileDate& d : dates) {
        int affected = 0;
        if (!statements::setFileDate(db, d.file.id, d.file.fileName, toCatalogueDate(d.modified), error, &affected))
            return -1; // the transaction rolls back
        changed += affected;
    }
    if (!tx.commit(error))
        return -1;
    return changed;
}

int RefreshFileDates(CatalogueDatabase& db, DbError* error)
{
    const auto files = cataloguedFiles(db, error);
    if (!files)
        return -1;
    return writeFileDates(db, readFileDates(*files), error);
}

} // namespace ludora
