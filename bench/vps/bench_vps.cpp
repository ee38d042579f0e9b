// Identification's speed and memory:
//  - `ludora identify --json` on a catalogue of 4,000 tables against the shared
//    VPS database, timed as a process, beside `ludora list --json` on the same
//    catalogue (start-up and reading the rows: the part no matcher can avoid);
//  - reading the database (VpsDatabase::load) beside a bare QJsonDocument parse
//    of the same bytes read from the same file.
// Medians of the runs with their spread; goals: identify <= 1.5 s, peak memory
// <= 150 MB, load <= 1.5 x the bare parse.
//
//   bench_vps [vpsdb.json] [rows] [runs]

#include "vpsevalset.h"
#include "catalogue/cataloguesql.h"

#include "support/measuredrun.h"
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

struct Summary {
    double median = 0, low = 0, high = 0;
};

Summary summarise(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    Summary s;
    if (v.empty())
        return s;
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.low = v.front();
    s.high = v.back();
    return s;
}

QString describe(const Summary& s, const char* unit, int digits = 3)
{
    return QStringLiteral("%1 %4 (%2 .. %3)")
        .arg(s.median, 0, 'f', digits)
        .arg(s.low, 0, 'f', digits)
        .arg(s.high, 0, 'f', digits)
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
    const int rows = argc > 2 ? std::atoi(argv[2]) : 4000;
    const int runs = std::max(5, argc > 3 ? std::atoi(argv[3]) : 7);

    QString error;
    const auto db = VpsDatabase::load(path, &error);
    if (!db) {
        out << error << Qt::endl;
        return 1;
    }
    QTemporaryDir temp;
    const QString data = temp.path() + QStringLiteral("/data");
    QDir().mkpath(data);
    if (!writeCatalogue(data, *db, rows)) {
        out << "cannot write the catalogue" << Qt::endl;
        return 1;
    }
    out << "VPS database " << path << ": " << db->games().size() << " games, " << db->tableFileCount()
        << " releases; catalogue of " << rows << " tables; " << runs << " runs each\n\n";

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
    const Summary sb = summarise(bare), sl = summarise(load);
    std::vector<double> ratios;
    for (size_t i = 0; i < bare.size(); ++i)
        ratios.push_back(load[i] / bare[i]);
    out << "read + QJsonDocument::fromJson (baseline): " << describe(sb, "ms", 1) << '\n';
    out << "VpsDatabase::load:                         " << describe(sl, "ms", 1) << '\n';
    out << "ratio load / bare parse:                   " << describe(summarise(ratios), "x", 2)
        << "   goal <= 1.5 x\n\n";

    const QStringList identify = {QStringLiteral("--data-dir"), data,
                                  QStringLiteral("identify"),   QStringLiteral("--json"),
                                  QStringLiteral("--vpsdb"),    path};
    const QStringList list = {QStringLiteral("--data-dir"), data, QStringLiteral("list"), QStringLiteral("--json")};
    runLudora(identify); // warm caches
    std::vector<double> ti, tl, mi, ml;
    for (int i = 0; i < runs; ++i) {
        const MeasuredRun a = runLudora(identify);
        const MeasuredRun b = runLudora(list);
        if (a.status != 0 || b.status != 0) {
            out << "a run failed: identify " << a.status << ", list " << b.status << Qt::endl;
            return 1;
        }
        ti.push_back(a.seconds);
        mi.push_back(a.peakMb);
        tl.push_back(b.seconds);
        ml.push_back(b.peakMb);
    }
    out << "ludora identify --json, " << rows << " tables: " << describe(summarise(ti), "s") << ", peak "
        << describe(summarise(mi), "MB", 1) << "   goals <= 1.5 s, <= 150 MB\n";
    out << "ludora list --json (reference):    " << describe(summarise(tl), "s") << ", peak "
        << describe(summarise(ml), "MB", 1) << '\n';
    return keep > 0 ? 0 : 1;
}
