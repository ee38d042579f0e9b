#include "vptinfo/tablefileinput.h"

#include "vptinfo/compoundfilecheck.h"

#include <QFile>
#include <gsf/gsf-input-impl.h>
#include <gsf/gsf.h>
#include <mutex>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr gsf_off_t kPageSize = 4096;
constexpr int kPages = 16;
// Reads at least this long go straight to the file.
constexpr size_t kDirectRead = 4 * size_t(kPageSize);

// Reads exactly n bytes at offset; false on an error or a short file.
bool readAt(int fd, guint8* to, size_t n, gsf_off_t offset)
{
    while (n > 0) {
        const ssize_t got = pread(fd, to, n, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        n -= size_t(got);
        offset += got;
    }
    return true;
}

// The open file and its page cache, shared by an input and its duplicates.
struct SharedFile {
    int fd = -1;
    int references = 1;
    unsigned clock = 0;
    struct Page {
        gsf_off_t index = -1;
        size_t valid = 0;
        unsigned used = 0;
        std::array<guint8, kPageSize> bytes;
    };
    std::array<Page, kPages> pages;
    // What the check lays over the file's directory (see compoundfilecheck.h).
    // Pages hold the file's own bytes; the overlay goes over what is handed out.
    std::map<qint64, QByteArray> overlay;

    // Reads through the overlay.
    bool read(guint8* to, size_t n, gsf_off_t offset) const
    {
        if (!readAt(fd, to, n, offset))
            return false;
        ludora::applyOverlay(overlay, reinterpret_cast<char*>(to), qint64(n), qint64(offset));
        return true;
    }

    // n bytes at offset through the pages (the file's own bytes); false when
    // they are not all in the file. The check reads the header, the FAT and the
    // directory this way, and the compound-file library finds them again here.
    bool readCached(guint8* to, size_t n, gsf_off_t offset, gsf_off_t fileSize)
    {
        while (n > 0) {
            const Page* p = page(offset / kPageSize, fileSize);
            if (!p)
                return false;
            const size_t at = size_t(offset % kPageSize);
            if (at >= p->valid)
                return false;
            const size_t part = std::min(n, p->valid - at);
            std::memcpy(to, p->bytes.data() + at, part);
            to += part;
            n -= part;
            offset += gsf_off_t(part);
        }
        return true;
    }

    ~SharedFile()
    {
        if (fd >= 0)
            close(fd);
    }

    const Page* page(gsf_off_t index, gsf_off_t fileSize)
    {
        Page* victim = &pages[0];
        for (Page& p : pages) {
            if (p.index == index) {
                p.used = ++clock;
                return &p;
            }
            if (p.used < victim->used)
                victim = &p;
        }
        const gsf_off_t start = index * kPageSize;
        const size_t want = size_t(std::min(kPageSize, fileSize - start));
        victim->index = -1;
        if (!readAt(fd, victim->bytes.data(), want, start))
            return nullptr;
        victim->index = index;
        victim->valid = want;
        victim->used = ++clock;
        return victim;
    }
};

} // namespace

