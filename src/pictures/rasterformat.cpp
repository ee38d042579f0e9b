#include "pictures/rasterformat.h"

#include <algorithm>
#include <cstring>

namespace ludora {

namespace {

bool startsWith(const QByteArray& bytes, const char* signature, int length, int at = 0)
{
    return bytes.size() >= at + length && std::memcmp(bytes.constData() + at, signature, size_t(length)) == 0;
}

bool isFrameHeader(uchar m)
{
    // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// The coefficient memory libjpeg keeps for a whole frame: 64 two-byte
// coefficients per 8 x 8 block of every component, the blocks padded to whole
// MCUs. Negative when the header is cut short.
qint64 frameCoefficientBytes(const uchar* s, qsizetype length)
{
    if (length < 6)
        return -1;
    const qint64 height = (s[1] << 8) | s[2];
    const qint64 width = (s[3] << 8) | s[4];
    const int components = s[5];
    if (length < 6 + 3 * components)
        return -1;
    int hmax = 1, vmax = 1;
    for (int c = 0; c < components; ++c) {
        hmax = std::max(hmax, s[6 + 3 * c + 1] >> 4);
        vmax = std::max(vmax, s[6 + 3 * c + 1] & 15);
    }
    qint64 bytes = 0;
    for (int c = 0; c < components; ++c) {
        const int h = std::max(1, s[6 + 3 * c + 1] >> 4);
        const int v = std::max(1, s[6 + 3 * c + 1] & 15);
        const qint64 columns = ((width * h + hmax - 1) / hmax + 7) / 8;
        const qint64 rows = ((height * v + vmax - 1) / vmax + 7) / 8;
        bytes += ((columns + h - 1) / h * h) * ((rows + v - 1) / v * v) * 128;
    }
    return bytes;
}

} // namespace

QByteArray rasterFormat(const QByteArray& head, const QByteArray& tail)
{
    if (startsWith(head, "\x89PNG\r\n\x1a\n", 8))
        return QByteArrayLiteral("png");
    if (startsWith(head, "\xFF\xD8\xFF", 3))
        return QByteArrayLiteral("jpeg");
    if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6))
        return QByteArrayLiteral("gif");
    if (startsWith(head, "BM", 2))
        return QByteArrayLiteral("bmp");
    if (startsWith(head, "RIFF", 4) && startsWith(head, "WEBP", 4, 8))
        return QByteArrayLiteral("webp");
    if (tail.endsWith(QByteArrayView("TRUEVISION-XFILE.\0", 18)))
        return QByteArrayLiteral("tga");
    return {};
}

QString jpegDecodeRefusal(const uchar* p, qsizetype n)
{
    if (!p || n < 2 || p[0] != 0xFF || p[1] != 0xD8)
        return {}; // not a JPEG: the decoder says so itself
    // The markers as libjpeg meets them: bytes before a marker are skipped, a
    // scan's entropy-coded data runs to the next marker that is neither a
    // stuffed zero nor a restart marker.
    int scans = 0;
    qsizetype i = 2;
    while (i < n) {
        if (p[i] != 0xFF) {
            ++i;
            continue;
        }
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            break;
        const uchar marker = p[i++];
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD9 || i + 2 > n)
            break;
        const qsizetype length = (p[i] << 8) | p[i + 1];
        if (length < 2)
            break;
        const qsizetype end = std::min(n, i + length);
        if (isFrameHeader(marker)) {
            const qint64 bytes = frameCoefficientBytes(p + i + 2, end - i - 2);
            if (bytes > kMaxJpegCoefficientBytes)
                return QStringLiteral("The picture is too large (%1 x %2 pixels)")
                    .arg((p[i + 5] << 8) | p[i + 6])
                    .arg((p[i + 3] << 8) | p[i + 4]);
        }
        i = end;
        if (marker == 0xDA) {
            if (++scans > kMaxJpegScans)
                return QStringLiteral("The picture has more than %1 scans").arg(kMaxJpegScans);
            // Straight from one 0xFF byte to the next: most of a file is scan data.
            while (i + 1 < n) {
                const void* ff = std::memchr(p + i, 0xFF, size_t(n - 1 - i));
                if (!ff) {
                    i = n - 1;
                    break;
                }
                i = static_cast<const uchar*>(ff) - p;
                const uchar next = p[i + 1];
                if (next != 0x00 && (next < 0xD0 || next > 0xD7))
                    break;
                ++i;
            }
        }
    }
    return {};
}

} // namespace ludora
