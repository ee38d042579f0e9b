#include "catalogue/schema.h"

#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"

namespace ludora {

const QStringList& installedColumns()
{
    static const QStringList cols = {
        QStringLiteral("ID"),        QStringLiteral("DisplayName"), QStringLiteral("FileName"),
        QStringLiteral("Version"),   QStringLiteral("Author"),      QStringLiteral("Company"),
        QStringLiteral("Year"),      QStringLiteral("ImageFile"),   QStringLiteral("FlyerFile"),
        QStringLiteral("Notes"),     QStringLiteral("PinMame"),     QStringLiteral("Favorite"),
    };
    return cols;
}

const QStringList& upgradeColumns()
{
    static const QStringList cols = {
        QStringLiteral("RulesFile"),  QStringLiteral("FileDate"),  QStringLiteral("RulesText"),
        QStringLiteral("TimesPlayed"), QStringLiteral("LastPlayed"), QStringLiteral("DateAdded"),
        QStringLiteral("CRC"),
        QStringLiteral("VPSGameID"), QStringLiteral("VPSTableID"),   // the VPS identification
    };
    return cols;
}

const QStringList& tablesColumns()
{
    static const QStringList cols = installedColumns() + upgradeColumns();
    return cols;
}

const QStringList& listedColumns()
{
    static const QStringList cols = [] {
        QStringList c = tablesColumns();
        c.removeAll(QStringLiteral("VPSGameID"));
        c.removeAll(QStringLiteral("VPSTableID"));
        return c;
    }();
    return cols;
}

bool createInstalledCatalogue(CatalogueDatabase& db, DbError* error)
{
    // Texts that people compare and sort by name compare without regard to case;
    // paths compare exactly. Yes/no columns are never null.
    return db.execute(QStringLiteral(
                          "CREATE TABLE Tables ("
                          " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " DisplayName VARCHAR(255) COLLATE NOCASE NULL,"
                          " FileName VARCHAR(255) NULL,"
                          " Version VARCHAR(50) COLLATE NOCASE NULL,"
                          " Author VARCHAR(255) COLLATE NOCASE NULL,"
                          " Company VARCHAR(255) COLLATE NOCASE NULL,"
                          " Year VARCHAR(50) COLLATE NOCASE NULL,"
                          " ImageFile VARCHAR(255) NULL,"
                          " FlyerFile VARCHAR(255) NULL,"
                          " Notes TEXT NULL,"
                          " PinMame BOOLEAN NOT NULL DEFAULT 0 CHECK (PinMame IN (0, 1)),"
                          " Favorite BOOLEAN NOT NULL DEFAULT 0 CHECK (Favorite IN (0, 1)))"),
                      {}, error);
}

void upgradeSchema(CatalogueDatabase& db)
{
    static const char* const statements[] = {
        "ALTER TABLE Tables ADD COLUMN RulesFile VARCHAR(255) NULL CHECK (length(RulesFile) <= 255)",
        "ALTER TABLE Tables ADD COLUMN FileDate DATETIME NULL",
        "ALTER TABLE Tables ADD COLUMN RulesText TEXT NULL",
        "ALTER TABLE Tables ADD COLUMN TimesPlayed INTEGER NULL DEFAULT 0",
        "ALTER TABLE Tables ADD COLUMN LastPlayed DATETIME NULL",
        "ALTER TABLE Tables ADD COLUMN DateAdded DATETIME NULL",
        "ALTER TABLE Tables ADD COLUMN CRC VARCHAR(50) COLLATE NOCASE NULL CHECK (length(CRC) <= 50)",
        "ALTER TABLE Tables ADD COLUMN VPSGameID TEXT NULL", "ALTER TABLE Tables ADD COLUMN VPSTableID TEXT NULL",
        "CREATE INDEX IF NOT EXISTS idxTablesFileName ON Tables (FileName)",
        "CREATE INDEX IF NOT EXISTS idxTablesCRC ON Tables (CRC)",
        "CREATE INDEX IF NOT EXISTS idxTablesDisplayName ON Tables (DisplayName)",
    };
    for (const char* sql : statements)
        db.execute(QString::fromLatin1(sql));   // a present column fails; that is expected
}

void backfillDateAdded(CatalogueDatabase& db, const QDate& today)
{
    db.execute(QStringLiteral("UPDATE Tables SET DateAdded = ? WHERE DateAdded IS NULL OR DateAdded = ''"),
               {toCatalogueDate(today)});
}

} // namespace ludora
