// libFuzzer target: any bytes as a JPEG picture, decoded at every scale the
// program asks for (full size, 1/2, 1/4, 1/8), and through the raster-image
// reader the screenshots use. The seeds include JPEGs that claim huge sizes
// and progressive ones with thousands of scans: those must be refused.

#include "pictures/rasterimage.h"
#include "fuzz/fuzzsupport.h"
#include "pictures/cdibsection.h"
#include "pictures/ijl.h"

#include <QImage>
#include <cstdint>

using namespace ludora;
using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const int scale : {1, 2, 4, 8}) {
        cDIBSection dib;
        int messages = 0;
        const bool ok = IJL::ReadJPEGBuffer(dib, data, size, scale, [&](const PictureMessage&) { ++messages; });
        if (ok) {
            check(!dib.isEmpty() && dib.dib_width() > 0 && dib.dib_height() > 0, "a read picture has pixels");
            check(dib.dib_channels() == 3, "pictures decode to 24 bits");
            check(qint64(dib.BytesPerScanLine()) * dib.dib_height() <= qint64(dib.header().biSizeImage),
                  "the rows fit the memory");
            check(messages == 0, "a read picture reports nothing");
            check(jpegDecodeRefusal(data, qsizetype(size)).isEmpty(), "a refused JPEG is never decoded");
            // A picture that was read can be written again.
            QByteArray again;
            check(IJL::EncodeJPEG(dib, &again), "a read picture encodes");
        }
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QImage image = readRasterImage(bytes);
    check(image.isNull() || jpegDecodeRefusal(data, qsizetype(size)).isEmpty(), "a refused JPEG is no picture");
    return 0;
}
