/* The least work for a CRC-32 of files: read() in 1 MiB blocks and libdeflate,
 * one thread, one file after the other. Prints each file's CRC.
 *
 *   bench_crc32_files FILE...
 */
#include <fcntl.h>
#include <libdeflate.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    static char buffer[1 << 20];
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            failed = 1;
            continue;
        }
        unsigned crc = 0;
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            crc = libdeflate_crc32(crc, buffer, (size_t)n);
        close(fd);
        if (n < 0)
            failed = 1;
        printf("%08X %s\n", crc, argv[i]);
    }
    return failed;
}
