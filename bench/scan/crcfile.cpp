// CRC-32 of a large file held in the page cache: clsCRC::CalculateFile beside
// the least work for the same result on the same number of threads, measured
// in turn in the same run, medians with their spread (fastest-slowest):
//  - with every CPU the process may use (up to 4, as the program does): each
//    thread pread()s its part and checksums it with libdeflate, the parts' CRCs
//    are joined;
//  - on one CPU (this thread's affinity set to one CPU, as under taskset -c 0):
//    one thread, read() in 1 MiB blocks + libdeflate.
//
//   bench_crc_file [FILE] [MiB] [RUNS]    default /tmp/ludora-bench-crc.bin, 1024 MiB, 9 runs

#include "maintenance/clscrc.h"
#include "maintenance/crcfilereader.h"
#include "support/timing.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <cstdio>
#include <fcntl.h>
#include <libdeflate.h>
#include <sched.h>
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

// One thread, read() in 1 MiB blocks: what the one-CPU baseline does.
quint32 crcOneThread(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(std::size_t(1) << 20);
    quint32 c = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
        c = libdeflate_crc32(c, buffer.data(), std::size_t(n));
    ::close(fd);
    return c;
}

// Runs the two in turn, `runs` times each after one warm-up of each, so a busy
// machine slows both alike.
template <typename A, typename B> std::pair<Timing, Timing> inTurn(int runs, A&& measured, B&& baseline)
{
    measured();
    baseline();
    std::vector<double> m, b;
    for (int i = 0; i < runs; ++i) {
        m.push_back(measure(1, measured).median);
        b.push_back(measure(1, baseline).median);
    }
    return {summarise(m), summarise(b)};
}

void printRow(const char* label, const Timing& measured, const Timing& baseline, double gb)
{
    std::printf("  %-34s %s  %6.2f GB/s\n", "clsCRC::CalculateFile", describe(measured).c_str(), gb / measured.median);
    std::printf("  %-34s %s  %6.2f GB/s\n", label, describe(baseline).c_str(), gb / baseline.median);
    std::printf("  ratio %.2fx (%.2f-%.2f)\n", measured.median / baseline.median, measured.min / baseline.max,
                measured.max / baseline.min);
}

} // namespace

int main(int argc, char** argv)
{
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/ludora-bench-crc.bin");
    const qint64 mib = argc > 2 ? QByteArray(argv[2]).toLongLong() : 1024;
    const int runs = argc > 3 ? std::max(5, QByteArray(argv[3]).toInt()) : 9;
    const qint64 size = mib << 20;
    if (!makeFile(path, size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const double gb = double(size) / 1e9;
    crcOneThread(path); // into the page cache
    const quint32 expected = crcOneThread(path);
    clsCRC crc;
    bool agree = true;

    // Every usable CPU, as the program counts them (its affinity), at most 4 parts.
    const unsigned usable = usableCpuCount();
    const unsigned threads = std::min(4u, usable);
    const auto [program, threaded] = inTurn(
        runs, [&] { agree = agree && quint32(crc.CalculateFile(path).value) == expected; },
        [&] { agree = agree && crcInThreads(path, std::size_t(size), threads) == expected; });
    std::printf("file: %s, %lld MiB in the page cache; medians of %d runs (fastest-slowest)\n", qPrintable(path), mib,
                runs);
    std::printf("%u usable CPUs, %u threads on both sides:\n", usable, threads);
    printRow("pread() + libdeflate, same threads", program, threaded, gb);
    printResult("crc_file_threads", program, threaded);

    // One CPU: this thread's affinity, which the program reads as one usable CPU.
    cpu_set_t all;
    CPU_ZERO(&all);
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    if (sched_setaffinity(0, sizeof one, &one) == 0 && usableCpuCount() == 1) {
        const auto [single, oneThread] = inTurn(
            runs, [&] { agree = agree && quint32(crc.CalculateFile(path).value) == expected; },
            [&] { agree = agree && crcOneThread(path) == expected; });
        std::printf("one CPU, one thread on both sides:\n");
        printRow("read() + libdeflate, one thread", single, oneThread, gb);
        printResult("crc_file_one_cpu", single, oneThread);
        sched_setaffinity(0, sizeof all, &all);
    }
    std::printf("CRC %08X, %s\n", expected, agree ? "every run agrees" : "RUNS DISAGREE");
    return agree ? 0 : 1;
}
