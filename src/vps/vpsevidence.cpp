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
        [&](const TableRecord& q) {
            VpsEvidence e;
            e.id = q.id();
            e.displayName = q.text(TableColumn::DisplayName);
            e.fileName = q.text(TableColumn::FileName);
            e.author = q.text(TableColumn::Author);
            e.company = q.text(TableColumn::Company);
            e.year = q.text(TableColumn::Year);
            e.version = q.text(TableColumn::Version);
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
