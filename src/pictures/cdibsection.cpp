#include "pictures/cdibsection.h"

#include <climits>
#include <cstring>
#include <new>

namespace ludora {

namespace {

// Row length for a width and bit depth, in 64 bits so huge sizes cannot wrap.
qint64 rowBytes(qint64 width, int bitCount)
{
    return (qint64(bitCount / 8) * width + 3) & ~qint64(3);
}

} // namespace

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

bool cDIBSection::CreateDIB(int lWidth, int lHeight, int lChannels, std::unique_ptr<std::uint8_t[]>* section)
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
    section->reset(new (std::nothrow) std::uint8_t[size_t(size)]());
    return *section != nullptr;
}

bool cDIBSection::Create(int lWidth, int lHeight, int lChannels)
{
    CleanUp();
    std::unique_ptr<std::uint8_t[]> section;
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

void cDIBSection::CleanUp()
{
    m_bits.reset();
    m_header = BitmapInfo{};
}

} // namespace ludora
