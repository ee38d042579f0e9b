#include "maintenance/crcfilereader.h"

#include <QFile>
#include <QThread>

#include <libdeflate.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
    explicit Fd(int fd) : m_fd(fd) { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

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
    struct stat st { };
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
    struct stat opened { };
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

FileReadStatus readOverlapped(int fd, std::size_t length, const std::function<void(const char*, std::size_t)>& consume)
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
        quint32 p = 1u << 30; // x^1
        t[0] = p;
        for (std::size_t i = 1; i < t.size(); ++i)
            t[i] = p = multiplyModP(p, p);
        return t;
    }();
    quint32 result = 1u << 31; // x^0
    quint64 n = bytes;
    unsigned k = 3; // 8 bits per byte: x^(2^3) per byte
    while (n) {
        if (n & 1)
            result = multiplyModP(squares[k % 64], result);
        n >>= 1;
        ++k;
    }
    return result;
}

// A read-only view of a whole file. Reading a file that is already in memory
// (the page cache) through a mapping skips copying every byte into a buffer,
// which costs as much as the CRC itself.
class FileMapping {
public:
    FileMapping(int fd, std::size_t length) : m_fd(fd), m_length(length)
    {
        void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
        m_data = map == MAP_FAILED ? nullptr : static_cast<const char*>(map);
    }
    ~FileMapping()
    {
        if (m_data)
            ::munmap(const_cast<char*>(m_data), m_length);
    }
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    const char* data() const { return m_data; }

    // Whether every page is in memory; asking reads none of them.
    bool resident() const
    {
        if (!m_data)
            return false;
        // The kernel counts the cached pages in one call (Linux 6.5 and later);
        // mincore asks page by page, which takes milliseconds for a large file.
        struct {
            quint64 offset, length;
        } range{0, m_length};
        struct {
            quint64 cached, dirty, writeback, evicted, recentlyEvicted;
        } stat{};
        constexpr long kCachestat = 451; // the same number on every architecture
        const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
        const std::size_t pageCount = (m_length + page - 1) / page;
        if (::syscall(kCachestat, m_fd, &range, &stat, 0) == 0)
            return stat.cached >= pageCount;
        std::vector<unsigned char> pages(pageCount);
        if (::mincore(const_cast<char*>(m_data), m_length, pages.data()) != 0)
            return false;
        for (unsigned char p : pages)
            if (!(p & 1))
                return false;
        return true;
    }
    // Tells the kernel to read well ahead of a front-to-back pass.
    void readSequentially() const { ::madvise(const_cast<char*>(m_data), m_length, MADV_SEQUENTIAL); }

private:
    int m_fd;
    std::size_t m_length;
    const char* m_data = nullptr;
};

// Set while this thread checksums a mapping: where a bus error (the file was cut
// short under the mapping) goes back to.
thread_local sigjmp_buf* t_mappedRead = nullptr;
struct sigaction g_previousBusAction { };

extern "C" void onBusError(int signal, siginfo_t* info, void* context)
{
    if (t_mappedRead)
        siglongjmp(*t_mappedRead, 1);
    // Not a mapped read: what the program did before, so a real fault still ends it.
    if ((g_previousBusAction.sa_flags & SA_SIGINFO) && g_previousBusAction.sa_sigaction) {
        g_previousBusAction.sa_sigaction(signal, info, context);
    } else if (g_previousBusAction.sa_handler != SIG_DFL && g_previousBusAction.sa_handler != SIG_IGN) {
        g_previousBusAction.sa_handler(signal);
    } else {
        ::sigaction(SIGBUS, &g_previousBusAction, nullptr); // the access runs again and ends the program
    }
}

void installBusErrorHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action { };
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previousBusAction);
    });
}

// Files of this size and more that are already in memory are checksummed in parts.
constexpr std::size_t kParallelThreshold = 16 * kCrcChunkSize;
constexpr unsigned kMaxParts = 4;

// The mapped file in up to `parts` parts on chunk boundaries, one thread each,
// and the parts' CRCs joined.
FileReadStatus crc32InParts(const char* data, std::size_t length, unsigned parts, quint32* crc)
{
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
    auto work = [data](Part& part) { part.ok = crc32OfMappedBytes(data + part.offset, part.size, &part.crc); };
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

unsigned usableCpuCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    return unsigned(std::max(1, QThread::idealThreadCount())); // more CPUs than the set holds
}

bool crc32OfMappedBytes(const char* data, std::size_t size, quint32* crc)
{
    installBusErrorHandler();
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) != 0) {
        t_mappedRead = nullptr;
        return false;
    }
    t_mappedRead = &jump;
    const quint32 c = libdeflate_crc32(*crc, data, size);
    t_mappedRead = nullptr;
    *crc = c;
    return true;
}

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
    // Small files are read in this thread: a thread or a mapping costs more
    // than it saves. A large one is checksummed where it lies, through a
    // mapping. When it is all in memory it goes faster in parts, one per usable
    // CPU (on one CPU a second thread only takes turns with the first);
    // otherwise it is read front to back, so a disk sees one sequential read,
    // and the kernel reads ahead while the CRC works.
    const unsigned cpus = length <= kOverlapThreshold ? 1 : usableCpuCount();
    FileReadStatus status;
    if (length <= kOverlapThreshold) {
        status = readInThisThread(fd, length, add);
    } else if (const FileMapping mapping(fd, length); !mapping.data()) {
        // A file system without mappings.
        status = cpus > 1 ? readOverlapped(fd, length, add) : readInThisThread(fd, length, add);
    } else if (cpus > 1 && length >= kParallelThreshold && mapping.resident()) {
        status = crc32InParts(mapping.data(), length, std::min(kMaxParts, cpus), &c);
    } else {
        mapping.readSequentially();
        status = crc32OfMappedBytes(mapping.data(), length, &c) ? FileReadStatus::Ok : FileReadStatus::ReadFailed;
    }
    if (status == FileReadStatus::Ok)
        *crc = c;
    return status;
}

FileReadStatus readFileChunked(const QString& path, const std::function<void(const char*, std::size_t)>& consume)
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

} // namespace ludora
