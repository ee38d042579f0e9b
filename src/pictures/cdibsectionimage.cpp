// cDIBSection's work with Qt Gui: conversions to and from QImage, loading a BMP
// file and painting. A file of its own, so that the commands that only decode
// JPEG into a section (jpeg-info) never load Qt Gui.

#include "pictures/cdibsection.h"

#include "core/appcontext.h"
#include "pictures/rasterimage.h"

#include <cstring>

namespace ludora {

bool cDIBSection::fromQImage(const QImage& image)
{
    if (image.isNull())
        return false;
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull() || !Create(bgr.width(), bgr.height(), 3))
        return false;
    const int stride = BytesPerScanLine();
    const size_t dataBytes = size_t(bgr.width()) * 3;
    const int h = bgr.height();
    for (int y = 0; y < h; ++y)
        std::memcpy(m_bits.get() + qint64(h - 1 - y) * stride, bgr.constScanLine(y), dataBytes);
    return true;
}

bool cDIBSection::Load(const QString& Filename, const PictureMessageSink& messages)
{
    CleanUp();
    QByteArray format;
    const QImage read = readRasterImageFile(Filename, nullptr, &format); // never waits on a FIFO
    const QImage image = format == "bmp" ? read : QImage();
    if (image.isNull()) {
        if (messages)
            messages({QStringLiteral("Can't load BMP image"), applicationTitle(), false});
        return false;
    }
    // Out of memory: false without a message, like a failed section.
    if (!fromQImage(image)) {
        CleanUp();
        return false;
    }
    return true;
}

QImage cDIBSection::wrappedRows() const
{
    if (!m_bits)
        return {};
    const QImage::Format format = m_header.biBitCount == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
    return QImage(m_bits.get(), m_header.biWidth, m_header.biHeight, BytesPerScanLine(), format);
}

QImage cDIBSection::toQImage() const
{
    return wrappedRows().mirrored(false, true);
}

void cDIBSection::PaintPicture(QPainter& painter, int lDestLeft, int lDestTop, int lDestWidth, int lDestHeight,
                               int lSrcLeft, int lSrcTop, QPainter::CompositionMode eRop) const
{
    if (!m_bits)
        return;
    const int width = lDestWidth < 0 ? dib_width() : lDestWidth;
    const int height = lDestHeight < 0 ? dib_height() : lDestHeight;
    // Clip the source rectangle to the picture.
    const QRect source = QRect(lSrcLeft, lSrcTop, width, height).intersected(QRect(0, 0, dib_width(), dib_height()));
    if (source.isEmpty())
        return;
    const int dx = lDestLeft + (source.left() - lSrcLeft);
    const int dy = lDestTop + (source.top() - lSrcTop);
    // The memory rows are bottom-up: draw them through a vertical flip, with no copy.
    const QRect memoryRows(source.left(), dib_height() - source.top() - source.height(), source.width(),
                           source.height());
    painter.save();
    painter.setCompositionMode(eRop);
    painter.translate(dx, dy + source.height());
    painter.scale(1, -1);
    painter.drawImage(QPoint(0, 0), wrappedRows(), memoryRows);
    painter.restore();
}

} // namespace ludora
