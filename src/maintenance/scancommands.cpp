#include "maintenance/scancommands.h"

#include "maintenance/scanhooks.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "core/settingsstore.h"
#include "catalogue/dberror.h"
#include "catalogue/filesystem.h"
#include "maintenance/clscrc.h"
#include "maintenance/findtables.h"
#include "maintenance/tablescan.h"
#include "maintenance/updatecrcs.h"
#include "vptinfo/bulkupdate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace ludora {

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void onInterrupt(int)
{
    g_interrupted.store(true);
}

// Ctrl+C during a long run stops it the way the window's Cancel does: after the
// current file, with everything written so far committed.
class InterruptToCancel {
public:
    explicit InterruptToCancel(std::function<void()> cancel) : m_cancel(std::move(cancel))
    {
        g_interrupted.store(false);
        struct sigaction action { };
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_previousInt);
        ::sigaction(SIGTERM, &action, &m_previousTerm);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] {
            if (g_interrupted.exchange(false))
                m_cancel();
        });
        m_poll.start(100);
    }
    ~InterruptToCancel()
    {
        ::sigaction(SIGINT, &m_previousInt, nullptr);
        ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    }

private:
    std::function<void()> m_cancel;
    QTimer m_poll;
    struct sigaction m_previousInt { };
    struct sigaction m_previousTerm { };
};

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

int runScan(CliContext& cli)
{
    // --vpx: this scan also takes .vpx files, whatever the setting says.
    const bool vpxToo = cli.takeFlag(QStringLiteral("--vpx"));
    if (cli.args.size() != 1) {
        cli.err << "usage: ludora scan DIR [--vpx]" << Qt::endl;
        return CliUsage;
    }
    QString folder = cli.args.first();
    if (!FileSystem::FolderExists(folder)) {
        cli.err << "ludora: " << folder << ": no such folder" << Qt::endl;
        return CliFailed;
    }
    // Stored paths are absolute, whatever the command line gave.
    folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());

    QStringList extensions =
        cli.app.settings ? tableExtensions(*cli.app.settings) : QStringList{QStringLiteral(".vpt")};
    if (vpxToo && !extensions.contains(QStringLiteral(".vpx")))
        extensions.append(QStringLiteral(".vpx"));
    TableScanner scan(*cli.app.catalogue, cli.app.now().date(), extensions);
    // A line per folder and per table: written out every 50 ms rather than
    // line by line, which cost the scan a system call each.
    QElapsedTimer sinceFlush;
    sinceFlush.start();
    const auto progressLine = [&] {
        cli.err << '\n';
        if (sinceFlush.elapsed() >= 50) {
            cli.err.flush();
            sinceFlush.restart();
        }
    };
    QObject::connect(&scan, &TableScanner::folderStarted, &scan, [&](const QString& dir) {
        cli.err << "Searching . . . " << dir;
        progressLine();
    });
    QObject::connect(&scan, &TableScanner::tableAdded, &scan, [&](const QString& name, const QString& crc) {
        cli.err << "Adding: " << name << "  " << crc;
        progressLine();
    });
    QObject::connect(&scan, &TableScanner::fileSkipped, &scan, [&](const QString& path, const QString& why) {
        cli.err << "ludora: " << path << ": " << oneLine(why) << "; passed over" << Qt::endl;
    });
    QEventLoop loop;
    TableScanner::Outcome outcome = TableScanner::Outcome::Failed;
    QObject::connect(&scan, &TableScanner::finished, &loop, [&](TableScanner::Outcome o) {
        outcome = o;
        loop.quit();
    });
    InterruptToCancel interrupt([&] {
        cli.err << "Cancelling after the current file..." << Qt::endl;
        scan.cancel();
    });
    scan.start(folder);
    loop.exec();

    if (outcome == TableScanner::Outcome::Failed) {
        cli.err << "ludora: the scan stopped: " << oneLine(scan.failure()) << " (the tables added before stay)"
                << Qt::endl;
        cli.out << scan.addedCount() << Qt::endl;
        return CliFailed;
    }
    cli.err << "Reading VPT Info..." << Qt::endl;
    DbError error;
    // On a terminal one line counts up; in a log, a line every 250 tables and at the end.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    // Only the tables this scan added: what the user corrected on older rows stays.
    const int updated = updateFromTableFiles(
        cli.app, scan.addedIds(), scan.tableInfoReadAhead(),
        [&](int done, int total) {
            if (terminal)
                cli.err << "\rReading VPT Info " << done << '/' << total << Qt::flush;
            else if (done == total || done % 250 == 0)
                cli.err << "Reading VPT Info " << done << '/' << total << Qt::endl;
        },
        &error);
    if (terminal)
        cli.err << Qt::endl;
    runAddedTablesHooks(cli.app, scan.addedIds());
    cli.err << "New Tables Found and added to your database: " << scan.addedCount() << Qt::endl;
    if (const qint64 vpx = scan.passedOverVpxCount(); vpx > 0)
        cli.err << vpx << (vpx == 1 ? " .vpx file was" : " .vpx files were")
                << " passed over: add --vpx to take them in this scan, or turn on Options > Scan .vpx Files Too"
                << Qt::endl;
    cli.out << scan.addedCount() << Qt::endl;
    if (updated < 0) {
        cli.err << "ludora: reading the tables' TableInfo failed: " << error.description << Qt::endl;
        return CliFailed;
    }
    if (outcome == TableScanner::Outcome::Cancelled) {
        cli.err << "ludora: the scan was cancelled; the tables added so far stay" << Qt::endl;
        return CliFailed;
    }
    return CliOk;
}

