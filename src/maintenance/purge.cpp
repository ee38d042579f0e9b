#include "maintenance/purge.h"

#include "catalogue/cataloguedatabase.h"
#include "catalogue/filesystem.h"

#include <QSqlQuery>

namespace ludora {

int purgeMissingTables(CatalogueDatabase& db, DbError* error)
{
    Transaction tx(db, error);
    if (!tx.ok())
        return -1;

    // Look first, delete afterwards: the walk never sees rows vanish under it.
    QList<qint64> missing;
    const bool walked = db.forEachRow(
        QStringLiteral("SELECT ID, FileName FROM Tables"), {},
        [&](const QSqlQuery& row) {
            const QVariant fileName = row.value(1);
            if (!fileName.isNull() && !FileSystem::FileExists(fileName.toString()))
                missing.append(row.value(0).toLongLong());
            return true;
        },
        error);
    if (!walked)
        return -1;

    for (const qint64 id : missing) {
        if (!db.execute(QStringLiteral("DELETE FROM Tables WHERE ID = ?"), {id}, error))
            return -1;   // the transaction rolls back
    }
    if (!tx.commit(error))
        return -1;
    return int(missing.size());
}

} // namespace ludora
