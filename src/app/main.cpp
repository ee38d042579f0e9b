// Ludora: the command-line program the user starts. With a command it runs that
// catalogue command headless, linking only the logic libraries; without one it
// becomes the window program (ludora-window) with the same arguments.

#include "app/entry.h"
#include "app/appcommands.h"
#include "app/startup.h"
#include "app/windowprogram.h"
#include "core/appcontext.h"
#include "core/cli.h"
#include "core/datafolder.h"
#include "core/settingsstore.h"
#include "browser/browsercommands.h"
#include "catalogue/cataloguedatabase.h"
#include "dialogs/dialogscommands.h"
#include "import/importcommands.h"
#include "launch/launchcommands.h"
#include "maintenance/maintenancecommands.h"
#include "maintenance/scancommands.h"
#include "pictures/picturescommands.h"
#include "vptinfo/vptinfocommands.h"
#include "vps/vpscommands.h"
#include "vps/vpsnetcommands.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace ludora;

namespace {

// Every command of the program, in the order --help lists them.
CliRegistry makeRegistry()
{
    CliRegistry r;
    registerAppCommands(r);
    registerBrowserCommands(r);
    registerVptinfoCommands(r);
    registerScanCommands(r);
    registerMaintenanceCommands(r);
    registerLaunchCommands(r);
    registerImportCommands(r);
    registerPicturesCommands(r);
    registerDialogsCommands(r);
    registerVpsCommands(r);
    registerVpsNetCommands(r);
    return r;
}

void printHelp(QTextStream& out, const CliRegistry& registry)
{
    out << "Usage: ludora [--data-dir DIR] [COMMAND [ARGS...]]\n\n"
           "Ludora is a front end for the Visual Pinball simulator. Without a command it\n"
           "opens the main window; with one it runs that catalogue command headless.\n\n"
           "Options:\n"
           "  --data-dir DIR   the folder that holds pinball.mdb (default: $LUDORA_HOME,\n"
           "                   the program's folder when pinball.mdb stands there, or\n"
           "                   $XDG_DATA_HOME/ludora)\n"
           "  --yes, -y        answer yes to every confirmation\n"
           "  --help           show this help\n"
           "  --version        show the version\n\n"
           "Commands:\n";
    for (const CliCommand& c : registry.commands()) {
        if (c.usage.size() > 44) // a long usage gets a line of its own
            out << "  " << c.usage << '\n' << QString(47, QLatin1Char(' ')) << c.summary << '\n';
        else
            out << "  " << c.usage.leftJustified(44) << ' ' << c.summary << '\n';
    }
    if (registry.commands().isEmpty())
        out << "  (none)\n";
    out << "\nExit status: 0 success, 1 a reported failure, 2 a usage error.\n";
}

int runCommand(const GlobalOptions& o, const CliRegistry& registry, int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LUDORA"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const CliCommand* cmd = registry.find(o.command);
    if (!cmd) {
        err << "ludora: unknown command '" << o.command << "' (see ludora --help)" << Qt::endl;
        return CliUsage;
    }

    const DataFolder folder = resolveDataFolder(o.dataDir, programDir(argv[0]));
    SettingsStore settings;
    CatalogueDatabase db;
    Clock clock;
    AppContext ctx = makeContext(folder, settings, clock, nullptr);
    if (cmd->needsCatalogue) {
        StartupFailure failure;
        if (!runStartup(ctx, db, settings, folder.isDefault, &failure)) {
            QString text = failure.message;
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            err << "ludora: " << text << Qt::endl;
            return CliFailed;
        }
    } else {
        ctx.simulatorPath = settings.read(QStringLiteral("VPEXE"));
    }
    CliContext cli{ctx, o.commandArgs, out, err, o.yes, isatty(STDIN_FILENO) != 0};
    const int rc = cmd->run(cli);
    out.flush();
    err.flush();
    return rc;
}

// The window lives in its own program so that commands never load the window
// libraries. It gets the same arguments and this program's folder.
int startWindow(char** argv)
{
    if (!hasDisplay()) {
        QTextStream(stderr) << noDisplayMessage() << Qt::endl;
        return CliFailed;
    }
    const QByteArray window = windowProgramPath().toLocal8Bit();
    if (window.isEmpty()) {
        QTextStream(stderr) << "ludora: the main window's program (" << WindowProgramName
                            << ") is not installed beside ludora." << Qt::endl;
        return CliFailed;
    }
    setenv(ProgramDirVariable, programDir(argv[0]).toLocal8Bit().constData(), 1);
    execv(window.constData(), argv);
    const int error = errno;
    QTextStream(stderr) << "ludora: could not start " << QString::fromLocal8Bit(window) << ": "
                        << QString::fromLocal8Bit(std::strerror(error)) << Qt::endl;
    return CliFailed;
}

} // namespace

int main(int argc, char** argv)
{
    const GlobalOptions o = parseOptions(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!o.error.isEmpty()) {
        err << "ludora: " << o.error << Qt::endl;
        return CliUsage;
    }
    if (o.version) {
        out << "ludora " << LUDORA_VERSION << Qt::endl;
        return CliOk;
    }
    if (o.help) {
        printHelp(out, makeRegistry());
        return CliOk;
    }
    if (o.command.isEmpty())
        return startWindow(argv);
    return runCommand(o, makeRegistry(), argc, argv);
}
