#include "maintenance/crcfilereader.h"

#include <QFile>
#include <QThread>

#include <libdeflate.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>
#include <thread>
#include <unistd.h>

namespace ludora {

namespace {

// Files up to this size are read in the calling thread: starting a thread would
// cost more than it saves.
constexpr std::size_t kOverlapThreshold = 4 * kCrcChunkSize;
constexpr int kRingSlots = 4;

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<char, FreeDeleter>;

Buffer allocateChunk()
{
    return Buffer(static_cast<char*>(std::aligned_alloc(4096, kCrcChunkSize)));
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads up to size bytes, going on after short reads; -1 on an error.
ssize_t readFully(int fd, char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return ssize_t(done);
}

// Opens the file and tells its length: the shared first steps of both readers.
FileReadStatus openForRead(const QString& path, int* fdOut, std::size_t* lengthOut)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::stat(native.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR || path.isEmpty() ? FileReadStatus::NotFound
                                                                     : FileReadStatus::ReadFailed;
    // A FIFO, a device or a folder is no table file: its "size" says nothing,
    // and reading it may never end.
    if (!S_ISREG(st.st_mode))
        return FileReadStatus::NotRegularFile;
    if (st.st_size == 0)
        return FileReadStatus::Empty;
    // Without O_NONBLOCK, opening a FIFO put in the file's place meanwhile would
    // wait for a writer; the check after the open turns it away.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return FileReadStatus::ReadFailed;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return FileReadStatus::NotRegularFile;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    *fdOut = fd;
    *lengthOut = std::size_t(st.st_size);
    return FileReadStatus::Ok;
}

FileReadStatus readInThisThread(int fd, std::size_t length,
                                const std::function<void(const char*, std::size_t)>& consume)
{
    // One buffer per thread serves every small file: a scan reads thousands.
    thread_local Buffer buffer = allocateChunk();
    if (!buffer)
        return FileReadStatus::ReadFailed;
    std::size_t left = length;
    while (left > 0) {
        const std::size_t want = std::min(left, kCrcChunkSize);
        const ssize_t got = readFully(fd, buffer.get(), want);
        if (got < 0 || std::size_t(got) != want)
            return FileReadStatus::ReadFailed;
        consume(buffer.get(), want);
        left -= want;
    }
    return FileReadStatus::Ok;
}

// A ring of chunk buffers between the reading thread and the computing one. Each
// slot's state says who owns it; the owners wait on the state with atomic waits.
// Waits until the slot's state differs from the given one. The other side usually
// answers within a chunk's time, so it spins that long before sleeping: waking a
// sleeping thread costs more than the wait itself (and far more on a virtual machine).
int waitWhile(std::atomic<int>& state, int unwanted)
{
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::microseconds(300);
    for (unsigned spins = 0;; ++spins) {
        const int s = state.load(std::memory_order_acquire);
        if (s != unwanted)
            return s;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        if ((spins & 63) == 63 && Clock::now() > giveUp)
            break;
    }
    int s = state.load(std::memory_order_acquire);
    while (s == unwanted) {
        state.wait(s, std::memory_order_acquire);
        s = state.load(std::memory_order_acquire);
    }
    return s;
}

struct Ring {
    enum : int { Free = 0, Full = 1, Failed = 2, Stop = 3 };
    struct Slot {
        Buffer buffer;
        std::size_t size = 0;
        std::atomic<int> state{Free};
    };
    Slot slots[kRingSlots];
    std::atomic<bool> abandoned{false};
};

void readerLoop(Ring& ring, int fd, std::size_t length)
{
    std::size_t left = length;
    for (int i = 0; left > 0; i = (i + 1) % kRingSlots) {
        Ring::Slot& slot = ring.slots[i];
        int s = slot.state.load(std::memory_order_acquire);
        while (s != Ring::Free) {
            if (s == Ring::Stop)
                return;
            s = waitWhile(slot.state, s);
        }
        if (ring.abandoned.load(std::memory_order_relaxed))
            return;
        const std::size_t want = std::min(left, kCrcChunkSize);
        const ssize_t got = readFully(fd, slot.buffer.get(), want);
        if (got < 0 || std::size_t(got) != want) {
            slot.state.store(Ring::Failed, std::memory_order_release);
            slot.state.notify_one();
            return;
        }
        slot.size = want;
        left -= want;
        slot.state.store(Ring::Full, std::memory_order_release);
        slot.state.notify_one();
    }
}

FileReadStatus readOverlapped(int fd, std::size_t length,
                              const std::function<void(const char*, std::size_t)>& consume)
{
    Ring ring;
    for (Ring::Slot& slot : ring.slots) {
        slot.buffer = allocateChunk();
        if (!slot.buffer)
            return readInThisThread(fd, length, consume);
    }
    std::thread reader(readerLoop, std::ref(ring), fd, length);
    FileReadStatus status = FileReadStatus::Ok;
    std::size_t left = length;
    for (int i = 0; left > 0; i = (i + 1) % kRingSlots) {
        Ring::Slot& slot = ring.slots[i];
        const int s = waitWhile(slot.state, Ring::Free);
        if (s == Ring::Failed) {
            status = FileReadStatus::ReadFailed;
            break;
        }
        consume(slot.buffer.get(), slot.size);
        left -= slot.size;
        slot.state.store(Ring::Free, std::memory_order_release);
        slot.state.notify_one();
    }
    if (left > 0) {
        // Wake a reader that waits for a slot so that it sees it should end.
        ring.abandoned.store(true, std::memory_order_relaxed);
        for (Ring::Slot& slot : ring.slots) {
            slot.state.store(Ring::Stop, std::memory_order_release);
            slot.state.notify_all();
        }
    }
    reader.join();
    return status;
}

// CRC-32 arithmetic modulo the polynomial, in its reflected form, for joining the
// CRCs of consecutive parts: crc(A+B) = crc(A) * x^(8*|B|) + crc(B).
quint32 multiplyModP(quint32 a, quint32 b)
{
    quint32 m = 1u << 31;
    quint32 product = 0;
    for (;;) {
        if (a & m) {
            product ^= b;
            if ((a & (m - 1)) == 0)
                break;
        }
        m >>= 1;
        b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
    }
    return product;
}

// x^(8 * bytes) modulo the polynomial.
quint32 xPowerOfBytes(quint64 bytes)
{
    static const auto squares = [] {
        std::array<quint32, 64> t{};
        quint32 p = 1u << 30;   // x^1
        t[0] = p;
        for (std::size_t i = 1; i < t.size(); ++i)
            t[i] = p = multiplyModP(p, p);
        return t;
    }();
    quint32 result = 1u << 31;   // x^0
    quint64 n = bytes;
    unsigned k = 3;              // 8 bits per byte: x^(2^3) per byte
    while (n) {
        if (n & 1)
            result = multiplyModP(squares[k % 64], result);
        n >>= 1;
        ++k;
    }
    return result;
}

// Whether every page of the file is in the page cache. Mapping the file to ask
// touches none of it.
bool wholeFileInMemory(int fd, std::size_t length)
{
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return false;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident((length + std::size_t(page) - 1) / std::size_t(page));
    bool all = ::mincore(map, length, resident.data()) == 0;
    for (std::size_t i = 0; all && i < resident.size(); ++i)
        all = (resident[i] & 1) != 0;
    ::munmap(map, length);
    return all;
}

// Files of this size and more that are already in memory are checksummed in parts.
constexpr std::size_t kParallelThreshold = 16 * kCrcChunkSize;
constexpr unsigned kMaxParts = 4;

FileReadStatus crc32InParts(int fd, std::size_t length, unsigned parts, quint32* crc)
{
    // Part boundaries on chunk boundaries; the last part takes the rest.
    const std::size_t chunks = (length + kCrcChunkSize - 1) / kCrcChunkSize;
    const std::size_t perPart = (chunks + parts - 1) / parts * kCrcChunkSize;
    struct Part {
        std::size_t offset = 0;
        std::size_t size = 0;
        quint32 crc = 0;
        bool ok = false;
    };
    std::vector<Part> list;
    for (std::size_t offset = 0; offset < length; offset += perPart)
        list.push_back({offset, std::min(perPart, length - offset), 0, false});

    auto work = [fd](Part& part) {
        Buffer buffer = allocateChunk();
        if (!buffer)
            return;
        quint32 c = 0;
        std::size_t done = 0;
        while (done < part.size) {
            const std::size_t want = std::min(kCrcChunkSize, part.size - done);
            std::size_t got = 0;
            while (got < want) {
                const ssize_t n = ::pread(fd, buffer.get() + got, want - got, off_t(part.offset + done + got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return;
                got += std::size_t(n);
            }
            c = libdeflate_crc32(c, buffer.get(), want);
            done += want;
        }
        part.crc = c;
        part.ok = true;
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < list.size(); ++i)
        threads.emplace_back(work, std::ref(list[i]));
    work(list[0]);
    for (std::thread& t : threads)
        t.join();

    quint32 total = 0;
    for (const Part& part : list) {
        if (!part.ok)
            return FileReadStatus::ReadFailed;
        total = part.offset == 0 ? part.crc : crc32Combine(total, part.crc, part.size);
    }
    *crc = total;
    return FileReadStatus::Ok;
}

} // namespace

quint32 crc32Combine(quint32 crcFirst, quint32 crcSecond, quint64 lengthSecond)
{
    return multiplyModP(xPowerOfBytes(lengthSecond), crcFirst) ^ crcSecond;
}

FileReadStatus crc32OfFile(const QString& path, quint32* crc)
{
    int fd = -1;
    std::size_t length = 0;
    const FileReadStatus opened = openForRead(path, &fd, &length);
    if (opened != FileReadStatus::Ok)
        return opened;
    const Fd guard(fd);
    quint32 c = 0;
    auto add = [&c](const char* data, std::size_t size) { c = libdeflate_crc32(c, data, size); };
    FileReadStatus status;
    // The CPUs this process may run on (its affinity: taskset, a container's
    // cpuset), not the machine's count. On one a second thread only takes turns.
    const unsigned cpus = length <= kOverlapThreshold ? 1 : unsigned(std::max(1, QThread::idealThreadCount()));
    if (cpus == 1) {
        status = readInThisThread(fd, length, add);
    } else if (length >= kParallelThreshold && wholeFileInMemory(fd, length)) {
        status = crc32InParts(fd, length, std::min(kMaxParts, cpus), &c);
    } else {
        status = readOverlapped(fd, length, add);
    }
    if (status == FileReadStatus::Ok)
        *crc = c;
    return status;
}

FileReadStatus readFileChunked(const QString& path,
                               const std::function<void(const char*, std::size_t)>& consume)
{
    int fd = -1;
    std::size_t length = 0;
    const FileReadStatus opened = openForRead(path, &fd, &length);
    if (opened != FileReadStatus::Ok)
        return opened;
    const Fd guard(fd);
    if (length <= kOverlapThreshold)
        return readInThisThread(fd, length, consume);
    return readOverlapped(fd, length, consume);
}

FileReadStatus readFileChunkedPlain(const QString& path,
                                    const std::function<void(const char*, std::size_t)>& consume)
{
    int fd = -1;
    std::size_t length = 0;
    const FileReadStatus opened = openForRead(path, &fd, &length);
    if (opened != FileReadStatus::Ok)
        return opened;
    const Fd guard(fd);
    return readInThisThread(fd, length, consume);
}

} // namespace ludora
