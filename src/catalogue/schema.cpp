#include "catalogue/schema.h"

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

bool createInstalledCatalogue(CatalogueDatabase& db, DbError* error)
{
    // Texts that people compare and sort by name compare without regard to case
    // in SQLite's own tools too; paths compare exactly. Yes/no columns are never null.
    return db.execute(QStringLiteral("CREATE TABLE Tables ("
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
    db.forEachRow(QStringLiteral("PRAGMA table_info(Tables)"), {}, [&](const CatalogueRow& q) {
        present << q.value(1).toString();
        return true;
    });
    for (const UpgradeColumn& c : upgradeColumnDefinitions()) {
        const QString name = QString::fromLatin1(c.name);
        if (!present.contains(name, Qt::CaseInsensitive))
            pending.missingColumns << name;
    }
    QStringList indexes;
    db.forEachRow(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Tables' "
                                 "COLLATE NOCASE"),
                  {}, [&](const CatalogueRow& q) {
                      indexes << q.value(0).toString();
                      return true;
                  });
    for (const UpgradeIndex& i : upgradeIndexes())
        if (!indexes.contains(QString::fromLatin1(i.name), Qt::CaseInsensitive))
            pending.missingIndexes << QString::fromLatin1(i.name);
    pending.missingReadiness =
        db.hasRows(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                   {ReadinessTableName})
            .value_or(true)
        == false;
    if (pending.missingColumns.contains(QStringLiteral("DateAdded"))) {
        // Every row will be undated once the column is there.
        db.forEachRow(QStringLiteral("SELECT ID FROM Tables"), {}, [&](const CatalogueRow& q) {
            pending.undatedRows.append({q.value(0).toLongLong(), QVariant()});
            return true;
        });
    } else {
        db.forEachRow(QStringLiteral("SELECT ID, DateAdded FROM Tables WHERE datetime(DateAdded) IS NULL"), {},
                      [&](const CatalogueRow& q) {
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
            db.execute(QStringLiteral("ALTER TABLE Tables ADD COLUMN ") + QString::fromLatin1(c.definition));
    for (const UpgradeIndex& i : upgradeIndexes())
        if (pending.missingIndexes.contains(QString::fromLatin1(i.name)))
            db.execute(QString::fromLatin1(i.statement));
    if (pending.missingReadiness)
        db.execute(readinessTableDefinition());
    const QString todayText = toCatalogueDate(today);
    for (const auto& [id, stored] : pending.undatedRows) {
        const auto readable = readableDate(stored);
        db.execute(QStringLiteral("UPDATE Tables SET DateAdded = ? WHERE ID = ?"),
                   {readable ? toCatalogueDate(*readable) : todayText, id});
    }
}

void upgradeSchema(CatalogueDatabase& db)
{
    PendingUpgrade pending = pendingUpgrade(db);
    pending.undatedRows.clear();
    if (!pending.isEmpty())
        applyUpgrade(db, pending, QDate());
}

void backfillDateAdded(CatalogueDatabase& db, const QDate& today)
{
    PendingUpgrade pending = pendingUpgrade(db);
    pending.missingColumns.clear();
    pending.missingIndexes.clear();
    pending.missingReadiness = false;
    if (!pending.isEmpty())
        applyUpgrade(db, pending, today);
}

} // namespace ludora
