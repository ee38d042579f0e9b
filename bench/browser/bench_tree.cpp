// The main window's tree: from opening the catalogue to the window's first
// paint, and Refresh Tree (statement, row walk, file tests, tree build, paint), beside
// the least work for the same rows: a C loop over SQLite's own interface with
// one stat() per file. Also the resident memory after a Refresh Tree.
//
//   bench_tree [WORKDIR] [--sizes 1000,10000,100000] [--runs 5]

#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "browser/ui/frmpinball.h"
#include "catalogue/cataloguedatabase.h"
#include "support/cataloguegenerator.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>
#include "support/timing.h"

using namespace ludora;

namespace {

class SilentPrompts : public Prompts {
public:
    PromptAnswer message(QWidget*, const QString&, const QString&, PromptIcon, PromptButtons) override
    {
        return PromptAnswer::Ok;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
};

long peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

long rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The least work for the same result: SQLite's own interface reading the
// columns the tree shows, of the same rows in the same order (names in byte
// order, which is the tree's on this data) on SQLite's best plan for it (a sort
// after a plain scan, not a walk of the name index), and one stat() per table file.
qint64 baselineLoop(const QString& catalogue)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(catalogue).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT ID, DisplayName, FileName, Favorite, PinMame, FileDate, Author, Company, Year,"
                       " LastPlayed, DateAdded FROM Tables ORDER BY +DisplayName Asc, ID Asc",
                       -1, &statement, nullptr);
    const int fileColumn = 2;
    qint64 present = 0;
    std::size_t bytes = 0;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            sqlite3_column_text(statement, c);
            bytes += std::size_t(sqlite3_column_bytes(statement, c));
        }
        struct stat st;
        const char* file = reinterpret_cast<const char*>(sqlite3_column_text(statement, fileColumn));
        if (file && ::stat(file, &st) == 0 && !S_ISDIR(st.st_mode))
            ++present;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return bytes > 0 ? present : -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QString work = QDir::tempPath() + QStringLiteral("/ludora-bench-tree");
    QList<int> sizes = {1000, 10000, 100000};
    int runs = 5;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& s : args[++i].split(QLatin1Char(',')))
                sizes << s.toInt();
        } else {
            work = args[i];
        }
    }

    std::printf("%-8s  %-34s  %-34s  %-34s  %10s  %9s\n", "tables", "window start to idle", "Refresh Tree",
                "C loop + stat()", "nodes", "RSS (MiB)");
    for (int n : sizes) {
        const QString folder = work + QStringLiteral("/%1").arg(n);
        if (!QFile::exists(folder + QStringLiteral("/pinball.mdb"))) {
            bench::GeneratorOptions o;
            o.rows = n;
            o.tablesFolder = folder + QStringLiteral("/tables");
            if (!bench::generateCatalogueFile(folder, o)) {
                std::fprintf(stderr, "could not generate %d tables\n", n);
                return 1;
            }
        }
        const QString file = folder + QStringLiteral("/pinball.mdb");
        // Each window on a connection of its own: closing the main window closes it.
        // `started` is called at its first paint, before the window is torn down.
        auto openWindow = [&](auto&& started, auto&& withWindow) {
            const auto begin = std::chrono::steady_clock::now();
            CatalogueDatabase db;
            db.open(file);
            SettingsStore settings(folder + QStringLiteral("/settings.ini"));
            SilentPrompts prompts;
            AppContext ctx;
            fillFixedTables(ctx);
            ctx.dataFolder = folder;
            ctx.catalogue = &db;
            ctx.settings = &settings;
            ctx.prompts = &prompts;
            frmPinball w(ctx);
            w.setModalRunner([](QDialog&) { return 0; });
            w.load();
            w.show();
            QApplication::processEvents(); // the first paint
            started(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            withWindow(w);
        };
        auto seconds = [](auto&& job) {
            const auto begin = std::chrono::steady_clock::now();
            job();
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        };

        // The three in turn, so a busy machine slows each alike: the baseline;
        // the window from opening the catalogue to its first paint, each time
        // anew; Refresh Tree in an open window, to the first paint of the new tree.
        baselineLoop(file); // warm the caches
        std::vector<double> baseRuns, startRuns, refreshRuns;
        int nodes = 0;
        long rss = 0;
        for (int run = 0; run < runs; ++run) {
            baseRuns.push_back(seconds([&] { baselineLoop(file); }));
            openWindow([&](double s) { startRuns.push_back(s); }, [](frmPinball&) {});
            openWindow([](double) {},
                       [&](frmPinball& w) {
                           refreshRuns.push_back(seconds([&] {
                               w.cmdGO_Click();
                               QApplication::processEvents();
                           }));
                           nodes = w.nodeCount();
                           rss = rssKiB();
                       });
        }
        const bench::Timing base = bench::summarise(baseRuns);
        const bench::Timing start = bench::summarise(startRuns);
        const bench::Timing refresh = bench::summarise(refreshRuns);
        std::printf("%-8d  %-34s  %-34s  %-34s  %10d  %9.1f\n", n, bench::describe(start).c_str(),
                    bench::describe(refresh).c_str(), bench::describe(base).c_str(), nodes,
                    static_cast<double>(rss) / 1024.0);
        const QByteArray key = QByteArray::number(n);
        bench::printResult(QByteArray("tree_start_" + key).constData(), start, base);
        bench::printResult(QByteArray("tree_refresh_" + key).constData(), refresh, base);
        std::printf("RESULT tree_rss_%d %.1f\n", n, static_cast<double>(rss) / 1024.0);
        std::fflush(stdout);
    }
    std::printf("peak memory: %.1f MiB\n", static_cast<double>(peakKiB()) / 1024.0);
    return 0;
}
