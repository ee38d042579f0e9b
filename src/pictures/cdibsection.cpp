#include "pictures/cdibsection.h"

#include "core/appcontext.h"
#include "core/rasterimage.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace ludora {

namespace {

// Row length for a width and bit depth, in 64 bits so huge sizes cannot wrap.
qint64 rowBytes(qint64 width, int bitCount)
{
    return (qint64(bitCount / 8) * width + 3) & ~qint64(3);
}

// Huge pages (2 MiB on x86-64 and arm64), where the system offers them.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Zeroed pixel memory. A picture of a megabyte or more (a screen capture) is
// mapped on huge-page boundaries and asks for huge pages: the decoder then
// meets three page faults for a 1920 x 1080 picture instead of 1,500, which
// cost as much as a fifth of the decoding. The kernel's pages are zero, so
// nothing clears them a second time.
cDIBSection::Pixels allocatePixels(std::size_t size)
{
    if (size < kHugePage / 2)
        return cDIBSection::Pixels(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    const std::size_t length = (size + kHugePage - 1) & ~(kHugePage - 1);
    void* map = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        return {};
    // Keep the aligned part of the larger mapping, give back the rest.
    const auto base = reinterpret_cast<std::uintptr_t>(map);
    const std::uintptr_t start = (base + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    if (start > base)
        ::munmap(map, start - base);
    if (const std::size_t tail = base + length + kHugePage - (start + length))
        ::munmap(reinterpret_cast<void*>(start + length), tail);
    auto* pixels = reinterpret_cast<std::uint8_t*>(start);
    ::madvise(pixels, length, MADV_HUGEPAGE);
    return cDIBSection::Pixels(pixels, ReleasePixels{length});
}

} // namespace

void ReleasePixels::operator()(std::uint8_t* p) const
{
    if (mappedLength)
        ::munmap(p, mappedLength);
    else
        std::free(p);
}

cDIBSection::cDIBSection(cDIBSection&& other) noexcept
    : m_bits(std::move(other.m_bits)), m_header(other.m_header)
{
    other.m_header = BitmapInfo{};
}

cDIBSection& cDIBSection::operator=(cDIBSection&& other) noexcept
{
    if (this != &other) {
        m_bits = std::move(other.m_bits);
        m_header = other.m_header;
        other.m_header = BitmapInfo{};
    }
    return *this;
}

bool cDIBSection::CreateDIB(int lWidth, int lHeight, int lChannels, Pixels* section)
{
    m_header = BitmapInfo{};
    m_header.biWidth = lWidth;
    m_header.biHeight = lHeight;
    m_header.biPlanes = 1;
    m_header.biBitCount = lChannels == 3 ? 24 : 32;
    m_header.biCompression = 0;
    if (lWidth <= 0 || lHeight <= 0)
        return false;
    const qint64 size = rowBytes(lWidth, m_header.biBitCount) * lHeight;
    // The codec addresses rows with an int pitch and the header holds 32 bits.
    if (size > INT_MAX)
        return false;
    m_header.biSizeImage = std::uint32_t(size);
    *section = allocatePixels(size_t(size));
    return *section != nullptr;
}

bool cDIBSection::Create(int lWidth, int lHeight, int lChannels)
{
    CleanUp();
    Pixels section;
    if (!CreateDIB(lWidth, lHeight, lChannels, &section)) {
        CleanUp();
        return false;
    }
    m_bits = std::move(section);
    return true;
}

int cDIBSection::BytesPerScanLine() const
{
    return int(rowBytes(m_header.biWidth, m_header.biBitCount));
}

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
    const QImage read = readRasterImageFile(Filename, nullptr, &format);   // never waits on a FIFO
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

void cDIBSection::CleanUp()
{
    m_bits.reset();
    m_header = BitmapInfo{};
}

} // namespace ludora
