// The screenshot of a table file as a QImage, for the windows. A file of its
// own: the commands that read table files (scan, info) never load Qt Gui for it.

#include "vptinfo/storagetools.h"

#include "core/rasterimage.h"

namespace ludora {

bool TableInfoFile::readScreenshot(QImage* image, QByteArray* format) const
{
    const auto bytes = streamBytes(QStringLiteral("Screenshot"));
    if (!bytes || bytes->isEmpty())
        return false;
    QByteArray found;
    QImage picture = readRasterImage(*bytes, &found);
    if (picture.isNull())
        return false;
    if (format)
        *format = found;
    if (image)
        *image = std::move(picture);
    return true;
}

QImage ReadScreenshot(const QString& file)
{
    QImage image;
    TableInfoFile(file).readScreenshot(&image);
    return image;
}

} // namespace ludora
