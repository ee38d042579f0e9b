/* The least work for `ludora scan`, in one process: the folders walked by the
 * entry types of their listings (a stat only for links and unknown types), each
 * table file (*.vpt in any letter case) opened, stat'ed and read once and its
 * CRC-32 taken with libdeflate. With a catalogue it also reads TableInfo's seven
 * streams from the bytes with libgsf and inserts every row in one transaction.
 *
 *   bench_scan_walk list ROOT             the walk alone: counts the table files
 *   bench_scan_walk crc ROOT              the walk and the CRC of each table file
 *   bench_scan_walk insert ROOT CATALOGUE the walk, CRC, TableInfo and the inserts
 *
 * Prints the number of table files and the sum of their CRCs, to compare with
 * the rows the program added.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gsf/gsf.h>
#include <libdeflate.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum Mode { List, Crc, Insert };

static const char* const kStreams[] = {"TableName",  "AuthorName",  "TableRules", "TableVersion",
                                       "TableBlurb", "CompanyName", "CompanyYear"};
static const char* const kColumns[] = {"DisplayName", "Author", "RulesText", "Version", "Notes", "Company", "Year"};

static enum Mode mode;
static sqlite3* db;
static sqlite3_stmt* insert;
static long tables;
static unsigned long long crcSum;
static char* buffer;
static size_t bufferSize;

static int isTableName(const char* name)
{
    const size_t n = strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".vpt") == 0;
}

/* A TableInfo stream's UTF-16 text as UTF-8, bound to the insert's column. */
static void bindStream(GsfInfile* info, int stream, const char* fallback, int column)
{
    GsfInput* input = info ? gsf_infile_child_by_name(info, kStreams[stream]) : NULL;
    char* text = NULL;
    if (input) {
        const gsf_off_t size = gsf_input_size(input);
        if (size > 0 && size < (1 << 20)) {
            const guint8* data = gsf_input_read(input, (size_t)size, NULL);
            if (data)
                text = g_utf16_to_utf8((const gunichar2*)data, (glong)(size / 2), NULL, NULL, NULL);
        }
        g_object_unref(input);
    }
    if (text && *text)
        sqlite3_bind_text(insert, column, text, -1, g_free);
    else if (fallback)
        sqlite3_bind_text(insert, column, fallback, -1, SQLITE_TRANSIENT), g_free(text);
    else
        sqlite3_bind_null(insert, column), g_free(text);
}

static void insertRow(const char* path, const char* name, const struct stat* st, unsigned crc, size_t size)
{
    GsfInput* memory = gsf_input_memory_new((const guint8*)buffer, (gsf_off_t)size, FALSE);
    GsfInfile* file = memory ? gsf_infile_msole_new(memory, NULL) : NULL;
    GsfInput* infoInput = file ? gsf_infile_child_by_name(file, "TableInfo") : NULL;
    GsfInfile* info = infoInput && GSF_IS_INFILE(infoInput) ? GSF_INFILE(infoInput) : NULL;
    char base[4096];
    snprintf(base, sizeof base, "%.*s", (int)(strlen(name) - 4), name);
    bindStream(info, 0, base, 1);
    for (int s = 1; s < 7; ++s)
        bindStream(info, s, NULL, s + 1);
    char date[32];
    struct tm local;
    localtime_r(&st->st_mtime, &local);
    strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    char crcText[16];
    snprintf(crcText, sizeof crcText, "%X", crc);
    sqlite3_bind_text(insert, 8, path, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 9, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 10, crcText, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) {
        fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
        exit(1);
    }
    sqlite3_reset(insert);
    if (infoInput)
        g_object_unref(infoInput);
    if (file)
        g_object_unref(file);
    if (memory)
        g_object_unref(memory);
}

static void takeTable(int dirFd, const char* folder, const char* name)
{
    ++tables;
    if (mode == List)
        return;
    const int fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            close(fd);
        return;
    }
    const size_t size = (size_t)st.st_size;
    if (size > bufferSize) {
        bufferSize = size * 2;
        buffer = realloc(buffer, bufferSize);
        if (!buffer)
            exit(1);
    }
    size_t done = 0;
    ssize_t n = 0;
    while (done < size && (n = read(fd, buffer + done, size - done)) > 0)
        done += (size_t)n;
    close(fd);
    const unsigned crc = (unsigned)libdeflate_crc32(0, buffer, done);
    crcSum += crc;
    if (mode == Insert) {
        char path[8192];
        snprintf(path, sizeof path, "%s/%s", folder, name);
        insertRow(path, name, &st, crc, done);
    }
}

static void walk(const char* root)
{
    size_t count = 1;
    size_t capacity = 1024;
    char** queue = malloc(capacity * sizeof *queue);
    queue[0] = strdup(root);
    for (size_t head = 0; head < count; ++head) {
        const char* folder = queue[head];
        DIR* dir = opendir(folder);
        if (!dir)
            continue;
        const int fd = dirfd(dir);
        const struct dirent* entry;
        while ((entry = readdir(dir)) != NULL) {
            const char* name = entry->d_name;
            if (name[0] == '.')
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_LNK || type == DT_UNKNOWN) {
                struct stat st;
                if (fstatat(fd, name, &st, 0) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                if (count == capacity)
                    queue = realloc(queue, (capacity *= 2) * sizeof *queue);
                const size_t length = strlen(folder) + strlen(name) + 2;
                queue[count] = malloc(length);
                snprintf(queue[count++], length, "%s/%s", folder, name);
            } else if (type == DT_REG && isTableName(name)) {
                takeTable(fd, folder, name);
            }
        }
        closedir(dir);
    }
    for (size_t i = 0; i < count; ++i)
        free(queue[i]);
    free(queue);
}

int main(int argc, char** argv)
{
    if (argc < 3 || (strcmp(argv[1], "insert") == 0 && argc < 4)) {
        fprintf(stderr, "usage: bench_scan_walk list|crc ROOT | insert ROOT CATALOGUE\n");
        return 2;
    }
    mode = strcmp(argv[1], "list") == 0 ? List : strcmp(argv[1], "crc") == 0 ? Crc : Insert;
    if (mode == Insert) {
        if (sqlite3_open(argv[3], &db) != SQLITE_OK)
            return 1;
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN", NULL, NULL, NULL);
        char sql[512];
        snprintf(sql, sizeof sql,
                 "INSERT INTO Tables (%s,%s,%s,%s,%s,%s,%s,FileName,FileDate,CRC,DateAdded) "
                 "VALUES (?,?,?,?,?,?,?,?,?,?,date('now') || ' 00:00:00')",
                 kColumns[0], kColumns[1], kColumns[2], kColumns[3], kColumns[4], kColumns[5], kColumns[6]);
        if (sqlite3_prepare_v2(db, sql, -1, &insert, NULL) != SQLITE_OK) {
            fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            return 1;
        }
    }
    walk(argv[2]);
    if (mode == Insert) {
        sqlite3_finalize(insert);
        if (sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) != SQLITE_OK)
            return 1;
        sqlite3_close(db);
    }
    printf("%ld table files, CRC sum %llu\n", tables, crcSum);
    return 0;
}
