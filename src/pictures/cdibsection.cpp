#include "pictures/cdibsection.h"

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

cDIBSection::cDIBSection(cDIBSection&& other) noexcept : m_bits(std::move(other.m_bits)), m_header(other.m_header)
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

void cDIBSection::CleanUp()
{
    m_bits.reset();
    m_header = BitmapInfo{};
}

} // namespace ludora
