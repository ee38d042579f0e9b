#include "maintenance/scannedtablefile.h"

#include "catalogue/catalogdates.h"

#include <QDateTime>
#include <QFile>

#include <libdeflate.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ludora {

namespace {

const QString kNotFound = QStringLiteral("File not found");

// Reads exactly size bytes from the start; false on an error or a short file.
bool readWhole(int fd, char* to, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, to + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void putDigits(char16_t* to, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        to[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

// What a file's stat says, for a file the scan could not open: passed over
// when it is gone, else added with the read-failure checksum.
ScannedTableFile fromPathStat(const QString& path, const QByteArray& native)
{
    ScannedTableFile out;
    struct stat st { };
    if (::stat(native.constData(), &st) != 0) {
        // Not even its folder entry can be read: a file whose date cannot be
        // read, passed over as before.
        out.why = (errno == ENOENT || errno == ENOTDIR) ? kNotFound : QStringLiteral("File not found: %1").arg(path);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.why = kNotFound;
        return out;
    }
    out.present = true;
    out.fileDate = catalogueDateOfFileTime(qint64(st.st_mtim.tv_sec));
    out.crc = {st.st_size == 0 ? CrcFileResult::Kind::NoValue : CrcFileResult::Kind::ReadFailure, 0};
    return out;
}

} // namespace

QString catalogueDateOfFileTime(qint64 secondsSinceEpoch)
{
    // localtime_r reads the zone once per process (tzset); QDateTime asks the
    // system again for every conversion, a stat() of /etc/localtime each time.
    static std::once_flag zoneRead;
    std::call_once(zoneRead, [] { ::tzset(); });
    const time_t t = time_t(secondsSinceEpoch);
    struct tm local { };
    if (qint64(t) == secondsSinceEpoch && ::localtime_r(&t, &local)) {
        const int year = local.tm_year + 1900;
        if (year >= 1 && year <= 9999) {
            // yyyy-MM-dd HH:mm:ss
            QString text(19, Qt::Uninitialized);
            char16_t* p = reinterpret_cast<char16_t*>(text.data());
            putDigits(p, year, 4);
            p[4] = u'-';
            putDigits(p + 5, local.tm_mon + 1, 2);
            p[7] = u'-';
            putDigits(p + 8, local.tm_mday, 2);
            p[10] = u' ';
            putDigits(p + 11, local.tm_hour, 2);
            p[13] = u':';
            putDigits(p + 14, local.tm_min, 2);
            p[16] = u':';
            putDigits(p + 17, local.tm_sec, 2);
            return text;
        }
    }
    return toCatalogueDate(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch));
}

ScannedTableFile readScannedTableFile(const QString& path, clsCRC& largeFiles,
                                      const std::function<void()>& beforeLargeFile)
{
    ScannedTableFile out;
    if (path.isEmpty()) {
        out.why = kNotFound;
        return out;
    }
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO put in the file's place would otherwise hold the open
    // until a writer comes; the fstat below turns it away. Reads of a regular
    // file do not heed the flag, so it stays set.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            out.why = kNotFound;
            return out;
        }
        return fromPathStat(path, native); // there but not readable
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        out.why = kNotFound;
        return out;
    }
    out.present = true;
    out.fileDate = catalogueDateOfFileTime(qint64(st.st_mtim.tv_sec));
    const qint64 size = qint64(st.st_size);
    if (size == 0) {
        ::close(fd);
        out.crc = {CrcFileResult::Kind::NoValue, 0};
        return out;
    }
    if (size >= kWholeReadLimit) {
        ::close(fd);
        if (beforeLargeFile)
            beforeLargeFile();
        out.crc = largeFiles.CalculateFile(path);
        if (out.crc.kind == CrcFileResult::Kind::NotFound) {
            out.present = false;
            out.why = kNotFound;
        }
        return out;
    }
    out.bytes.resize(size);
    const bool read = readWhole(fd, out.bytes.data(), size);
    ::close(fd);
    if (!read) {
        out.bytes.clear();
        out.crc = {CrcFileResult::Kind::ReadFailure, 0};
        return out;
    }
    const quint32 crc = quint32(libdeflate_crc32(0, out.bytes.constData(), size_t(size)));
    out.crc = CrcFileResult::ofValue(qint32(crc));
    return out;
}

} // namespace ludora
