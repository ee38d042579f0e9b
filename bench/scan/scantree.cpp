// `ludora scan` of a generated tree (20,000 files in 2,000 folders, 2,000 of them
// table files of 16-64 KB with a TableInfo storage) into an empty catalogue,
// timed as the whole process with its TableInfo pass, beside the least work
// for the same bytes: find listing the tree and a C program checksumming the
// table files (read() + libdeflate, one thread). Medians of the runs.
//
//   bench_scan_tree LUDORA CRC_PROGRAM [WORKDIR] [RUNS]
//     default WORKDIR /tmp/ludora-bench-scan, 5 runs

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "support/tablefilewriter.h"
#include "support/timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>

using namespace ludora;
using namespace ludora::bench;

namespace {

constexpr int kFolders = 2000;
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
    const QString marker = root + QStringLiteral("/.complete-v2");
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
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_scan_tree LUDORA CRC_PROGRAM [WORKDIR] [RUNS]\n");
        return 2;
    }
    const QString ludora = QString::fromLocal8Bit(argv[1]);
    const std::string crcProgram = argv[2];
    const QString work = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/tmp/ludora-bench-scan");
    const int runs = argc > 4 ? std::max(1, atoi(argv[4])) : 5;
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
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work + QStringLiteral("/config")));

    // find prints the table files, the C program checksums each.
    const std::string baselineScript =
        "find '" + root.toStdString() + "' -type f -iname '*.vpt' -print0 | xargs -0 '" + crcProgram + "'";
    runProcess({"sh", "-c", baselineScript}); // warm the caches
    std::vector<double> scanSeconds;
    std::vector<double> baseSeconds;
    qint64 rows = 0;
    bool ok = true;
    for (int r = 0; r < runs; ++r) {
        baseSeconds.push_back(measure(1, [&] { ok = runProcess({"sh", "-c", baselineScript}) == 0 && ok; }).median);
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(catalogue + QLatin1String(suffix));
        QFile::remove(catalogue);
        QFile::copy(empty, catalogue);
        scanSeconds.push_back(
            measure(1, [&] {
                ok = runProcess({ludora.toStdString(), "--data-dir", data.toStdString(), "scan", root.toStdString()})
                        == 0
                    && ok;
            }).median);
        rows = rowCount(catalogue) - rowsBefore;
    }
    const Timing scan = summarise(scanSeconds);
    const Timing base = summarise(baseSeconds);
    std::printf("tree: %s, %d folders, %d files, %d table files of 16-64 KB; medians of %d runs\n", qPrintable(root),
                kFolders, kFolders * kFilesPerFolder, kFolders, runs);
    std::printf("find + C CRC of the table files: %s\n", describe(base).c_str());
    std::printf("ludora scan (whole process):     %s  (%lld rows added)  %.2fx\n", describe(scan).c_str(), rows,
                scan.median / base.median);
    printResult("scan_tree", scan, base);
    return ok && rows == kFolders ? 0 : 1;
}
