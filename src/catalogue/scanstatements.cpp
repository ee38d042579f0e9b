#include "catalogue/scanstatements.h"

#include "catalogue/cataloguedatabase.h"

namespace ludora::statements {

bool insertScannedTableIfNew(CatalogueDatabase& db, const QString& displayName, const QString& fileName,
                             const QString& fileDate, const QString& crc, const QString& dateAdded,
                             const ScannedTableTexts* texts, qint64* id, DbError* error)
{
    int inserted = 0;
    bool ok = false;
    if (texts) {
        ok = db.execute(QStringLiteral("INSERT INTO Tables (DisplayName,FileName,FileDate,CRC,DateAdded,"
                                       "Author,RulesText,Version,Notes,Company,Year) "
                                       "SELECT ?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11 "
                                       "WHERE NOT EXISTS (SELECT 1 FROM Tables WHERE FileName = ?2)"),
                        {displayName, fileName, fileDate, crc, dateAdded, texts->author, texts->rulesText,
                         texts->version, texts->notes, texts->company, texts->year},
                        error, &inserted);
    } else {
        ok = db.execute(QStringLiteral("INSERT INTO Tables (DisplayName,FileName,FileDate,CRC,DateAdded) "
                                       "SELECT ?1,?2,?3,?4,?5 "
                                       "WHERE NOT EXISTS (SELECT 1 FROM Tables WHERE FileName = ?2)"),
                        {displayName, fileName, fileDate, crc, dateAdded}, error, &inserted);
    }
    if (!ok)
        return false;
    *id = inserted > 0 ? db.lastInsertId() : 0;
    return true;
}

} // namespace ludora::statements
