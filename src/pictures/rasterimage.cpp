#include "pictures/rasterimage.h"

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

} // namespace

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
