/* The least work for the window's start at its first paint, as a whole
 * process: SQLite's own interface reading the columns the tree shows, of every
 * row in name order, and one stat() per table file. Prints the rows read and
 * the files present.
 *
 *   bench_tree_loop CATALOGUE
 */
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: bench_tree_loop CATALOGUE\n");
        return 2;
    }
    sqlite3* db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK)
        return 1;
    sqlite3_stmt* statement = NULL;
    if (sqlite3_prepare_v2(db,
                           "SELECT ID, DisplayName, FileName, Favorite, PinMame, FileDate, Author, Company, Year,"
                           " LastPlayed, DateAdded FROM Tables ORDER BY +DisplayName Asc, ID Asc",
                           -1, &statement, NULL)
        != SQLITE_OK)
        return 1;
    long rows = 0, present = 0;
    size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            sqlite3_column_text(statement, c);
            bytes += (size_t)sqlite3_column_bytes(statement, c);
        }
        const char* file = (const char*)sqlite3_column_text(statement, 2);
        struct stat st;
        if (file && stat(file, &st) == 0 && !S_ISDIR(st.st_mode))
            ++present;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    printf("%ld rows, %ld files present, %zu bytes\n", rows, present, bytes);
    return rows > 0 ? 0 : 1;
}
