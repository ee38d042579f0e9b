// Times the main window's apply command end to end (statement, row walk, file
// tests, tree build) beside the unavoidable work alone: a plain SQLite loop that
// reads the same rows and tests the same files, with no tree.
//
//   bench_tree [WORKDIR] [--sizes 1000,10000,100000]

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
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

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

double baselineSeconds(CatalogueDatabase& db)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT * FROM Tables ORDER BY DisplayName Asc"));
    qint64 present = 0;
    QString sink;
    while (q.next()) {
        const QString file = q.value(2).toString();
        const QFileInfo info(file);
        if (info.exists() && !info.isDir())
            ++present;
        for (int c = 0; c < 19; ++c)
            sink = q.value(c).toString();
    }
    Q_UNUSED(present);
    return t.nsecsElapsed() / 1e9;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QString work = QDir::tempPath() + QStringLiteral("/ludora-bench-tree");
    QList<int> sizes = {1000, 10000, 100000};
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& s : args[++i].split(QLatin1Char(',')))
                sizes << s.toInt();
        } else {
            work = args[i];
        }
    }

    std::printf("%-8s %12s %12s %8s %12s\n", "tables", "apply (s)", "baseline (s)", "ratio", "nodes");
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
        CatalogueDatabase db(QStringLiteral("bench%1").arg(n));
        db.open(folder + QStringLiteral("/pinball.mdb"));
        SettingsStore settings(folder + QStringLiteral("/settings.ini"));
        SilentPrompts prompts;
        AppContext ctx;
        fillFixedTables(ctx);
        ctx.dataFolder = folder;
        ctx.catalogue = &db;
        ctx.settings = &settings;
        ctx.prompts = &prompts;

        QList<double> base;
        for (int r = 0; r < 3; ++r)
            base << baselineSeconds(db);

        QList<double> apply;
        int nodes = 0;
        {
            frmPinball w(ctx);
            w.setModalRunner([](QDialog&) { return 0; });
            w.load();
            w.show();
            QApplication::processEvents();
            std::fprintf(stderr, "rss after first build: %.1f MB, peak so far %.1f MB\n", rssKiB() / 1024.0, peakKiB() / 1024.0);
            for (int r = 0; r < 3; ++r) {
                QElapsedTimer t;
                t.start();
                w.cmdGO_Click();
                QApplication::processEvents();   // the first paint of the new tree
                apply << t.nsecsElapsed() / 1e9;
            }
            nodes = w.nodeCount();
        }
        const double a = median(apply);
        const double b = median(base);
        std::printf("%-8d %12.3f %12.3f %8.2f %12d\n", n, a, b, a / b, nodes);
        std::fflush(stdout);
    }
    std::printf("peak memory: %.1f MB\n", peakKiB() / 1024.0);
    return 0;
}