int runUpdateCrcs(CliContext& cli)
{
    if (!cli.args.isEmpty()) {
        cli.err << "usage: ludora update-crcs [--yes]" << Qt::endl;
        return CliUsage;
    }
    if (!cli.confirm(oneLine(updateCrcsQuestion()) + QStringLiteral("\nContinue?")))
        return CliFailed;
    CrcUpdater updater(*cli.app.catalogue);
    QObject::connect(&updater, &CrcUpdater::rowDone, &updater,
                     [&](const QString& name, const QString& crc, qint64 done, qint64 total) {
                         if (!crc.isEmpty())
                             cli.err << "Processing: " << name << "  " << crc << "  (" << done << '/' << total << ')'
                                     << Qt::endl;
                     });
    QEventLoop loop;
    CrcUpdater::Outcome outcome = CrcUpdater::Outcome::Failed;
    QObject::connect(&updater, &CrcUpdater::finished, &loop, [&](CrcUpdater::Outcome o) {
        outcome = o;
        loop.quit();
    });
    InterruptToCancel interrupt([&] {
        cli.err << "Cancelling after the current file..." << Qt::endl;
        updater.cancel();
    });
    updater.start();
    loop.exec();
    if (outcome == CrcUpdater::Outcome::Failed) {
        cli.err << "ludora: " << oneLine(updater.failureMessage()) << Qt::endl;
        cli.out << updater.updatedCount() << Qt::endl;
        return CliFailed;
    }
    cli.out << updater.updatedCount() << Qt::endl;
    if (outcome == CrcUpdater::Outcome::Cancelled) {
        cli.err << "ludora: cancelled; the CRCs written so far stay" << Qt::endl;
        return CliFailed;
    }
    cli.err << "Task Complete!" << Qt::endl;
    return CliOk;
}

} // namespace

void registerScanCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("scan"), QStringLiteral("scan DIR [--vpx]"),
                  QStringLiteral("add the new table files under DIR, then read their TableInfo"), true, runScan});
    registry.add({QStringLiteral("update-crcs"), QStringLiteral("update-crcs [--yes]"),
                  QStringLiteral("recompute the CRC of every catalogued table file"), true, runUpdateCrcs});
}

} // namespace ludora
