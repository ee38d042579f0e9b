// The statistics window over a play history of 100,000 starts: from its making to
// its first paint, beside the least work that gives the same sums (the window's
// three queries stepped through SQLite's own interface, nothing drawn).
//
//     bench_history DATA_FOLDER [--runs N]
//
// The folder gets a catalogue of 2,000 tables and 100,000 starts over three years
// the first time; later runs reuse it.

#include "core/appcontext.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/catalogdates.h"
#include "catalogue/schema.h"
#include "history/ui/frmstatistics.h"
#include "support/cataloguegenerator.h"
#include "support/timing.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>

#include <sqlite3.h>

using namespace ludora;

namespace {

constexpr int kStarts = 100000;
constexpr int kTables = 2000;

bool fillHistory(CatalogueDatabase& db, const QDateTime& now)
{
    const auto count = CatalogueSql::query(db, QStringLiteral("SELECT count(*) FROM PlayHistory"));
    if (count && count->value(0, 0).toInt() >= kStarts)
        return true;
    std::printf("  writing %d starts\n", kStarts);
    QList<qint64> ids;
    CatalogueSql::forEachRow(db, QStringLiteral("SELECT ID FROM Tables"), {}, [&](const CatalogueRow& r) {
        ids << r.integer(0);
        return true;
    });
    const QStringList reasons = {QStringLiteral("Script Error at line 2679"), QStringLiteral("24_150a.bin NOT FOUND"),
                                 QStringLiteral("Ended by signal 11 (Segmentation fault)"),
                                 QStringLiteral("Ended with status 3")};
    QRandomGenerator random(29);
    Transaction tx(db);
    CatalogueStatement insert = CatalogueSql::prepare(
        db,
        QStringLiteral("INSERT INTO PlayHistory (TableID, Started, Seconds, Outcome, Reason) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < kStarts; ++i) {
        const bool failed = random.bounded(10) == 0;
        // Some tables are played far more than others.
        const qsizetype at = qsizetype(double(random.bounded(int(ids.size()))) * random.bounded(1.0));
        insert.bind(0, ids[at]);
        insert.bind(1, toCatalogueDate(now.addSecs(-qint64(random.bounded(3 * 365 * 24 * 3600)))));
        insert.bind(2, qint64(failed ? random.bounded(10) : random.bounded(3 * 3600)));
        insert.bind(3, QString::fromLatin1(failed ? "failed" : "played"));
        if (failed)
            insert.bind(4, reasons[int(random.bounded(reasons.size()))]);
        else
            insert.bindNull(4);
        if (!insert.run())
            return false;
    }
    return tx.commit();
}

// The window's three queries with nothing but stepping their rows.
void sumsAlone(sqlite3* db, const QString& from)
{
    const QByteArray fromText = from.toUtf8();
    const char* queries[] = {
        "SELECT substr(Started, 1, 7), count(*), sum(Seconds) FROM PlayHistory"
        " WHERE Started >= ? AND Outcome = 'played' GROUP BY 1 ORDER BY 1",
        "SELECT h.TableID, t.DisplayName, t.Company, t.Year, sum(h.Outcome = 'played'),"
        " sum(CASE WHEN h.Outcome = 'played' THEN h.Seconds ELSE 0 END), sum(h.Outcome = 'failed'), max(h.Started)"
        " FROM PlayHistory h LEFT JOIN Tables t ON t.ID = h.TableID GROUP BY h.TableID ORDER BY h.TableID",
        "SELECT coalesce(Reason, ''), count(*) FROM PlayHistory WHERE Outcome = 'failed' GROUP BY 1 ORDER BY 2 DESC, 1",
    };
    for (const char* sql : queries) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (sqlite3_bind_parameter_count(statement) == 1)
            sqlite3_bind_text(statement, 1, fromText.constData(), int(fromText.size()), SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sqlite3_column_text(statement, c);
        sqlite3_finalize(statement);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 5;
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    if (runsAt >= 0 && runsAt + 1 < args.size()) {
        runs = std::max(1, args[runsAt + 1].toInt());
        args.remove(runsAt, 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: bench_history DATA_FOLDER [--runs N]\n");
        return 2;
    }
    const QString folder = args.first();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("pinball.mdb"));
    if (!QFile::exists(path)) {
        bench::GeneratorOptions options;
        options.rows = kTables;
        if (!bench::generateCatalogueFile(folder, options))
            return 1;
    }
    CatalogueDatabase db;
    if (!db.open(path))
        return 1;
    applyUpgrade(db, pendingUpgrade(db), QDate::currentDate());
    const QDateTime now = QDateTime::currentDateTime();
    if (!fillHistory(db, now))
        return 1;

    Clock clock;
    AppContext ctx;
    ctx.catalogue = &db;
    ctx.clock = &clock;

    const bench::Timing window = bench::measure(runs, [&] {
        frmStatistics statistics(ctx);
        statistics.load();
        statistics.show();
        statistics.grab(); // painted, charts and tables laid out
    });

    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const QDate today = now.date();
    const QString from = toCatalogueDate(QDate(today.year(), today.month(), 1).addMonths(1 - PlayStatistics::kMonths));
    const bench::Timing alone = bench::measure(runs, [&] { sumsAlone(raw, from); });
    sqlite3_close(raw);

    std::printf("statistics window, %d starts: %s; the sums alone: %s\n", kStarts, bench::describe(window).c_str(),
                bench::describe(alone).c_str());
    bench::printResult("stats_window", window, alone);
    return 0;
}
