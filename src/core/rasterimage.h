#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ludora {

// Pictures from table files and from the picture files a row names are decoded
// here and nowhere else. Only the raster formats a table's pictures come in are
// decoded (BMP, JPEG, PNG, GIF, TGA, WebP), each recognised by its own
// signature and handed to its own reader: Qt would otherwise guess, and its SVG
// reader follows links to other files (a FIFO among them, which never answers).

// The format the bytes begin with ("bmp", "jpeg", "png", "gif", "webp"), or "tga"
// for a TGA 2.0 file (its signature is the footer); empty for anything else.
// tail is the file's last 18 bytes when head is only its beginning.
QByteArray rasterFormat(const QByteArray& head, const QByteArray& tail);

// Why a JPEG must not be decoded, or empty text when it may be. libjpeg keeps
// the coefficients of the whole picture for a progressive or multi-scan file,
// and decodes every block of a picture it is asked to shrink, so the full size
// is bounded (whatever the size it is read at), and so is the number of scans:
// a few hundred bytes can claim 49,168 x 55,551 pixels, a few hundred KB can
// hold 20,000 scans that each revisit the whole picture.
QString jpegDecodeRefusal(const uchar* data, qsizetype size);
constexpr qint64 kMaxJpegCoefficientBytes = qint64(192) * 1024 * 1024;
constexpr int kMaxJpegScans = 100;

// The picture in bytes, or a null image; format gets the format decoded, error
// what went wrong.
QImage readRasterImage(const QByteArray& bytes, QByteArray* format = nullptr, QString* error = nullptr);

// The same for a picture file. Anything but a regular file (a folder, a FIFO, a
// device) is refused without reading it, and so is a file over 256 MB. EXIF
// orientation is applied.
QImage readRasterImageFile(const QString& path, QString* error = nullptr, QByteArray* format = nullptr);

} // namespace ludora
