#include "catalogue/schema.h"
#include "catalogue/cataloguesql.h"

#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/readinessstatements.h"

namespace ludora {

namespace {

struct UpgradeIndex {
    const char* name;
    const char* statement;
};

const QList<UpgradeIndex>& upgradeIndexes()
{
    static const QList<UpgradeIndex> indexes = {
        {"idxTablesFileName", "CREATE INDEX IF NOT EXISTS idxTablesFileName ON Tables (FileName)"},
        {"idxTablesCRC", "CREATE INDEX IF NOT EXISTS idxTablesCRC ON Tables (CRC)"},
        {"idxTablesDisplayName", "CREATE INDEX IF NOT EXISTS idxTablesDisplayName ON Tables (DisplayName)"},
        // Only the rows whose DateAdded is no date: every start looks for them, and
        // through this index it finds them without reading the whole catalogue.
        {"idxTablesUndated",
         "CREATE INDEX IF NOT EXISTS idxTablesUndated ON Tables (ID) WHERE datetime(DateAdded) IS NULL"},
    };
    return indexes;
}

// Every start of a table (catalogue/historystatements.h). Deleting a table, by the
// purge or otherwise, takes its history with it; the index serves the sums by table.
const QList<UpgradeIndex>& upgradeHistoryObjects()
{
    static const QList<UpgradeIndex> objects = {
        {"PlayHistory",
         "CREATE TABLE IF NOT EXISTS PlayHistory ("
         " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
         " TableID INTEGER NOT NULL,"
         " Started DATETIME NOT NULL,"
         " Seconds INTEGER NOT NULL DEFAULT 0 CHECK (Seconds >= 0),"
         " Outcome TEXT NOT NULL DEFAULT 'played' CHECK (Outcome IN ('played', 'failed')),"
         " Reason TEXT NULL)"},
        {"idxPlayHistoryTable",
         "CREATE INDEX IF NOT EXISTS idxPlayHistoryTable ON PlayHistory (TableID, Outcome, Seconds, Started)"},
        {"idxPlayHistoryStarted", "CREATE INDEX IF NOT EXISTS idxPlayHistoryStarted ON PlayHistory (Started)"},
        {"trgTablesDeleteHistory",
         "CREATE TRIGGER IF NOT EXISTS trgTablesDeleteHistory AFTER DELETE ON Tables"
         " BEGIN DELETE FROM PlayHistory WHERE TableID = old.ID; END"},
    };
    return objects;
}

// A stored DateAdded that is no date for SQLite, read as the program can: the ISO
// forms and the old engine's month/day/year text.
std::optional<QDateTime> readableDate(const QVariant& stored)
{
    if (const auto iso = fromCatalogueDate(stored))
        return iso;
    const QString text = stored.toString().trimmed();
    static const char* const usForms[] = {"M/d/yyyy H:mm:ss", "M/d/yyyy h:mm:ss AP", "M/d/yyyy H:mm",
                                          "M/d/yyyy h:mm AP", "M/d/yyyy"};
    for (const char* form : usForms) {
        const QDateTime dt = QLocale::c().toDateTime(text, QLatin1String(form));
        if (dt.isValid())
            return QDateTime(dt.date(), dt.time());
    }
    return std::nullopt;
}

} // namespace

const QList<UpgradeColumn>& upgradeColumnDefinitions()
{
    static const QList<UpgradeColumn> columns = {
        {"RulesFile", "RulesFile VARCHAR(255) NULL CHECK (length(RulesFile) <= 255)"},
        {"FileDate", "FileDate DATETIME NULL"},
        {"RulesText", "RulesText TEXT NULL"},
        {"TimesPlayed", "TimesPlayed INTEGER NULL DEFAULT 0"},
        {"LastPlayed", "LastPlayed DATETIME NULL"},
        {"DateAdded", "DateAdded DATETIME NULL"},
        {"CRC", "CRC VARCHAR(50) COLLATE NOCASE NULL CHECK (length(CRC) <= 50)"},
        // The table's game and release in the VPS database.
        {"VPSGameID", "VPSGameID TEXT NULL"},
        {"VPSTableID", "VPSTableID TEXT NULL"},
    };
    return columns;
}

const QStringList& installedColumns()
{
    static const QStringList cols = {
        QStringLiteral("ID"),      QStringLiteral("DisplayName"), QStringLiteral("FileName"),
        QStringLiteral("Version"), QStringLiteral("Author"),      QStringLiteral("Company"),
        QStringLiteral("Year"),    QStringLiteral("ImageFile"),   QStringLiteral("FlyerFile"),
        QStringLiteral("Notes"),   QStringLiteral("PinMame"),     QStringLiteral("Favorite"),
    };
    return cols;
}

const QStringList& upgradeColumns()
{
    static const QStringList cols = [] {
        QStringList names;
        for (const UpgradeColumn& c : upgradeColumnDefinitions())
            names << QString::fromLatin1(c.name);
        return names;
    }();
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

const QStringList& historyObjects()
{
    static const QStringList names = [] {
        QStringList n;
        for (const UpgradeIndex& o : upgradeHistoryObjects())
            n << QString::fromLatin1(o.name);
        return n;
    }();
    return names;
}

bool createInstalledCatalogue(CatalogueDatabase& db, DbError* error)
{
    // Texts that people compare and sort by name compare without regard to case
    // in SQLite's own tools too; paths compare exactly. Yes/no columns are never null.
    return CatalogueSql::execute(db,
                                 QStringLiteral("CREATE TABLE Tables ("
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

PendingUpgrade pendingUpgrade(CatalogueDatabase& db)
{
    PendingUpgrade pending;
    QStringList present;
    CatalogueSql::forEachRow(db, QStringLiteral("PRAGMA table_info(Tables)"), {}, [&](const CatalogueRow& q) {
        present << q.value(1).toString();
        return true;
    });
    for (const UpgradeColumn& c : upgradeColumnDefinitions()) {
        const QString name = QString::fromLatin1(c.name);
        if (!present.contains(name, Qt::CaseInsensitive))
            pending.missingColumns << name;
    }
    QStringList indexes;
    CatalogueSql::forEachRow(
        db,
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Tables' "
                       "COLLATE NOCASE"),
        {}, [&](const CatalogueRow& q) {
            indexes << q.value(0).toString();
            return true;
        });
    for (const UpgradeIndex& i : upgradeIndexes())
        if (!indexes.contains(QString::fromLatin1(i.name), Qt::CaseInsensitive))
            pending.missingIndexes << QString::fromLatin1(i.name);
    QStringList objects;
    CatalogueSql::forEachRow(
        db, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index', 'trigger')"), {},
        [&](const CatalogueRow& q) {
            objects << q.value(0).toString();
            return true;
        });
    for (const UpgradeIndex& o : upgradeHistoryObjects())
        if (!objects.contains(QString::fromLatin1(o.name), Qt::CaseInsensitive))
            pending.missingObjects << QString::fromLatin1(o.name);
    pending.missingReadiness = !objects.contains(ReadinessTableName, Qt::CaseInsensitive);
    if (pending.missingColumns.contains(QStringLiteral("DateAdded"))) {
        // Every row will be undated once the column is there.
        CatalogueSql::forEachRow(db, QStringLiteral("SELECT ID FROM Tables"), {}, [&](const CatalogueRow& q) {
            pending.undatedRows.append({q.value(0).toLongLong(), QVariant()});
            return true;
        });
    } else {
        CatalogueSql::forEachRow(db,
                                 QStringLiteral("SELECT ID, DateAdded FROM Tables WHERE datetime(DateAdded) IS NULL"),
                                 {}, [&](const CatalogueRow& q) {
                                     pending.undatedRows.append({q.value(0).toLongLong(), q.value(1)});
                                     return true;
                                 });
    }
    return pending;
}

void applyUpgrade(CatalogueDatabase& db, const PendingUpgrade& pending, const QDate& today)
{
    for (const UpgradeColumn& c : upgradeColumnDefinitions())
        if (pending.missingColumns.contains(QString::fromLatin1(c.name)))
            CatalogueSql::execute(db,
                                  QStringLiteral("ALTER TABLE Tables ADD COLUMN ") + QString::fromLatin1(c.definition));
    for (const UpgradeIndex& i : upgradeIndexes())
        if (pending.missingIndexes.contains(QString::fromLatin1(i.name)))
            CatalogueSql::execute(db, QString::fromLatin1(i.statement));
    for (const UpgradeIndex& o : upgradeHistoryObjects())
        if (pending.missingObjects.contains(QString::fromLatin1(o.name)))
            CatalogueSql::execute(db, QString::fromLatin1(o.statement));
    if (pending.missingReadiness)
        CatalogueSql::execute(db, readinessTableDefinition());
    const QString todayText = toCatalogueDate(today);
    for (const auto& [id, stored] : pending.undatedRows) {
        const auto readable = readableDate(stored);
        CatalogueSql::execute(db, QStringLiteral("UPDATE Tables SET DateAdded = ? WHERE ID = ?"),
                              {readable ? toCatalogueDate(*readable) : todayText, id});
    }
}

} // namespace ludora
