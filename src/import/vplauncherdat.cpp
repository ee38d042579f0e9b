#include "import/vplauncherdat.h"

#include "catalogue/textfile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ludora {

std::optional<DatRecord> parseDatLine(QStringView line)
{
    std::array<QStringView, kDatFieldCount> fields;
    int count = 0;
    qsizetype start = 0;
    while (count < kDatFieldCount) {
        const qsizetype cut = line.indexOf(u'\\', start);
        if (cut < 0) {
            fields[size_t(count++)] = line.sliced(start);
            break;
        }
        fields[size_t(count++)] = line.sliced(start, cut - start);
        start = cut + 1;
    }
    if (count < kDatFieldCount)
        return std::nullopt;

    DatRecord r;
    r.name = fields[0].toString();
    r.version = fields[1].toString();
    r.crcField = fields[2].toString();
    r.crc = fields[2].startsWith(u'$') ? fields[2].sliced(1).toString() : r.crcField;
    r.author = fields[3].toString();
    r.year = fields[4].toString();
    r.marker = fields[6].toString();
    r.company = fields[5] == u"-" ? r.marker : fields[5].toString();
    r.pinMame = fields[6] == u"VPinMame";
    return r;
}

namespace {

constexpr qint64 kChunk = 1 << 20;

} // namespace

bool DatFileLines::fail(const QString& description)
{
    m_error.number = -1;
    m_error.description = description;
    return false;
}

bool DatFileLines::open(const QString& path, DbError* error)
{
    // Opened without waiting (a FIFO would wait for a writer), then looked at.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    bool ok = fd >= 0 || fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (ok && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)))
        ok = fail(S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder, not a file")
                                      : QStringLiteral("it is not a regular file (a FIFO, a socket or a device)"));
    if (ok) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        ok = m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) || fail(m_file.errorString());
    }
    if (!ok) {
        if (fd >= 0 && !m_file.isOpen())
            ::close(fd);
        if (error)
            *error = m_error;
        return false;
    }
    // First pass: the lines and the encoding, a chunk at a time.
    QStringDecoder utf8(QStringDecoder::Utf8);
    bool first = true, pendingText = false;
    for (;;) {
        QByteArray chunk = m_file.read(kChunk);
        if (chunk.isEmpty())
            break;
        if (first && chunk.startsWith("\xEF\xBB\xBF"))
            chunk.remove(0, 3);
        first = false;
        if (m_utf8) {
            const QString decoded = utf8.decode(chunk); // converted here, only to find errors
            m_utf8 = !utf8.hasError();
        }
        const qsizetype ends = chunk.count('\n');
        m_lines += int(ends);
        pendingText = ends == 0 ? pendingText || !chunk.isEmpty() : !chunk.endsWith('\n');
    }
    if (m_file.error() != QFileDevice::NoError || !m_file.seek(0)) {
        fail(m_file.errorString());
        if (error)
            *error = m_error;
        return false;
    }
    if (pendingText)
        ++m_lines; // the last line has no line end
    return true;
}

bool DatFileLines::fill()
{
    const QByteArray chunk = m_file.read(kChunk);
    if (chunk.isEmpty()) {
        if (m_file.error() != QFileDevice::NoError)
            fail(m_file.errorString());
        return false;
    }
    m_buffer.remove(0, m_at);
    m_at = 0;
    m_buffer += chunk;
    if (m_first && m_buffer.startsWith("\xEF\xBB\xBF"))
        m_buffer.remove(0, 3);
    m_first = false;
    return true;
}

bool DatFileLines::next(QString* line)
{
    bool tooLong = false;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', m_at);
        if (end >= 0) {
            QByteArrayView bytes(m_buffer.constData() + m_at, end - m_at);
            if (bytes.endsWith('\r'))
                bytes.chop(1);
            m_at = end + 1;
            if (tooLong || bytes.size() > kMaxDatLineBytes)
                line->clear();
            else
                *line = m_utf8 ? QString::fromUtf8(bytes) : decodeWindows1252(bytes);
            return true;
        }
        if (m_buffer.size() - m_at > kMaxDatLineBytes) {
            // Far too long for a record: what is read of it goes at once.
            tooLong = true;
            m_buffer.clear();
            m_at = 0;
        }
        if (!fill()) {
            if (m_at >= m_buffer.size() && !tooLong)
                return false;
            const QByteArrayView rest(m_buffer.constData() + m_at, m_buffer.size() - m_at);
            if (tooLong || rest.size() > kMaxDatLineBytes)
                line->clear();
            else
                *line = m_utf8 ? QString::fromUtf8(rest) : decodeWindows1252(rest);
            m_buffer.clear();
            m_at = 0;
            return true;
        }
    }
}

} // namespace ludora
