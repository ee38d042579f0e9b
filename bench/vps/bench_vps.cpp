// Identification's speed and memory:
//  - `ludora identify --json` against the shared VPS database on catalogues of
//    each size given (4,000 tables unless told), timed as a process, in turn
//    with identify on an empty catalogue (start-up and loading the database:
//    the part no matching can avoid) and with `ludora list --json` on the same
//    catalogue (start-up and reading the rows: the older baseline);
//  - reading the database (VpsDatabase::load) beside a bare QJsonDocument parse
//    of the same bytes read from the same file.
// Medians of the runs with their spread; goals: identify of 4,000 tables
// <= 1.5 s, peak memory <= 150 MB, load <= 1.5 x the bare parse. RESULT lines
// for bench/run: identify_N (against the empty catalogue), identify_list_N.
//
//   bench_vps [vpsdb.json] [rows[,rows...]] [runs]

#include "vpsevalset.h"
#include "catalogue/cataloguesql.h"

#include "support/measuredrun.h"
#include "support/timing.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/schema.h"
#include "vps/vpsdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <optional>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ludora;
using namespace ludora::bench;

namespace {

MeasuredRun runLudora(const QStringList& args)
{
    return runMeasured(LUDORA_EXECUTABLE, args);
}

// "0.123 s (0.120 .. 0.131)": the median and the spread in the unit given.
QString describe(const Timing& s, const char* unit, int digits = 3)
{
    return QStringLiteral("%1 %4 (%2 .. %3)")
        .arg(s.median, 0, 'f', digits)
        .arg(s.min, 0, 'f', digits)
        .arg(s.max, 0, 'f', digits)
        .arg(QString::fromLatin1(unit));
}

bool writeCatalogue(const QString& dataFolder, const VpsDatabase& db, int rows)
{
    const QList<EvalRow> made = makeEvalRows(db, {}, rows / 20 + 1, 11);
    CatalogueDatabase cat;
    if (!cat.open(dataFolder + QStringLiteral("/pinball.mdb"), nullptr, true) || !createInstalledCatalogue(cat))
        return false;
    applyUpgrade(cat, pendingUpgrade(cat), QDate::currentDate()); // a new catalogue: no row to date
    Transaction t(cat);
    for (int i = 0; i < rows; ++i) {
        const VpsEvidence& e = made[i % made.size()].evidence;
        if (!CatalogueSql::execute(
                cat,
                QStringLiteral("INSERT INTO Tables (DisplayName, FileName, Author, Version, DateAdded)"
                               " VALUES (?, ?, ?, ?, '2024-02-01 00:00:00')"),
                {e.displayName, e.fileName, e.author.isEmpty() ? QVariant() : QVariant(e.author),
                 e.version.isEmpty() ? QVariant() : QVariant(e.version)}))
            return false;
    }
    return t.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("../shared/vps/vpsdb.json");
    std::vector<int> sizes;
    for (const QString& n : (argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("4000")).split(u','))
        sizes.push_back(std::max(0, n.toInt()));
    const int runs = std::max(5, argc > 3 ? std::atoi(argv[3]) : 7);

    QString error;
    const auto db = VpsDatabase::load(path, &error);
    if (!db) {
        out << error << Qt::endl;
        return 1;
    }
    QTemporaryDir temp;
    // One data folder for each size, and one whose catalogue is empty.
    const auto dataFolder = [&](int rows) -> QString { return temp.path() + QStringLiteral("/data-%1").arg(rows); };
    std::vector<int> folders{0};
    folders.insert(folders.end(), sizes.begin(), sizes.end());
    for (const int rows : folders) {
        QDir().mkpath(dataFolder(rows));
        if (!QFile::exists(dataFolder(rows) + QStringLiteral("/pinball.mdb"))
            && !writeCatalogue(dataFolder(rows), *db, rows)) {
            out << "cannot write the catalogue" << Qt::endl;
            return 1;
        }
    }
    out << "VPS database " << path << ": " << db->games().size() << " games, " << db->tableFileCount() << " releases; "
        << runs << " runs each\n\n";

    // Reading the database beside a bare parse of the same file.
    std::vector<double> bare, load;
    qsizetype keep = 0;
    // The baseline reads, parses and frees the document; the load does the same
    // (the document is freed inside it) and builds the database, whose freeing
    // afterwards is not timed.
    for (int i = 0; i < runs + 2; ++i) {
        QElapsedTimer c;
        c.start();
        {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
            keep += doc.array().size();
        }
        const double b = static_cast<double>(c.nsecsElapsed()) / 1e6;
        c.restart();
        auto d = VpsDatabase::load(path);
        const double l = static_cast<double>(c.nsecsElapsed()) / 1e6;
        keep += d ? d->games().size() : 0;
        d.reset();
        if (i >= 2) { // the first runs warm the file cache
            bare.push_back(b);
            load.push_back(l);
        }
    }
    const Timing sb = summarise(bare), sl = summarise(load);
    std::vector<double> ratios;
    for (size_t i = 0; i < bare.size(); ++i)
        ratios.push_back(load[i] / bare[i]);
    out << "read + QJsonDocument::fromJson (baseline): " << describe(sb, "ms", 1) << '\n';
    out << "VpsDatabase::load:                         " << describe(sl, "ms", 1) << '\n';
    out << "ratio load / bare parse:                   " << describe(summarise(ratios), "x", 2)
        << "   goal <= 1.5 x\n\n";

    const auto identify = [&](int rows) {
        return QStringList{QStringLiteral("--data-dir"), dataFolder(rows),          QStringLiteral("identify"),
                           QStringLiteral("--json"),     QStringLiteral("--vpsdb"), path};
    };
    const auto list = [&](int rows) {
        return QStringList{QStringLiteral("--data-dir"), dataFolder(rows), QStringLiteral("list"),
                           QStringLiteral("--json")};
    };
    runLudora(identify(sizes.back())); // warm caches
    std::vector<double> empty;
    std::vector<std::vector<double>> ti(sizes.size()), tl(sizes.size()), mi(sizes.size());
    for (int i = 0; i < runs; ++i) {
        const MeasuredRun e = runLudora(identify(0));
        empty.push_back(e.seconds);
        for (size_t n = 0; n < sizes.size(); ++n) {
            const MeasuredRun a = runLudora(identify(sizes[n]));
            const MeasuredRun b = runLudora(list(sizes[n]));
            if (e.status != 0 || a.status != 0 || b.status != 0) {
                out << "a run failed: identify " << a.status << ", list " << b.status << ", empty " << e.status
                    << Qt::endl;
                return 1;
            }
            ti[n].push_back(a.seconds);
            mi[n].push_back(a.peakMb);
            tl[n].push_back(b.seconds);
        }
    }
    out << "ludora identify --json, empty catalogue (baseline): " << describe(summarise(empty), "s") << '\n';
    for (size_t n = 0; n < sizes.size(); ++n) {
        const Timing t = summarise(ti[n]);
        out << "ludora identify --json, " << sizes[n] << " tables: " << describe(t, "s") << ", peak "
            << describe(summarise(mi[n]), "MB", 1) << ", "
            << QString::number(t.median / summarise(empty).median, 'f', 2) << " x the empty catalogue"
            << (sizes[n] == 4000 ? "   goals <= 1.5 s, <= 150 MB" : "") << '\n';
        out << "ludora list --json, " << sizes[n] << " tables (older baseline): " << describe(summarise(tl[n]), "s")
            << '\n';
    }
    out.flush();
    for (size_t n = 0; n < sizes.size(); ++n) {
        const std::string key = "identify_" + std::to_string(sizes[n]);
        printResult(key.c_str(), summarise(ti[n]), summarise(empty));
        const std::string listKey = "identify_list_" + std::to_string(sizes[n]);
        printResult(listKey.c_str(), summarise(ti[n]), summarise(tl[n]));
    }
    return keep > 0 ? 0 : 1;
}
