// libFuzzer target: any bytes as vpLauncher.dat, imported into a small
// catalogue in memory. The import may only change the five columns it merges,
// never adds or deletes a row, and counts every line once.

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/schema.h"
#include "catalogue/textfile.h"
#include "fuzz/fuzzsupport.h"
#include "import/vplauncherdat.h"
#include "import/vplauncherimport.h"

#include <cstdint>

using namespace ludora;
using fuzz::check;

namespace {

// The columns the import never writes, as one text per row, in ID order.
QStringList untouched(CatalogueDatabase& db)
{
    QStringList rows;
    CatalogueSql::forEachRow(
        db,
        QStringLiteral("SELECT ID, DisplayName, FileName, Notes, Favorite, CRC, DateAdded, TimesPlayed "
                       "FROM Tables ORDER BY ID"),
        {}, [&](const CatalogueRow& q) {
            QString row;
            for (int i = 0; i < q.columnCount(); ++i)
                row += q.value(i).toString() + QLatin1Char('\x1f');
            rows.append(row);
            return true;
        });
    return rows;
}

void seed(CatalogueDatabase& db)
{
    check(CatalogueSql::execute(db, QStringLiteral("DELETE FROM Tables")), "catalogue emptied");
    const char* const rows[][4] = {
        {"Attack From Mars", "/tables/afm.vpt", "1A2B3C4D", "2024-01-02 10:00:00"},
        {"Medieval Madness", "/tables/mm.vpt", "DEADBEEF", "2024-02-03 11:00:00"},
        {"Bram Stoker's Dracula", "/tables/bsd.vpt", "", "2024-03-04 12:00:00"},
        {"Twilight Zone", "/tables/tz.vpt", "0000FFFF", "2023-12-31 00:00:00"},
    };
    for (const auto& r : rows)
        check(CatalogueSql::execute(
                  db, QStringLiteral("INSERT INTO Tables (DisplayName, FileName, CRC, DateAdded) VALUES (?, ?, ?, ?)"),
                  {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]), QString::fromUtf8(r[3])}),
              "row seeded");
}

CatalogueDatabase* catalogue()
{
    static CatalogueDatabase* db = [] {
        auto* d = new CatalogueDatabase;
        check(d->open(QStringLiteral(":memory:"), nullptr, true), "catalogue in memory");
        check(createInstalledCatalogue(*d), "catalogue created");
        applyUpgrade(*d, pendingUpgrade(*d), QDate::currentDate()); // a new catalogue: no row to date
        return d;
    }();
    return db;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    catalogue();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CatalogueDatabase& db = *catalogue();
    seed(db);
    const QStringList before = untouched(db);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = splitTextLines(decodeTextFileBytes(bytes));
    int notRecords = 0;
    for (const QString& line : lines)
        notRecords += parseDatLine(line) ? 0 : 1;

    // The first byte chooses whether the "added after" day is used.
    DatImportOptions options;
    if (size > 0 && (data[0] & 1))
        options.addedAfter = QDate(2024, 1, 31);
    int steps = 0;
    const DatImportResult r = importDatLines(db, lines, options, [&](const DatImportStep& s) {
        check(s.lineNumber >= 1 && s.lineNumber <= lines.size(), "progress line in range");
        ++steps;
    });
    check(r.ok(), "an in-memory import completes");
    check(r.lines == lines.size(), "every line counted");
    check(r.skipped == notRecords, "lines that are not records are skipped");
    check(r.rejected == 0, "the catalogue in memory refuses nothing");
    check(r.updated + r.skipped + r.unmatched == r.lines, "every line counted once");
    check(!db.inTransaction(), "no transaction left open");
    check(untouched(db) == before, "only the merged columns change");
    return 0;
}
