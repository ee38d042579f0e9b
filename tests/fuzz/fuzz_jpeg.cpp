// libFuzzer target: any bytes as a JPEG picture, decoded at every scale the
// program asks for (full size, 1/2, 1/4, 1/8).

#include "fuzz/fuzzsupport.h"
#include "pictures/cdibsection.h"
#include "pictures/ijl.h"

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
            // A picture that was read can be written again.
            QByteArray again;
            check(IJL::EncodeJPEG(dib, &again), "a read picture encodes");
        }
    }
    return 0;
}
