// The start-up baseline: the least a Qt Core program does to answer from the
// catalogue. It opens pinball.mdb through SQLite's own interface, reads one
// figure and prints it.
//
//   bench_startup_baseline DATADIR

#include <QCoreApplication>
#include <cstdio>
#include <sqlite3.h>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup_baseline DATADIR\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/pinball.mdb";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return 1;
    }
    int count = -1;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Tables", -1, &q, nullptr) == SQLITE_OK
        && sqlite3_step(q) == SQLITE_ROW)
        count = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(db);
    std::printf("%d\n", count);
    return count >= 0 ? 0 : 1;
}
