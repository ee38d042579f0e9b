/* The least work of the standalone check's first pass: for each table file
 * named on standard input (one path a line), libgsf opens it, reads
 * GameStg/GameData, finds the CODE record and takes the script's SHA-256.
 * Prints the number of scripts hashed. */

#include <gsf/gsf.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned u32(const guint8* p)
{
    return (unsigned)p[0] | ((unsigned)p[1] << 8) | ((unsigned)p[2] << 16) | ((unsigned)p[3] << 24);
}

static int hashScript(const char* path)
{
    GError* err = NULL;
    GsfInput* in = gsf_input_stdio_new(path, &err);
    if (!in) {
        g_clear_error(&err);
        return 0;
    }
    GsfInfile* root = gsf_infile_msole_new(in, &err);
    g_object_unref(in);
    if (!root) {
        g_clear_error(&err);
        return 0;
    }
    int done = 0;
    GsfInput* stg = gsf_infile_child_by_name(root, "GameStg");
    GsfInput* data = stg ? gsf_infile_child_by_name(GSF_INFILE(stg), "GameData") : NULL;
    if (data) {
        const gsf_off_t size = gsf_input_size(data);
        guint8* bytes = malloc((size_t)size + 1);
        if (bytes && gsf_input_read(data, (size_t)size, bytes)) {
            gsf_off_t at = 0;
            while (at + 8 <= size) {
                if (memcmp(bytes + at + 4, "CODE", 4) == 0 && at + 12 <= size) {
                    const unsigned len = u32(bytes + at + 8);
                    if (len <= size - at - 12) {
                        gchar* sha = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes + at + 12, len);
                        g_free(sha);
                        done = 1;
                    }
                    break;
                }
                const unsigned n = u32(bytes + at);
                if (memcmp(bytes + at + 4, "ENDB", 4) == 0 || n < 4)
                    break;
                at += 4 + n;
            }
        }
        free(bytes);
        g_object_unref(data);
    }
    if (stg)
        g_object_unref(stg);
    g_object_unref(root);
    return done;
}

int main(void)
{
    gsf_init();
    char line[4096];
    long hashed = 0;
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        if (*line)
            hashed += hashScript(line);
    }
    printf("%ld\n", hashed);
    return 0;
}
