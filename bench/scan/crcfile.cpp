// CRC-32 of a large file held in the page cache: clsCRC::CalculateFile beside a
// plain read of the same file in the same chunks, measured in the same run, with
// the one-thread read-then-compute and the reader-thread pipeline for comparison.
//
//   bench_crc_file [FILE] [MiB]    default /tmp/ludora-bench-crc.bin, 1024 MiB

#include "maintenance/clscrc.h"
#include "maintenance/crcfilereader.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <cstdio>
#include <libdeflate.h>

using namespace ludora;

namespace {

bool makeFile(const QString& path, qint64 size)
{
    if (QFileInfo(path).size() == size)
        return true;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(8 << 20, Qt::Uninitialized);
    QRandomGenerator gen(42);
    gen.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
    for (qint64 done = 0; done < size; done += block.size())
        f.write(block.constData(), std::min<qint64>(block.size(), size - done));
    return true;
}

template <typename F>
double bestSeconds(int runs, F&& work)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/ludora-bench-crc.bin");
    const qint64 mib = argc > 2 ? QByteArray(argv[2]).toLongLong() : 1024;
    const qint64 size = mib << 20;
    if (!makeFile(path, size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const double gb = double(size) / 1e9;
    const int runs = 7;

    // Warm the page cache.
    readFileChunkedPlain(path, [](const char*, std::size_t) {});

    volatile std::size_t sink = 0;
    const double plain = bestSeconds(runs, [&] {
        readFileChunkedPlain(path, [&](const char* d, std::size_t n) { sink = sink + std::size_t(d[n - 1]); });
    });
    quint32 serialCrc = 0;
    const double serial = bestSeconds(runs, [&] {
        quint32 c = 0;
        readFileChunkedPlain(path, [&](const char* d, std::size_t n) { c = libdeflate_crc32(c, d, n); });
        serialCrc = c;
    });
    quint32 pipelineCrc = 0;
    const double pipeline = bestSeconds(runs, [&] {
        quint32 c = 0;
        readFileChunked(path, [&](const char* d, std::size_t n) { c = libdeflate_crc32(c, d, n); });
        pipelineCrc = c;
    });
    clsCRC crc;
    CrcFileResult result;
    const double overlapped = bestSeconds(runs, [&] { result = crc.CalculateFile(path); });

    std::printf("file: %s, %lld MiB, chunks of %zu KiB, best of %d runs\n", qPrintable(path), mib,
                kCrcChunkSize / 1024, runs);
    std::printf("plain read, no computing:     %7.3f s  %6.2f GB/s\n", plain, gb / plain);
    std::printf("read then CRC, one thread:    %7.3f s  %6.2f GB/s  ratio %.2f\n", serial, gb / serial,
                plain / serial);
    std::printf("reader thread feeding CRC:    %7.3f s  %6.2f GB/s  ratio %.2f (the way for files on disk)\n",
                pipeline, gb / pipeline, plain / pipeline);
    std::printf("clsCRC::CalculateFile:        %7.3f s  %6.2f GB/s  ratio %.2f (goal >= 0.80)\n", overlapped,
                gb / overlapped, plain / overlapped);
    std::printf("CRC text %s (one thread: %08X)\n", qPrintable(CatalogueCrcText(result)), serialCrc);
    return quint32(result.value) == serialCrc && pipelineCrc == serialCrc ? 0 : 1;
}
