#include "pictures/ijl.h"

#include "catalogue/dberror.h"
#include "catalogue/filesystem.h"
#include "pictures/rasterformat.h"
#include "pictures/cdibsection.h"
#include "pictures/helpers.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

namespace ludora::IJL {

namespace {

constexpr int kQuality = 75;

// Frees a TurboJPEG instance whichever way a function leaves.
struct Handle {
    tjhandle h;
    explicit Handle(tjhandle handle) : h(handle) { }
    ~Handle()
    {
        if (h)
            tjDestroy(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

QString codecText(tjhandle h)
{
    return Helpers::CStringToText(tjGetErrorStr2(h));
}

// The largest memory a JPEG decode may ask for, the picture and libjpeg's
// coefficients together: the limit Qt's own image readers keep to. A few bytes of file can claim 65,535 x 65,535 pixels; without
// a limit such a file takes gigabytes and seconds before the codec finds the
// data missing.
constexpr qint64 kMaxPictureBytes = qint64(256) * 1024 * 1024;
// A JPEG file larger than this is not a picture of a table.
constexpr qint64 kMaxJpegFileBytes = qint64(256) * 1024 * 1024;

// The codec's description of its last failure, or what it was asked when it
// gives none (libjpeg-turbo leaves the text empty for some truncated files).
QString failureText(tjhandle h, const QString& fallback)
{
    const QString text = codecText(h).trimmed();
    return text.isEmpty() || text == QLatin1String("No error") ? fallback : text;
}

// The coefficient memory libjpeg keeps beside the picture: for a progressive
// file, or one whose first scan holds fewer components than the frame (so later
// scans revisit it), 64 two-byte coefficients per 8 x 8 block of every
// component for the whole frame, the blocks padded to whole MCUs; 0 for a
// single-scan file, which is decoded a row of blocks at a time.
qint64 wholeFrameCoefficientBytes(const std::uint8_t* p, std::size_t n)
{
    std::size_t i = 2;
    bool progressive = false;
    int components = 0;
    std::uint8_t sampling[4] = {0x11, 0x11, 0x11, 0x11};
    qint64 width = 0, height = 0;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) {
            ++i;
            continue;
        }
        const std::uint8_t marker = p[i + 1];
        if (marker == 0xFF || marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += marker == 0xFF ? 1 : 2;
            continue;
        }
        if (marker == 0xD9)
            break;
        const std::size_t length = std::size_t(p[i + 2] << 8 | p[i + 3]);
        const std::uint8_t* segment = p + i + 4;
        const std::size_t have = std::min(n - (i + 4), length >= 2 ? length - 2 : 0);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && have >= 6) {
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            height = segment[1] << 8 | segment[2];
            width = segment[3] << 8 | segment[4];
            components = segment[5];
            for (int c = 0; c < std::min(components, 4) && std::size_t(6 + 3 * c + 1) < have; ++c)
                sampling[c] = segment[6 + 3 * c + 1];
        }
        if (marker == 0xDA) {
            const int inScan = have >= 1 ? segment[0] : 0;
            if (!progressive && inScan >= components)
                return 0;
            break;
        }
        i += 2 + length;
    }
    if (components < 1)
        return 0;
    int hmax = 1, vmax = 1;
    for (int c = 0; c < std::min(components, 4); ++c) {
        hmax = std::max(hmax, sampling[c] >> 4);
        vmax = std::max(vmax, sampling[c] & 15);
    }
    qint64 bytes = 0;
    for (int c = 0; c < components; ++c) {
        const std::uint8_t f = sampling[std::min(c, 3)];
        const qint64 h = std::max(1, f >> 4), v = std::max(1, f & 15);
        const qint64 columns = ((width * h + hmax - 1) / hmax + 7) / 8;
        const qint64 rows = ((height * v + vmax - 1) / vmax + 7) / 8;
        bytes += ((columns + h - 1) / h * h) * ((rows + v - 1) / v * v) * 128;
    }
    return bytes;
}

int knownScale(int scale)
{
    return scale == 2 || scale == 4 || scale == 8 ? scale : 1;
}

} // namespace

QString codecTitle()
{
    return QStringLiteral("libjpeg-turbo");
}

int scaledSize(int dimension, int scale)
{
    const tjscalingfactor factor{1, knownScale(scale)};
    return TJSCALED(dimension, factor);
}

void ReportCodecError(const QString& context, int code, const QString& codecText, const PictureMessageSink& messages)
{
    if (!messages)
        return;
    messages({QStringLiteral("IJL ERROR: [") + QString::number(code) + QStringLiteral("]") + QStringLiteral(" - ")
                  + codecText + QStringLiteral(" - ") + context,
              codecTitle(), true});
}

bool ReadJPEGFile(cDIBSection& dib, const QString& path, int scale, const PictureMessageSink& messages)
{
    const auto fail = [&](const QString& why) {
        if (messages)
            messages({QStringLiteral("Can't open JPEG file ") + path + QLatin1Char('\r') + why, codecTitle(), true});
        return false;
    };
    // Opened without waiting (a FIFO would wait for a writer), then looked at:
    // only a regular file is read, and only up to a size a picture has.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? QStringLiteral("Is a folder") : QStringLiteral("Not a regular file"));
    }
    if (st.st_size > kMaxJpegFileBytes) {
        ::close(fd);
        return fail(QStringLiteral("The file is larger than 256 MB"));
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // One block of the file's length, filled by read() in one go (a read may
    // come back short), and nothing more allocated.
    const std::size_t length = std::size_t(st.st_size);
    std::unique_ptr<std::uint8_t[]> bytes(length ? new (std::nothrow) std::uint8_t[length] : nullptr);
    std::size_t got = 0;
    while (bytes && got < length) {
        const ssize_t n = ::read(fd, bytes.get() + got, length - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return fail(QString::fromLocal8Bit(std::strerror(error)));
        }
        if (n == 0)
            break; // shorter than it was a moment ago
        got += std::size_t(n);
    }
    ::close(fd);
    if (length && !bytes)
        return fail(QStringLiteral("Not enough memory to read the file"));
    if (got == 0) {
        if (messages)
            messages({QStringLiteral("The JPEG file is empty: ") + path, codecTitle(), true});
        return false;
    }
    return ReadJPEGBuffer(dib, bytes.get(), got, scale, messages);
}

bool ReadJPEGBuffer(cDIBSection& dib, const std::uint8_t* data, std::size_t size, int scale,
                    const PictureMessageSink& messages)
{
    Handle h(tjInitDecompress());
    if (!h.h) {
        ReportCodecError(QStringLiteral("Failed to initialise the IJL library: "), -1, codecText(nullptr), messages);
        return false;
    }
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (!data || size == 0
        || tjDecompressHeader3(h.h, data, static_cast<unsigned long>(size), &width, &height, &subsamp, &colorspace)
            != 0) {
        ReportCodecError(QStringLiteral("FAILED TO READ IMAGE PARAMS - "), -1,
                         failureText(h.h, QStringLiteral("No JPEG header")), messages);
        return false;
    }
    // The full size and the number of scans decide the codec's memory and time,
    // whatever size the picture is read at.
    const QString refusal = jpegDecodeRefusal(data, qsizetype(size));
    if (!refusal.isEmpty()) {
        ReportCodecError(QStringLiteral("FAILED TO READ IMAGE PARAMS - "), -1, refusal, messages);
        return false;
    }

    const int outWidth = scaledSize(width, scale);
    const int outHeight = scaledSize(height, scale);
    // The picture and the coefficients kept for it live at the same time: their
    // sum is what the decode needs, and what is bounded (a grey progressive
    // 9,400 x 9,400 file passed both bounds one at a time and took 434 MB).
    const qint64 needed = qint64(outWidth) * 3 * outHeight + wholeFrameCoefficientBytes(data, size);
    if (needed > kMaxPictureBytes) {
        ReportCodecError(QStringLiteral("FAILED TO READ IMAGE PARAMS - "), -1,
                         QStringLiteral("The picture is too large (%1 x %2 pixels)").arg(width).arg(height), messages);
        return false;
    }
    if (width < 1 || height < 1) {
        // Only markers, no frame: libjpeg-turbo answers the header without a size.
        ReportCodecError(QStringLiteral("FAILED TO READ IMAGE PARAMS - "), -1,
                         QStringLiteral("The file holds no picture (no frame header)"), messages);
        return false;
    }
    if (!dib.Create(outWidth, outHeight, 3)) {
        ReportCodecError(QStringLiteral("FAILED TO READ IMAGE PARAMS - "), -1,
                         QStringLiteral("No picture memory for %1 x %2 pixels").arg(width).arg(height), messages);
        return false;
    }

    // Grey, colour and four-channel files all decode to BGR; the codec refuses
    // what it cannot convert, and that is reported as an image-data failure.
    if (tjDecompress2(h.h, data, static_cast<unsigned long>(size), dib.DIBSectionBitsPtr(), outWidth,
                      dib.BytesPerScanLine(), outHeight, TJPF_BGR, TJFLAG_BOTTOMUP)
        != 0) {
        ReportCodecError(QStringLiteral("FAILED TO READ IMAGE DATA - "), -1,
                         failureText(h.h, QStringLiteral("The picture data cannot be decoded")), messages);
        return false;
    }
    return true;
}

bool EncodeJPEG(const cDIBSection& dib, QByteArray* jpeg, const PictureMessageSink& messages)
{
    Handle h(tjInitCompress());
    if (!h.h) {
        ReportCodecError(QStringLiteral("Failed to initialise the IJL library"), -1, codecText(nullptr), messages);
        return false;
    }
    const int width = dib.dib_width();
    const int height = dib.dib_height();
    const int pixelFormat = dib.dib_channels() == 4 ? TJPF_BGRX : TJPF_BGR;
    // The codec's own bound, so even a 1 x 1 picture has room for its headers.
    const unsigned long bound = dib.isEmpty() ? 0 : tjBufSize(width, height, TJSAMP_420);
    if (dib.isEmpty() || bound == static_cast<unsigned long>(-1)) {
        ReportCodecError(QStringLiteral("Failed to save to JPG"), -1, QStringLiteral("There is no picture to save"),
                         messages);
        return false;
    }
    jpeg->resize(qsizetype(bound));
    auto* out = reinterpret_cast<unsigned char*>(jpeg->data());
    unsigned long length = bound;
    if (tjCompress2(h.h, dib.DIBSectionBitsPtr(), width, dib.BytesPerScanLine(), height, pixelFormat, &out, &length,
                    TJSAMP_420, kQuality, TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC)
        != 0) {
        ReportCodecError(QStringLiteral("Failed to save to JPG"), -1, codecText(h.h), messages);
        jpeg->clear();
        return false;
    }
    jpeg->resize(qsizetype(length));
    return true;
}

bool WriteJPEGFile(const cDIBSection& dib, const QString& path, const PictureMessageSink& messages)
{
    QByteArray jpeg;
    if (!EncodeJPEG(dib, &jpeg, messages))
        return false;
    DbError error;
    if (!FileSystem::WriteFileAtomically(path, jpeg, &error)) {
        if (messages)
            messages({QStringLiteral("Can't write the JPEG file ") + path + QLatin1Char('\r') + error.description,
                      codecTitle(), true});
        return false;
    }
    return true;
}

} // namespace ludora::IJL
