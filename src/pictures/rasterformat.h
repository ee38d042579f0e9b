#pragma once

#include <QByteArray>
#include <QString>

namespace ludora {

// What kind of picture bytes hold, and whether a JPEG may be decoded: plain byte
// work, without Qt Gui. Pictures from table files and from the picture files a
// row names are decoded by pictures/rasterimage.h and nowhere else. Only the raster
// formats a table's pictures come in are decoded (BMP, JPEG, PNG, GIF, TGA,
// WebP), each recognised by its own signature and handed to its own reader: Qt
// would otherwise guess, and its SVG reader follows links to other files (a FIFO
// among them, which never answers).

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

} // namespace ludora
