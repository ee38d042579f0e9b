// `ludora scan` of a generated tree (ten files a folder, one of them a table
// file of 16-64 KB with a TableInfo storage; 2,000 folders unless told) into an
// empty catalogue, timed as the whole process with its TableInfo pass, beside
// the least work for the same result, each run in turn with the scan:
//   - find listing the tree and a C program checksumming the table files
//     (read() + libdeflate, one thread): the first baseline this bench had;
//   - one C process walking by the listings' entry types, CRC-ing each table,
//     reading TableInfo's seven streams with libgsf and inserting the rows in
//     one transaction (WALK_PROGRAM insert);
//   - the same C walk and CRC alone (WALK_PROGRAM crc).
// Then a rescan that adds nothing beside the C walk alone (WALK_PROGRAM list).
// Medians of the runs.
//
//   bench_scan_tree LUDORA CRC_PROGRAM WALK_PROGRAM [WORKDIR] [RUNS] [FOLDERS]
//     default WORKDIR /tmp/ludora-bench-scan, 5 runs, 2000 folders

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "support/tablefilewriter.h"
#include "support/timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>
#include <sys/resource.h>

using namespace ludora;
using namespace ludora::bench;

namespace {

int kFolders = 2000;
constexpr int kFilesPerFolder = 10; // one of them a table file

// Folder i (i > 0) lies in folder (i - 1) / 8: a tree a few levels deep.
QString folderPath(const QString& root, int i)
{
    QStringList parts;
    while (i > 0) {
        parts.prepend(QStringLiteral("f%1").arg(i));
        i = (i - 1) / 8;
    }
    return parts.isEmpty() ? root : root + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QByteArray randomBytes(QRandomGenerator& gen, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(gen.generate());
    return bytes;
}

bool makeTree(const QString& root)
{
    const QString marker = root + QStringLiteral("/.complete-v2-%1").arg(kFolders);
    if (QFile::exists(marker))
        return true;
    QDir(root).removeRecursively();
    QRandomGenerator gen(7);
    for (int i = 0; i < kFolders; ++i) {
        const QString dir = folderPath(root, i);
        if (!QDir().mkpath(dir))
            return false;
        for (int f = 0; f < kFilesPerFolder; ++f) {
            if (f == 0) {
                // A table: its TableInfo and game data filling it to 16-64 KB.
                const int size = 16 * 1024 + int(gen.bounded(48 * 1024));
                const bool written = test::TableFileWriter::typicalTable()
                                         .info(QStringLiteral("TableName"), QStringLiteral("Table number %1").arg(i))
                                         .info(QStringLiteral("AuthorName"), QStringLiteral("Author %1").arg(i % 97))
                                         .info(QStringLiteral("TableVersion"), QStringLiteral("1.%1").arg(i % 10))
                                         .stream(QStringLiteral("GameStg/GameItem1"), randomBytes(gen, size - 6000))
                                         .write(dir + QStringLiteral("/Table %1.vpt").arg(i));
                if (!written)
                    return false;
                continue;
            }
            QFile out(dir
                      + QStringLiteral("/other %1-%2.%3")
                            .arg(i)
                            .arg(f)
                            .arg(f % 2 ? QStringLiteral("txt") : QStringLiteral("jpg")));
            const QByteArray bytes = randomBytes(gen, 512);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                return false;
        }
    }
    QFile m(marker);
    return m.open(QIODevice::WriteOnly);
}

bool makeEmptyCatalogue(const QString& ludora, const QString& folder)
{
    // The program's own first run writes the empty catalogue it starts from.
    QDir(folder).removeRecursively();
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
    const int rc = runProcess({ludora.toStdString(), "list"});
    return rc == 0 && QFile::exists(folder + QStringLiteral("/ludora/pinball.mdb"));
}

qint64 rowCount(const QString& file)
{
    CatalogueDatabase db;
    if (!db.open(file))
        return -1;
    const auto rows = CatalogueSql::query(db, QStringLiteral("SELECT count(*) FROM Tables"));
    return rows && rows->rowCount() == 1 ? rows->value(0, 0).toLongLong() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_scan_tree LUDORA CRC_PROGRAM WALK_PROGRAM [WORKDIR] [RUNS] [FOLDERS]\n");
        return 2;
    }
    const QString ludora = QString::fromLocal8Bit(argv[1]);
    const std::string crcProgram = argv[2];
    const std::string walkProgram = argv[3];
    const QString work = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("/tmp/ludora-bench-scan");
    const int runs = argc > 5 ? std::max(1, atoi(argv[5])) : 5;
    if (argc > 6)
        kFolders = std::max(1, atoi(argv[6]));
    const QString root = work + QStringLiteral("/tree");
    QDir().mkpath(work);
    if (!makeTree(root)) {
        std::fprintf(stderr, "cannot write the tree under %s\n", qPrintable(root));
        return 1;
    }
    const QString emptyHome = work + QStringLiteral("/empty");
    if (!makeEmptyCatalogue(ludora, emptyHome)) {
        std::fprintf(stderr, "%s could not write an empty catalogue\n", qPrintable(ludora));
        return 1;
    }
    const QString empty = emptyHome + QStringLiteral("/ludora/pinball.mdb");
    const qint64 rowsBefore = rowCount(empty);
    const QString data = work + QStringLiteral("/data");
    QDir().mkpath(data);
    const QString catalogue = data + QStringLiteral("/pinball.mdb");
    const QString cData = work + QStringLiteral("/c-data");
    QDir().mkpath(cData);
    const QString cCatalogue = cData + QStringLiteral("/pinball.mdb");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work + QStringLiteral("/config")));
    auto freshCatalogue = [&](const QString& file) {
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(file + QLatin1String(suffix));
        QFile::remove(file);
        QFile::copy(empty, file);
    };

    // find prints the table files, the C program checksums each.
    const std::string findScript =
        "find '" + root.toStdString() + "' -type f -iname '*.vpt' -print0 | xargs -0 '" + crcProgram + "'";
    const std::string rootText = root.toStdString();
    const std::vector<std::string> scanArgv{ludora.toStdString(), "--data-dir", data.toStdString(), "scan", rootText};
    runProcess({"sh", "-c", findScript}); // warm the caches
    std::vector<double> scanSeconds, findSeconds, insertSeconds, crcSeconds, rescanSeconds, listSeconds;
    qint64 rows = 0;
    qint64 cRows = 0;
    bool ok = true;
    // The processor time (user and system, every thread) beside the wall time:
    // the scan works on several cores, the C programs on one.
    std::vector<double> scanCpu, insertCpu;
    auto childCpu = [] {
        struct rusage usage { };
        getrusage(RUSAGE_CHILDREN, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    auto timed = [&](std::vector<double>& into, const std::vector<std::string>& command,
                     std::vector<double>* cpu = nullptr) {
        const double before = childCpu();
        into.push_back(measure(1, [&] { ok = runProcess(command) == 0 && ok; }).median);
        if (cpu)
            cpu->push_back(childCpu() - before);
    };
    for (int r = 0; r < runs; ++r) {
        timed(findSeconds, {"sh", "-c", findScript});
        freshCatalogue(cCatalogue);
        timed(insertSeconds, {walkProgram, "insert", rootText, cCatalogue.toStdString()}, &insertCpu);
        cRows = rowCount(cCatalogue) - rowsBefore;
        timed(crcSeconds, {walkProgram, "crc", rootText});
        freshCatalogue(catalogue);
        timed(scanSeconds, scanArgv, &scanCpu);
        rows = rowCount(catalogue) - rowsBefore;
        // The same scan again finds every file catalogued.
        timed(rescanSeconds, scanArgv);
        timed(listSeconds, {walkProgram, "list", rootText});
        ok = ok && rowCount(catalogue) - rowsBefore == rows;
    }
    const Timing scan = summarise(scanSeconds);
    const Timing find = summarise(findSeconds);
    const Timing insert = summarise(insertSeconds);
    const Timing crc = summarise(crcSeconds);
    const Timing rescan = summarise(rescanSeconds);
    const Timing list = summarise(listSeconds);
    std::printf("tree: %s, %d folders, %d files, %d table files of 16-64 KB; medians of %d runs\n", qPrintable(root),
                kFolders, kFolders * kFilesPerFolder, kFolders, runs);
    std::printf("find + C CRC of the table files:      %s\n", describe(find).c_str());
    std::printf("C walk + CRC + TableInfo + inserts:   %s  (%lld rows added)\n", describe(insert).c_str(), cRows);
    std::printf("C walk + CRC:                         %s\n", describe(crc).c_str());
    std::printf("C walk alone:                         %s\n", describe(list).c_str());
    std::printf("ludora scan (whole process):          %s  (%lld rows added)  %.2fx / %.2fx / %.2fx\n",
                describe(scan).c_str(), rows, scan.median / insert.median, scan.median / crc.median,
                scan.median / find.median);
    std::printf("ludora scan again, nothing to add:    %s  %.2fx of the walk\n", describe(rescan).c_str(),
                rescan.median / list.median);
    std::printf("processor time, ludora scan:          %s\n", describe(summarise(scanCpu)).c_str());
    std::printf("processor time, C walk + ... + inserts: %s\n", describe(summarise(insertCpu)).c_str());
    printResult("scan_tree", scan, find);
    printResult("scan_tree_cpu", summarise(scanCpu), summarise(insertCpu));
    printResult("scan_tree_c_insert", scan, insert);
    printResult("scan_tree_c_crc", scan, crc);
    printResult("rescan_tree_c_walk", rescan, list);
    return ok && rows == kFolders && cRows == kFolders ? 0 : 1;
}
