#include "maintenance/purge.h"

#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/filesystem.h"

namespace ludora {

std::optional<QList<CataloguedFile>> cataloguedFiles(CatalogueDatabase& db, DbError* error)
{
    QList<CataloguedFile> files;
    const bool walked = statements::forEachCataloguedFile(
        db,
        [&](const TableRecord& row) {
            files.append({row.id(), row.text(TableColumn::FileName)});
            return true;
        },
        error);
    if (!walked)
        return std::nullopt;
    return files;
}

QList<CataloguedFile> missingFiles(const QList<CataloguedFile>& files, std::atomic<int>* done)
{
    QList<CataloguedFile> missing;
    for (const CataloguedFile& f : files) {
        if (!FileSystem::FileExists(f.fileName))
            missing.append(f);
        if (done)
            ++*done;
    }
    return missing;
}

int deleteTables(CatalogueDatabase& db, const QList<CataloguedFile>& rows, DbError* error)
{
    Transaction tx(db, error);
    if (!tx.ok())
        return -1;
    int deleted = 0;
    for (const CataloguedFile& f : rows) {
        int affected = 0;
        if (!statements::deleteTableWithFile(db, f.id, f.fileName, error, &affected))
            return -1; // the transaction rolls back
        deleted += affected;
    }
    if (!tx.commit(error))
        return -1;
    return deleted;
}

int purgeMissingTables(CatalogueDatabase& db, DbError* error)
{
    const auto files = cataloguedFiles(db, error);
    if (!files)
        return -1;
    return deleteTables(db, missingFiles(*files), error);
}

} // namespace ludora
