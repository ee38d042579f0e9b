#include "maintenance/refreshdates.h"

#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/filesystem.h"

#include <QSqlQuery>

namespace ludora {

int RefreshFileDates(CatalogueDatabase& db, DbError* error)
{
    Transaction tx(db, error);
    if (!tx.ok())
        return -1;

    QList<QPair<qint64, QString>> dates;
    const bool walked = db.forEachRow(
        QStringLiteral("SELECT ID, FileName FROM Tables"), {},
        [&](const QSqlQuery& row) {
            const QVariant fileName = row.value(1);
            QDateTime modified;
            if (!fileName.isNull() && FileSystem::DateLastModified(fileName.toString(), &modified, nullptr))
                dates.append({row.value(0).toLongLong(), toCatalogueDate(modified)});
            return true;
        },
        error);
    if (!walked)
        return -1;

    for (const auto& [id, date] : dates) {
        if (!db.updateRow(id, {{QStringLiteral("FileDate"), date}}, error))
            return -1;
    }
    if (!tx.commit(error))
        return -1;
    return int(dates.size());
}

} // namespace ludora
