#include "maintenance/crcfilereader.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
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
    if (st.st_size == 0)
        return FileReadStatus::Empty;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileReadStatus::ReadFailed;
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
    Buffer buffer = allocateChunk();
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
            slot.state.wait(s, std::memory_order_acquire);
            s = slot.state.load(std::memory_order_acquire);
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
        int s = slot.state.load(std::memory_order_acquire);
        while (s == Ring::Free) {
            slot.state.wait(s, std::memory_order_acquire);
            s = slot.state.load(std::memory_order_acquire);
        }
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

} // namespace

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
