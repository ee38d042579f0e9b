// CRC-32 of a large file held in the page cache: clsCRC::CalculateFile beside
// the least work for the same result with the same number of threads (each reads
// its part with pread() and checksums it with libdeflate, then the parts' CRCs
// are joined), and beside a one-thread read() + libdeflate loop. Medians.
//
//   bench_crc_file [FILE] [MiB]    default /tmp/ludora-bench-crc.bin, 1024 MiB

#include "maintenance/clscrc.h"
#include "maintenance/crcfilereader.h"
#include "support/timing.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <QThread>
#include <cstdio>
#include <fcntl.h>
#include <libdeflate.h>
#include <thread>
#include <unistd.h>

using namespace ludora;
using namespace ludora::bench;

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

quint32 crcOfRange(int fd, off_t offset, std::size_t size, std::vector<char>& buffer)
{
    quint32 c = 0;
    while (size > 0) {
        const ssize_t n = ::pread(fd, buffer.data(), std::min(size, buffer.size()), offset);
        if (n <= 0)
            break;
        c = libdeflate_crc32(c, buffer.data(), std::size_t(n));
        offset += n;
        size -= std::size_t(n);
    }
    return c;
}

// The file in `parts` equal parts on chunk boundaries, one thread each.
quint32 crcInThreads(const QString& path, std::size_t length, unsigned parts)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const std::size_t chunks = (length + kCrcChunkSize - 1) / kCrcChunkSize;
    const std::size_t perPart = (chunks + parts - 1) / parts * kCrcChunkSize;
    std::vector<quint32> crcs(parts, 0);
    std::vector<std::size_t> sizes(parts, 0);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < parts; ++i) {
        const std::size_t offset = i * perPart;
        sizes[i] = offset < length ? std::min(perPart, length - offset) : 0;
        threads.emplace_back([&, i, offset] {
            std::vector<char> buffer(kCrcChunkSize);
            crcs[i] = crcOfRange(fd, off_t(offset), sizes[i], buffer);
        });
    }
    for (std::thread& t : threads)
        t.join();
    ::close(fd);
    quint32 total = crcs[0];
    for (unsigned i = 1; i < parts; ++i)
        if (sizes[i] > 0)
            total = crc32Combine(total, crcs[i], sizes[i]);
    return total;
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
    // The program's own choice for a file in memory: up to 4 parts, one per usable CPU.
    const unsigned usable = unsigned(std::max(1, QThread::idealThreadCount()));   // affinity-aware
    const unsigned threads = std::min(4u, usable);

    readFileChunkedPlain(path, [](const char*, std::size_t) {});   // warm the page cache

    quint32 oneThreadCrc = 0;
    const Timing oneThread = measure(runs, [&] {
        quint32 c = 0;
        readFileChunkedPlain(path, [&](const char* d, std::size_t n) { c = libdeflate_crc32(c, d, n); });
        oneThreadCrc = c;
    });
    quint32 threadedCrc = 0;
    const Timing threaded = measure(runs, [&] { threadedCrc = crcInThreads(path, std::size_t(size), threads); });
    clsCRC crc;
    CrcFileResult result;
    const Timing program = measure(runs, [&] { result = crc.CalculateFile(path); });

    std::printf("file: %s, %lld MiB in the page cache, %u usable CPUs, %u threads; medians of %d runs\n",
                qPrintable(path), mib, usable, threads, runs);
    std::printf("read() + libdeflate, one thread:  %s  %6.2f GB/s\n", describe(oneThread).c_str(), gb / oneThread.median);
    std::printf("pread() + libdeflate, %u threads:  %s  %6.2f GB/s\n", threads, describe(threaded).c_str(),
                gb / threaded.median);
    std::printf("clsCRC::CalculateFile:            %s  %6.2f GB/s  %.2fx the same threads\n", describe(program).c_str(),
                gb / program.median, program.median / threaded.median);
    std::printf("CRC text %s (baselines: %08X, %08X)\n", qPrintable(CatalogueCrcText(result)), oneThreadCrc, threadedCrc);
    printResult("crc_file_threads", program, threaded);
    return quint32(result.value) == oneThreadCrc && threadedCrc == oneThreadCrc ? 0 : 1;
}
