// Every catalogue command on a catalogue of 100,000 tables: each runs as its
// own `ludora` process; its wall time and peak memory (the child's maximum
// resident set, from wait4) are printed beside a baseline run in the same
// session: the median of five runs of a Qt Core program opening the same
// catalogue (the least any command does).
//
//   build/bench/bench_reliability_100k [ROWS] [WORKDIR]
//
// Peak memory must stay under 500 MB for every command.

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"

#include <algorithm>
#include "support/cataloguegenerator.h"
#include "support/measuredrun.h"
#include "support/tablefilewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ludora;

namespace {

using Figures = bench::MeasuredRun;

Figures runChild(const QStringList& args, const char* program = LUDORA_EXECUTABLE)
{
    return bench::runMeasured(program, args);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir temp;
    const QString work = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    const QString data = work + QStringLiteral("/data");
    const QString tables = work + QStringLiteral("/tables");
    QDir(work).removeRecursively();
    QDir().mkpath(data);

    // The catalogue: 100,000 rows, 95% with a file under tables/ (empty files),
    // the first 2,000 of those real table files with TableInfo and a screenshot.
    std::printf("generating %d rows in %s ...\n", rows, qPrintable(work));
    std::fflush(stdout);
    bench::GeneratorOptions options;
    options.rows = rows;
    options.tablesFolder = tables;
    if (!bench::generateCatalogueFile(data, options)) {
        std::fprintf(stderr, "cannot generate the catalogue\n");
        return 1;
    }
    QString anyTable, firstId;
    {
        CatalogueDatabase db;
        if (!db.open(data + QStringLiteral("/pinball.mdb")))
            return 1;
        const QByteArray shot = test::pictureFile("JPEG", QSize(320, 240), Qt::darkGreen);
        int real = 0;
        QByteArray dat;
        CatalogueSql::forEachRow(db, QStringLiteral("SELECT ID, DisplayName, FileName, CRC FROM Tables ORDER BY ID"),
                                 {}, [&](const CatalogueRow& q) {
                                     const QString path = q.value(2).toString();
                                     if (real < 2000 && QFile::exists(path)) {
                                         test::TableFileWriter()
                                             .info(QStringLiteral("TableName"), q.value(1).toString())
                                             .info(QStringLiteral("AuthorName"), QStringLiteral("Bench"))
                                             .screenshot(shot)
                                             .write(path);
                                         if (anyTable.isEmpty()) {
                                             anyTable = path;
                                             firstId = q.value(0).toString();
                                         }
                                         ++real;
                                     }
                                     dat += q.value(1).toString().toUtf8() + "\\2.0\\" + q.value(3).toString().toUtf8()
                                         + "\\Bench\\1999\\Bally\\VPinMame\r\n";
                                     return true;
                                 });
        QFile f(work + QStringLiteral("/vpLauncher.dat"));
        if (!f.open(QIODevice::WriteOnly) || f.write(dat) != dat.size())
            return 1;
    }
    // 1,000 new files for the scan to add, a JPEG for jpeg-info.
    for (int i = 0; i < 1000; ++i) {
        QDir().mkpath(tables + QStringLiteral("/new"));
        QFile f(tables + QStringLiteral("/new/New table %1.vpt").arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(1024, char(i)));
    }
    const QString jpeg = work + QStringLiteral("/shot.jpg");
    {
        QFile f(jpeg);
        if (f.open(QIODevice::WriteOnly))
            f.write(test::pictureFile("JPEG", QSize(1920, 1080), Qt::darkRed));
    }

    const QStringList d{QStringLiteral("--data-dir"), data};
    struct Command {
        const char* label;
        QStringList args;
    };
    const QList<Command> commands = {
        {"list", d + QStringList{QStringLiteral("list")}},
        {"list --json", d + QStringList{QStringLiteral("list"), QStringLiteral("--json")}},
        {"list --filter Author --order Year --desc",
         d
             + QStringList{QStringLiteral("list"), QStringLiteral("--filter"), QStringLiteral("Author"),
                           QStringLiteral("--value"), QStringLiteral("Bench"), QStringLiteral("--order"),
                           QStringLiteral("Year"), QStringLiteral("--desc")}},
        {"info FILE --json", d + QStringList{QStringLiteral("info"), anyTable, QStringLiteral("--json")}},
        {"crc FILE", d + QStringList{QStringLiteral("crc"), anyTable}},
        {"jpeg-info FILE --scale 2",
         d + QStringList{QStringLiteral("jpeg-info"), jpeg, QStringLiteral("--scale"), QStringLiteral("2")}},
        {"import-dat FILE (100k lines)",
         d + QStringList{QStringLiteral("import-dat"), work + QStringLiteral("/vpLauncher.dat")}},
        {"update-from-vpt", d + QStringList{QStringLiteral("update-from-vpt")}},
        {"update-crcs --yes", d + QStringList{QStringLiteral("update-crcs"), QStringLiteral("--yes")}},
        {"refresh-dates --yes", d + QStringList{QStringLiteral("refresh-dates"), QStringLiteral("--yes")}},
        {"scan DIR (+1000 new)", d + QStringList{QStringLiteral("scan"), tables}},
        {"reset-plays --yes", d + QStringList{QStringLiteral("reset-plays"), QStringLiteral("--yes")}},
        {"reset-paths Table",
         d
             + QStringList{QStringLiteral("reset-paths"), QStringLiteral("Table"), tables,
                           tables + QStringLiteral("-moved")}},
        {"reset-paths Table (back)",
         d
             + QStringList{QStringLiteral("reset-paths"), QStringLiteral("Table"), tables + QStringLiteral("-moved"),
                           tables}},
        {"backup", d + QStringList{QStringLiteral("backup")}},
        {"set-simulator PATH", d + QStringList{QStringLiteral("set-simulator"), QStringLiteral("/bin/true")}},
        {"play ID",
         d + QStringList{QStringLiteral("play"), firstId, QStringLiteral("--simulator"), QStringLiteral("/bin/true")}},
        {"purge --yes", d + QStringList{QStringLiteral("purge"), QStringLiteral("--yes")}},
    };

    // The baseline: the least a command does, a Qt Core program opening the same
    // catalogue; the median of 5 runs. Most commands change the catalogue, so
    // each of them runs once.
    std::vector<double> startSeconds;
    Figures baseline;
    for (int r = 0; r < 5; ++r) {
        baseline = runChild({data}, LUDORA_STARTUP_BASELINE);
        startSeconds.push_back(baseline.seconds);
    }
    std::sort(startSeconds.begin(), startSeconds.end());
    baseline.seconds = startSeconds[startSeconds.size() / 2];
    std::printf("\n%-42s %9s %8s %9s %6s\n", "command (one run)", "seconds", "x base", "peak MB", "exit");
    std::printf("%-42s %9.3f %8s %9.1f %6d\n", "baseline: open the catalogue (median of 5)", baseline.seconds, "1.0",
                baseline.peakMb, baseline.status);
    double worst = baseline.peakMb;
    bool allOk = baseline.status == 0;
    for (const Command& c : commands) {
        const Figures f = runChild(c.args);
        std::printf("%-42s %9.2f %8.1f %9.1f %6d\n", c.label, f.seconds, f.seconds / baseline.seconds, f.peakMb,
                    f.status);
        std::fflush(stdout);
        worst = std::max(worst, f.peakMb);
        allOk = allOk && f.status == 0;
    }
    std::printf("\nlargest peak: %.1f MB (limit 500 MB): %s; every command exited 0: %s\n", worst,
                worst < 500 ? "within" : "OVER", allOk ? "yes" : "NO");
    if (argc <= 2)
        QDir(work).removeRecursively();
    return worst < 500 && allOk ? 0 : 1;
}
