/* The least work for `ludora list --json`: one SQLite statement in the same
 * order (the same name collation, the same sort memory), each row written as
 * JSON straight from sqlite3_column_text into a buffer that goes out with
 * fwrite. Its output is compared byte for byte with the program's.
 *
 *   bench_list_json CATALOGUE
 *
 * The collation is the catalogue's for ASCII names (case left out, ties by
 * length) and compares other bytes as they stand: the benchmark's catalogues
 * hold ASCII names, and the comparison of the outputs shows it.
 */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* const kColumns[] = {"ID",          "DisplayName", "FileName",  "Version",   "Author",
                                       "Company",     "Year",        "ImageFile", "FlyerFile", "Notes",
                                       "PinMame",     "Favorite",    "RulesFile", "FileDate",  "RulesText",
                                       "TimesPlayed", "LastPlayed",  "DateAdded", "CRC"};
enum { kColumnCount = sizeof kColumns / sizeof kColumns[0] };

static unsigned char lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? (unsigned char)(c + 32) : c;
}

static int collate(void* unused, int na, const void* av, int nb, const void* bv)
{
    (void)unused;
    const unsigned char* a = av;
    const unsigned char* b = bv;
    const int common = na < nb ? na : nb;
    for (int i = 0; i < common; ++i) {
        const unsigned char la = lower(a[i]);
        const unsigned char lb = lower(b[i]);
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

static char* out;
static size_t used;
static size_t capacity;

static void reserve(size_t n)
{
    if (used + n <= capacity)
        return;
    if (used > 0) {
        fwrite(out, 1, used, stdout);
        used = 0;
    }
    if (n > capacity) {
        capacity = n * 2;
        out = realloc(out, capacity);
        if (!out)
            exit(1);
    }
}

static void put(const char* text, size_t n)
{
    reserve(n);
    memcpy(out + used, text, n);
    used += n;
}

static void putString(const unsigned char* s, int n)
{
    static const char hex[] = "0123456789abcdef";
    reserve((size_t)n * 6 + 2);
    char* p = out + used;
    *p++ = '"';
    for (int i = 0; i < n; ++i) {
        const unsigned char c = s[i];
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F) {
            if (c == 0xC2 && i + 1 < n && s[i + 1] >= 0x80 && s[i + 1] <= 0x9F) {
                memcpy(p, "\\u00", 4);
                p[4] = hex[s[i + 1] >> 4];
                p[5] = hex[s[i + 1] & 15];
                p += 6;
                ++i;
                continue;
            }
            *p++ = (char)c;
            continue;
        }
        *p++ = '\\';
        switch (c) {
        case '"': *p++ = '"'; break;
        case '\\': *p++ = '\\'; break;
        case '\n': *p++ = 'n'; break;
        case '\r': *p++ = 'r'; break;
        case '\t': *p++ = 't'; break;
        case '\b': *p++ = 'b'; break;
        case '\f': *p++ = 'f'; break;
        default:
            memcpy(p, "u00", 3);
            p[3] = hex[c >> 4];
            p[4] = hex[c & 15];
            p += 5;
        }
    }
    *p++ = '"';
    used = (size_t)(p - out);
}

static int byName(const void* a, const void* b)
{
    return strcmp(kColumns[*(const int*)a], kColumns[*(const int*)b]);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: bench_list_json CATALOGUE\n");
        return 2;
    }
    sqlite3* db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_create_collation(db, "LUDORA_TEXT", SQLITE_UTF8, NULL, collate);
    sqlite3_exec(db, "PRAGMA cache_size=-49152", NULL, NULL, NULL);
    char sql[512] = "SELECT ";
    for (int c = 0; c < kColumnCount; ++c) {
        strcat(sql, kColumns[c]);
        strcat(sql, c + 1 < kColumnCount ? ", " : " FROM Tables Order By DisplayName COLLATE LUDORA_TEXT Asc, ID Asc");
    }
    sqlite3_stmt* statement = NULL;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    int order[kColumnCount];
    char prefix[kColumnCount][32];
    for (int c = 0; c < kColumnCount; ++c)
        order[c] = c;
    qsort(order, kColumnCount, sizeof order[0], byName);
    for (int c = 0; c < kColumnCount; ++c)
        snprintf(prefix[c], sizeof prefix[c], "        \"%s\": ", kColumns[order[c]]);

    long rows = 0;
    put("[\n", 2);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (rows > 0)
            put(",\n    {\n", 8);
        else
            put("    {\n", 6);
        for (int k = 0; k < kColumnCount; ++k) {
            const int c = order[k];
            const char* name = kColumns[c];
            put(prefix[k], strlen(prefix[k]));
            const int type = sqlite3_column_type(statement, c);
            if (!strcmp(name, "PinMame") || !strcmp(name, "Favorite")) {
                if (sqlite3_column_int64(statement, c) != 0)
                    put("true", 4);
                else
                    put("false", 5);
            } else if (type == SQLITE_NULL) {
                put("null", 4);
            } else if (type == SQLITE_INTEGER && (!strcmp(name, "ID") || !strcmp(name, "TimesPlayed"))) {
                char digits[24];
                put(digits, (size_t)snprintf(digits, sizeof digits, "%lld", sqlite3_column_int64(statement, c)));
            } else {
                putString(sqlite3_column_text(statement, c), sqlite3_column_bytes(statement, c));
            }
            if (k + 1 < kColumnCount)
                put(",\n", 2);
            else
                put("\n", 1);
        }
        put("    }", 5);
        ++rows;
    }
    if (rows > 0)
        put("\n]\n", 3);
    else
        put("]\n", 2);
    fwrite(out, 1, used, stdout);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    fprintf(stderr, "%ld rows\n", rows);
    return 0;
}
