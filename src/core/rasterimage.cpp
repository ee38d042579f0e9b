#include "core/rasterimage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ludora {

namespace {

constexpr qint64 kMaxPictureFileBytes = qint64(256) * 1024 * 1024;

bool startsWith(const QByteArray& bytes, const char* signature, int length, int at = 0)
{
    return bytes.size() >= at + length && std::memcmp(bytes.constData() + at, signature, size_t(length)) == 0;
}

bool isFrameHeader(uchar m)
{
    // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// The coefficient memory libjpeg keeps for a whole frame: 64 two-byte
// coefficients per 8 x 8 block of every component, the blocks padded to whole
// MCUs. Negative when the header is cut short.
qint64 frameCoefficientBytes(const uchar* s, qsizetype length)
{
    if (length < 6)
        return -1;
    const qint64 height = (s[1] << 8) | s[2];
    const qint64 width = (s[3] << 8) | s[4];
    const int components = s[5];
    if (length < 6 + 3 * components)
        return -1;
    int hmax = 1, vmax = 1;
    for (int c = 0; c < components; ++c) {
        hmax = std::max(hmax, s[6 + 3 * c + 1] >> 4);
        vmax = std::max(vmax, s[6 + 3 * c + 1] & 15);
    }
    qint64 bytes = 0;
    for (int c = 0; c < components; ++c) {
        const int h = std::max(1, s[6 + 3 * c + 1] >> 4);
        const int v = std::max(1, s[6 + 3 * c + 1] & 15);
        const qint64 columns = ((width * h + hmax - 1) / hmax + 7) / 8;
        const qint64 rows = ((height * v + vmax - 1) / vmax + 7) / 8;
        bytes += ((columns + h - 1) / h * h) * ((rows + v - 1) / v * v) * 128;
    }
    return bytes;
}

} // namespace

QByteArray rasterFormat(const QByteArray& head, const QByteArray& tail)
{
    if (startsWith(head, "\x89PNG\r\n\x1a\n", 8))
        return QByteArrayLiteral("png");
    if (startsWith(head, "\xFF\xD8\xFF", 3))
        return QByteArrayLiteral("jpeg");
    if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6))
        return QByteArrayLiteral("gif");
    if (startsWith(head, "BM", 2))
        return QByteArrayLiteral("bmp");
    if (startsWith(head, "RIFF", 4) && startsWith(head, "WEBP", 4, 8))
        return QByteArrayLiteral("webp");
    if (tail.endsWith(QByteArrayView("TRUEVISION-XFILE.\0", 18)))
        return QByteArrayLiteral("tga");
    return {};
}

QString jpegDecodeRefusal(const uchar* p, qsizetype n)
{
    if (!p || n < 2 || p[0] != 0xFF || p[1] != 0xD8)
        return {};   // not a JPEG: the decoder says so itself
    // The markers as libjpeg meets them: bytes before a marker are skipped, a
    // scan's entropy-coded data runs to the next marker that is neither a
    // stuffed zero nor a restart marker.
    int scans = 0;
    qsizetype i = 2;
    while (i < n) {
        if (p[i] != 0xFF) {
            ++i;
            continue;
        }
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            break;
        const uchar marker = p[i++];
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD9 || i + 2 > n)
            break;
        const qsizetype length = (p[i] << 8) | p[i + 1];
        if (length < 2)
            break;
        const qsizetype end = std::min(n, i + length);
        if (isFrameHeader(marker)) {
            const qint64 bytes = frameCoefficientBytes(p + i + 2, end - i - 2);
            if (bytes > kMaxJpegCoefficientBytes)
                return QStringLiteral("The picture is too large (%1 x %2 pixels)")
                    .arg((p[i + 5] << 8) | p[i + 6])
                    .arg((p[i + 3] << 8) | p[i + 4]);
        }
        i = end;
        if (marker == 0xDA) {
            if (++scans > kMaxJpegScans)
                return QStringLiteral("The picture has more than %1 scans").arg(kMaxJpegScans);
            // Straight from one 0xFF byte to the next: most of a file is scan data.
            while (i + 1 < n) {
                const void* ff = std::memchr(p + i, 0xFF, size_t(n - 1 - i));
                if (!ff) {
                    i = n - 1;
                    break;
                }
                i = static_cast<const uchar*>(ff) - p;
                const uchar next = p[i + 1];
                if (next != 0x00 && (next < 0xD0 || next > 0xD7))
                    break;
                ++i;
            }
        }
    }
    return {};
}

QImage readRasterImage(const QByteArray& bytes, QByteArray* format, QString* error)
{
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        if (format)
            format->clear();
        return QImage();
    };
    const QByteArray found = rasterFormat(bytes.left(16), bytes.right(18));
    if (found.isEmpty())
        return failed(QStringLiteral("not a picture in a format Ludora reads (BMP, JPEG, PNG, GIF, TGA or WebP)"));
    if (found == "jpeg") {
        const QString refusal = jpegDecodeRefusal(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
        if (!refusal.isEmpty())
            return failed(refusal);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, found);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return failed(reader.errorString());
    if (format)
        *format = found;
    return image;
}

QImage readRasterImageFile(const QString& path, QString* error, QByteArray* format)
{
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    // Opened without waiting (a FIFO would wait for a writer), then looked at.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(QStringLiteral("not a regular file"));
    }
    if (st.st_size > kMaxPictureFileBytes) {
        ::close(fd);
        return failed(QStringLiteral("the file is larger than 256 MB"));
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(file.errorString());
    }
    return readRasterImage(file.read(kMaxPictureFileBytes), format, error);
}

} // namespace ludora
