#include "support/cataloguegenerator.h"
#include "catalogue/cataloguesql.h"

#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/schema.h"

#include <QDir>
#include <QFile>
#include <random>

namespace ludora::bench {

namespace {

const char* const kFirst[] = {"Attack",  "Black",  "Space",  "Medieval",   "Twilight", "Theatre", "Monster",  "Fire",
                              "Haunted", "Star",   "Cosmic", "Jungle",     "Pirate",   "Royal",   "Funhouse", "Safe",
                              "Circus",  "Addams", "Tales",  "Demolition", "Creature", "Scared",  "Indiana",  "Road"};
const char* const kSecond[] = {"from Mars",
                               "Knight",
                               "Shuttle",
                               "Madness",
                               "Zone",
                               "of Magic",
                               "Bash",
                               "Power",
                               "House",
                               "Trek",
                               "Gunfight",
                               "Lord",
                               "Quest",
                               "Flush",
                               "Cracker",
                               "Voyage",
                               "Family",
                               "Machine",
                               "of the Arabian Nights",
                               "Show",
                               "Stiff",
                               "Kings",
                               "Race",
                               "Party"};
const char* const kAuthors[] = {"JPSalas", "Destruk", "Rosve",   "Bigus",          "Sam Daly", "Tom Tower", "Gaston",
                                "Pinuck",  "Dozer",   "Ninuzzu", "Loserman",       "O'Neill",  "Fren",      "Stat",
                                "Herweh",  "Mukuste", "Javier",  "Walter Whitmer", "Zany",     "Highrise"};
const char* const kCompanies[] = {"Williams", "Bally",   "Gottlieb", "Stern",  "Data East", "Sega",   "Capcom",
                                  "Zaccaria", "Premier", "Atari",    "Midway", "Alvin G.",  "Spooky", "Jersey Jack"};

} // namespace

bool generateCatalogue(CatalogueDatabase& db, const GeneratorOptions& o)
{
    std::mt19937 rng(o.seed);
    auto pick = [&](auto& list) { return QString::fromUtf8(list[rng() % std::size(list)]); };
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (!o.tablesFolder.isEmpty())
        QDir().mkpath(o.tablesFolder);

    Transaction tx(db);
    if (!tx.ok())
        return false;
    const QString sql = QStringLiteral(
        "INSERT INTO Tables (DisplayName, FileName, Version, Author, Company, Year, PinMame, Favorite, FileDate,"
        " TimesPlayed, LastPlayed, DateAdded, CRC, Notes) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QDateTime base(QDate(2005, 1, 1), QTime(12, 0));
    for (int i = 0; i < o.rows; ++i) {
        const QString name = pick(kFirst) + QLatin1Char(' ') + pick(kSecond) + QStringLiteral(" %1").arg(i);
        const QString folder = o.tablesFolder.isEmpty() ? QStringLiteral("/nonexistent/tables")
                                                        : o.tablesFolder + QStringLiteral("/%1").arg(i / 500);
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".vpt");
        if (!o.tablesFolder.isEmpty() && unit(rng) >= o.missingShare) {
            QDir().mkpath(folder);
            QFile f(file);
            f.open(QIODevice::WriteOnly);
        }
        const bool played = unit(rng) < 0.6;
        const QDateTime fileDate = base.addSecs(qint64(rng() % (20u * 365 * 86400)));
        const QVariantList values = {
            name,
            file,
            QStringLiteral("1.%1").arg(rng() % 10),
            unit(rng) < 0.1 ? QVariant() : QVariant(pick(kAuthors)),
            // Every 40th row one company, a filter of 2,500 rows at 100,000 (the
            // random draw is still made, so every other column stays as it was).
            [&] {
                const QString drawn = pick(kCompanies);
                return i % 40 == 0 ? QStringLiteral("Chicago Coin") : drawn;
            }(),
            QString::number(1960 + int(rng() % 64)),
            unit(rng) < 0.4,
            unit(rng) < 0.08,
            toCatalogueDate(fileDate),
            played ? QVariant(int(rng() % 200)) : QVariant(0),
            played ? QVariant(toCatalogueDate(fileDate.addDays(30 + rng() % 900))) : QVariant(),
            toCatalogueDate(fileDate.addDays(rng() % 30).date()),
            QString::number(rng(), 16).toUpper(),
            QStringLiteral("A %1 table.\r\nGreat ramps.\r\nGood rules.\r\nFun.").arg(pick(kCompanies)),
        };
        if (!CatalogueSql::execute(db, sql, values))
            return false;
    }
    return tx.commit();
}

bool generateCatalogueFile(const QString& dataFolder, const GeneratorOptions& options)
{
    QDir().mkpath(dataFolder);
    const QString path = dataFolder + QStringLiteral("/pinball.mdb");
    QFile::remove(path);
    CatalogueDatabase db;
    if (!db.open(path, nullptr, true) || !createInstalledCatalogue(db))
        return false;
    applyUpgrade(db, pendingUpgrade(db), QDate::currentDate()); // a new catalogue: no row to date
    return generateCatalogue(db, options);
}

} // namespace ludora::bench
