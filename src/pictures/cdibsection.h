#pragma once

#include "pictures/picturemessage.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ludora {

// Gives back a picture's pixel memory: from calloc, or for a large picture
// mapped from the kernel (mappedLength bytes).
struct ReleasePixels {
    std::size_t mappedLength = 0;
    void operator()(std::uint8_t* p) const;
};

// One picture in memory, laid out as a device-independent bitmap: 3 bytes per
// pixel (blue, green, red) or 4, rows stored bottom-up, each row padded to a
// multiple of 4 bytes. The JPEG codec reads and writes this memory directly.
class cDIBSection {
public:
    // The bitmap information block, field for field as the bitmap file format has it.
    struct BitmapInfo {
        std::uint32_t biSize = 40;
        std::int32_t biWidth = 0;
        std::int32_t biHeight = 0; // positive: rows are stored bottom-up
        std::uint16_t biPlanes = 0;
        std::uint16_t biBitCount = 0; // 24 or 32
        std::uint32_t biCompression = 0;
        std::uint32_t biSizeImage = 0;
        std::int32_t biXPelsPerMeter = 0;
        std::int32_t biYPelsPerMeter = 0;
        std::uint32_t biClrUsed = 0;
        std::uint32_t biClrImportant = 0;
        std::array<std::uint8_t, 4> bmiColors{}; // one palette entry, unused
    };

    cDIBSection() = default;
    ~cDIBSection() { CleanUp(); }
    cDIBSection(const cDIBSection&) = delete;
    cDIBSection& operator=(const cDIBSection&) = delete;
    cDIBSection(cDIBSection&& other) noexcept;
    cDIBSection& operator=(cDIBSection&& other) noexcept;

    using Pixels = std::unique_ptr<std::uint8_t[], ReleasePixels>;

    // Fills the header and allocates the pixel memory (zeroed) into *section;
    // false when the size is not positive or the memory cannot be had.
    bool CreateDIB(int lWidth, int lHeight, int lChannels, Pixels* section);
    // An empty (black) picture of that size: 3 channels give 24 bits, anything else 32.
    bool Create(int lWidth, int lHeight, int lChannels = 3);
    // Reads a BMP file of any depth the reader takes into a 24-bit picture;
    // palette pictures are expanded. "Can't load BMP image" goes to messages.
    bool Load(const QString& Filename, const PictureMessageSink& messages = {});

    int BytesPerScanLine() const;
    int dib_width() const { return m_header.biWidth; }
    int dib_height() const { return m_header.biHeight; }
    int dib_channels() const { return m_header.biBitCount / 8; }

    // Copies the picture rectangle starting at (lSrcLeft, lSrcTop) to
    // (lDestLeft, lDestTop), unstretched; a negative width or height stands for
    // the whole picture.
    void PaintPicture(QPainter& painter, int lDestLeft = 0, int lDestTop = 0, int lDestWidth = -1, int lDestHeight = -1,
                      int lSrcLeft = 0, int lSrcTop = 0,
                      QPainter::CompositionMode eRop = QPainter::CompositionMode_Source) const;

    // The pixel memory: 0 when the picture is empty.
    std::uintptr_t hDib() const { return reinterpret_cast<std::uintptr_t>(m_bits.get()); }
    std::uint8_t* DIBSectionBitsPtr() { return m_bits.get(); }
    const std::uint8_t* DIBSectionBitsPtr() const { return m_bits.get(); }
    const BitmapInfo& header() const { return m_header; }
    bool isEmpty() const { return !m_bits; }

    // The picture top row first, as a QImage of its own (a copy).
    QImage toQImage() const;
    // Fills the picture from a QImage (converted to 24-bit).
    bool fromQImage(const QImage& image);

    // Releases the memory and empties the header (all zero but its size, 40).
    void CleanUp();

private:
    // The memory rows as a QImage without copying: upside down.
    QImage wrappedRows() const;

    Pixels m_bits;
    BitmapInfo m_header;
};

} // namespace ludora
