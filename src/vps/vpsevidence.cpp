#include "vps/vpsevidence.h"

#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"
#include "vptinfo/storagetools.h"

#include <QFileInfo>

namespace ludora {

std::optional<QList<VpsEvidence>> readCatalogueEvidence(CatalogueDatabase& db, TableInfoReading reading, DbError* error,
                                                        const std::function<void(int, int)>& progress)
{
    QList<VpsEvidence> rows;
    const bool ok = statements::forEachVpsEvidence(
        db,
        [&](const CatalogueRow& q) {
            VpsEvidence e;
            e.id = q.value(0).toLongLong();
            e.displayName = q.value(1).toString();
            e.fileName = q.value(2).toString();
            e.author = q.value(3).toString();
            e.company = q.value(4).toString();
            e.year = q.value(5).toString();
            e.version = q.value(6).toString();
            rows.append(std::move(e));
            return true;
        },
        error);
    if (!ok)
        return std::nullopt;

    if (reading == TableInfoReading::WhereMissing) {
        // After the scan's TableInfo pass the row already holds AuthorName and
        // TableVersion; the file is opened only where one of them is missing.
        const int total = int(rows.size());
        for (int i = 0; i < total; ++i) {
            VpsEvidence& e = rows[i];
            if (progress && (i % 100 == 0))
                progress(i, total);
            if (!e.author.trimmed().isEmpty() && !e.version.trimmed().isEmpty())
                continue;
            if (e.fileName.isEmpty() || !QFileInfo(e.fileName).isFile())
                continue;
            const TableInfoFile file(e.fileName);
            if (!file.isOpen() || !file.hasTableInfo())
                continue;
            e.tableInfoAuthor = file.readText(QStringLiteral("AuthorName")).trimmed();
            e.tableInfoVersion = file.readText(QStringLiteral("TableVersion")).trimmed();
        }
        if (progress)
            progress(total, total);
    }
    return rows;
}

} // namespace ludora