namespace {

// The input is a GObject class of its own, derived from libgsf's GsfInput.

struct LudoraTableInput {
    GsfInput input;
    SharedFile* file;
    guint8* buffer; // for reads that bring no buffer of their own
    size_t bufferSize;
};

struct LudoraTableInputClass {
    GsfInputClass inputClass;
};

// GLib's macro casts the way C does.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
G_DEFINE_TYPE(LudoraTableInput, ludora_table_input, GSF_INPUT_TYPE)
#pragma GCC diagnostic pop

void ludora_table_input_init(LudoraTableInput* self)
{
    self->file = nullptr;
    self->buffer = nullptr;
    self->bufferSize = 0;
}

void tableInputFinalize(GObject* object)
{
    auto* self = reinterpret_cast<LudoraTableInput*>(object);
    if (self->file && --self->file->references == 0)
        delete self->file;
    self->file = nullptr;
    g_free(self->buffer);
    self->buffer = nullptr;
    static_cast<GObjectClass*>(ludora_table_input_parent_class)->finalize(object);
}

LudoraTableInput* tableInputNew(SharedFile* file, gsf_off_t size, const char* name)
{
    auto* self = static_cast<LudoraTableInput*>(g_object_new(ludora_table_input_get_type(), nullptr));
    self->file = file;
    GsfInput* input = &self->input;
    gsf_input_set_size(input, size);
    if (name)
        gsf_input_set_name(input, name);
    return self;
}

GsfInput* tableInputDup(GsfInput* input, GError** /*err*/)
{
    auto* self = reinterpret_cast<LudoraTableInput*>(input);
    ++self->file->references;
    return &tableInputNew(self->file, gsf_input_size(input), gsf_input_name(input))->input;
}

const guint8* tableInputRead(GsfInput* input, size_t numBytes, guint8* optionalBuffer)
{
    auto* self = reinterpret_cast<LudoraTableInput*>(input);
    guint8* to = optionalBuffer;
    if (!to) {
        if (self->bufferSize < numBytes) {
            g_free(self->buffer);
            self->buffer = static_cast<guint8*>(g_malloc(numBytes));
            self->bufferSize = numBytes;
        }
        to = self->buffer;
    }
    const gsf_off_t size = input->size;
    gsf_off_t offset = input->cur_offset;
    if (numBytes >= kDirectRead)
        return self->file->read(to, numBytes, offset) ? to : nullptr;
    if (!self->file->readCached(to, numBytes, offset, size))
        return nullptr;
    ludora::applyOverlay(self->file->overlay, reinterpret_cast<char*>(to), qint64(numBytes), qint64(offset));
    return to;
}

gboolean tableInputSeek(GsfInput* /*input*/, gsf_off_t /*offset*/, GSeekType /*whence*/)
{
    return FALSE; // every read says where it reads; the position is the base class's
}

void ludora_table_input_class_init(LudoraTableInputClass* klass)
{
    reinterpret_cast<GObjectClass*>(klass)->finalize = tableInputFinalize;
    GsfInputClass* input = &klass->inputClass;
    input->Dup = tableInputDup;
    input->Read = tableInputRead;
    input->Seek = tableInputSeek;
}

} // namespace

namespace ludora {

void prepareLibgsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // A damaged table file makes libgsf complain on standard error block by
        // block; the reader absorbs those failures, so the complaints go too.
        // (Parts of libgsf log without a domain; nothing else here does.)
        const auto quiet = GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE);
        for (const char* domain : {"libgsf:msole", "libgsf", static_cast<const char*>(nullptr)})
            g_log_set_handler(
                domain, quiet, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

CheckedTableInput openTableFileInput(const QString& path, const KeptPart& keep)
{
    CheckedTableInput result;
    if (path.isEmpty())
        return result;
    prepareLibgsf();
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes;
    // with it, the open returns at once and the check below turns it away.
    const int fd = open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.check.reason = QStringLiteral("cannot be opened");
        return result;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        result.check.reason = QStringLiteral("not a regular file");
        return result;
    }
    // The file is only read with pread, which a regular file serves alike
    // with or without O_NONBLOCK: the flag stays.
    auto* file = new SharedFile;
    file->fd = fd;
    result.check = checkCompoundFile(
        [file, size = qint64(st.st_size)](char* to, qint64 n, qint64 offset) {
            if (offset < 0 || n < 0 || offset + n > size)
                return false;
            // Large reads (a big FAT or directory) go straight to the file.
            if (size_t(n) >= kDirectRead)
                return readAt(file->fd, reinterpret_cast<guint8*>(to), size_t(n), gsf_off_t(offset));
            return file->readCached(reinterpret_cast<guint8*>(to), size_t(n), gsf_off_t(offset), gsf_off_t(size));
        },
        qint64(st.st_size), keep);
    if (!result.check.ok) {
        delete file;
        return result;
    }
    file->overlay = std::move(result.check.overlay);
    result.input = &tableInputNew(file, gsf_off_t(st.st_size), name.constData())->input;
    return result;
}

} // namespace ludora
