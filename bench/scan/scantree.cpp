// A scan of a generated tree (20,000 files in 2,000 folders, 2,000 of them small
// table files) into an empty catalogue, beside a plain breadth-first listing of
// the same tree with a CRC of the 2,000 table files, measured in the same run.
//
//   bench_scan_tree [WORKDIR]    default /tmp/ludora-bench-scan

#include "catalogue/cataloguedatabase.h"
#include "catalogue/schema.h"
#include "maintenance/tablescan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ludora;

namespace {

constexpr int kFolders = 2000;
constexpr int kFilesPerFolder = 10;   // one of them a table file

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

bool makeTree(const QString& root)
{
    const QString marker = root + QStringLiteral("/.complete");
    if (QFile::exists(marker))
        return true;
    QDir(root).removeRecursively();
    QRandomGenerator gen(7);
    for (int i = 0; i < kFolders; ++i) {
        const QString dir = folderPath(root, i);
        if (!QDir().mkpath(dir))
            return false;
        for (int f = 0; f < kFilesPerFolder; ++f) {
            const bool table = f == 0;
            const QString name = table ? QStringLiteral("Table %1.vpt").arg(i)
                                       : QStringLiteral("other %1-%2.%3").arg(i).arg(f).arg(f % 2 ? "txt" : "jpg");
            QByteArray bytes(table ? 16 * 1024 + int(gen.bounded(48 * 1024)) : 512, Qt::Uninitialized);
            for (char& c : bytes)
                c = char(gen.generate());
            QFile out(dir + QLatin1Char('/') + name);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                return false;
        }
    }
    QFile m(marker);
    return m.open(QIODevice::WriteOnly);
}

// The baseline: the same tree listed breadth-first with readdir, each table
// file read and checksummed, in one thread.
int plainListing(const QString& root, std::vector<char>& buffer)
{
    std::vector<QByteArray> queue{QFile::encodeName(root)};
    int tables = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const QByteArray dir = queue[head];
        DIR* d = ::opendir(dir.constData());
        if (!d)
            continue;
        while (const dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            const QByteArray path = dir + '/' + e->d_name;
            if (e->d_type == DT_DIR) {
                queue.push_back(path);
                continue;
            }
            const std::size_t len = std::strlen(e->d_name);
            if (len < 4 || strcasecmp(e->d_name + len - 4, ".vpt") != 0)
                continue;
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            quint32 crc = 0;
            ssize_t n;
            while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
                crc = libdeflate_crc32(crc, buffer.data(), std::size_t(n));
            ::close(fd);
            tables += crc != 0 || n == 0;
        }
        ::closedir(d);
    }
    return tables;
}

qint64 scanOnce(const QString& work, const QString& root, double* seconds)
{
    const QString file = work + QStringLiteral("/pinball.mdb");
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    CatalogueDatabase db(QStringLiteral("bench"));
    if (!db.open(file, nullptr, true) || !createInstalledCatalogue(db))
        return -1;
    upgradeSchema(db);
    TableScanner scan(db, QDate::currentDate(), {QStringLiteral(".vpt")});
    QEventLoop loop;
    QObject::connect(&scan, &TableScanner::finished, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    scan.start(root);
    loop.exec();
    *seconds = double(t.nsecsElapsed()) / 1e9;
    const auto rows = db.query(QStringLiteral("SELECT count(*) FROM Tables"));
    return rows ? rows->value(0, 0).toLongLong() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/ludora-bench-scan");
    const QString root = work + QStringLiteral("/tree");
    QDir().mkpath(work);
    if (!makeTree(root)) {
        std::fprintf(stderr, "cannot write the tree under %s\n", qPrintable(root));
        return 1;
    }
    std::vector<char> buffer(1 << 20);
    plainListing(root, buffer);   // warm the caches

    const int runs = 5;
    double bestPlain = 1e9;
    double bestScan = 1e9;
    int tables = 0;
    qint64 rows = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        tables = plainListing(root, buffer);
        bestPlain = std::min(bestPlain, double(t.nsecsElapsed()) / 1e9);
        double s = 0;
        rows = scanOnce(work, root, &s);
        bestScan = std::min(bestScan, s);
    }
    std::printf("tree: %s, %d folders, %d files, %d table files; best of %d runs\n", qPrintable(root), kFolders,
                kFolders * kFilesPerFolder, tables, runs);
    std::printf("plain listing + CRC of the tables: %7.3f s\n", bestPlain);
    std::printf("scan into an empty catalogue:      %7.3f s  (%lld rows)  ratio %.2f (goal <= 2.00)\n", bestScan,
                rows, bestScan / bestPlain);
    return rows == tables ? 0 : 1;
}
