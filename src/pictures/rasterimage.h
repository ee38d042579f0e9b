#pragma once

#include "pictures/rasterformat.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ludora {

// Decoding with Qt Gui's readers (see pictures/rasterformat.h for the formats).

// The picture in bytes, or a null image; format gets the format decoded, error
// what went wrong.
QImage readRasterImage(const QByteArray& bytes, QByteArray* format = nullptr, QString* error = nullptr);

// The same for a picture file. Anything but a regular file (a folder, a FIFO, a
// device) is refused without reading it, and so is a file over 256 MB. EXIF
// orientation is applied.
QImage readRasterImageFile(const QString& path, QString* error = nullptr, QByteArray* format = nullptr);

} // namespace ludora
