// libFuzzer target: any bytes as a BMP file through cDIBSection::Load. The
// bytes stay in memory (an anonymous file), so the fuzzer never touches the disk.

#include "fuzz/fuzzsupport.h"
#include "pictures/cdibsection.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

using namespace ludora;
using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = memfd_create("bmp", 0);
    check(fd >= 0, "anonymous file made");
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. An input
    // of size 0 skips it and leaves an empty file.
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        check(n > 0, "anonymous file written");
        done += size_t(n);
    }
    // Load wants a path. Opening this one gives a new file position at 0, although the writes left
    // fd at the end.
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    {
        cDIBSection dib;
        int messages = 0;
        const bool ok = dib.Load(path, [&](const PictureMessage&) { ++messages; });
        if (ok) {
            check(!dib.isEmpty() && dib.dib_width() > 0 && dib.dib_height() > 0, "a loaded picture has pixels");
            check(dib.dib_channels() == 3, "BMP pictures load as 24 bits");
            check(messages == 0, "a loaded picture reports nothing");
            const QImage back = dib.toQImage();
            check(back.width() == dib.dib_width() && back.height() == dib.dib_height(), "the picture converts");
        } else {
            check(dib.isEmpty(), "a failed load leaves no picture");
        }
    }
    // Closing frees the anonymous file's memory; without it, each input would use up one more
    // descriptor until memfd_create fails.
    close(fd);
    return 0;
}
