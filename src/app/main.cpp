// Ludora: the entry sequence. With no command it opens the main window; with a
// command it runs that catalogue command headless.

#include "core/appcontext.h"
#include "core/cli.h"
#include "core/datafolder.h"
#include "core/settingsstore.h"
#include "app/startup.h"
#include "browser/browsercommands.h"
#include "browser/ui/frmpinball.h"
#include "catalogue/cataloguedatabase.h"
#include "dialogs/dialogscommands.h"
#include "import/importcommands.h"
#include "launch/launchcommands.h"
#include "maintenance/maintenancecommands.h"
#include "maintenance/scancommands.h"
#include "pictures/picturescommands.h"
#include "ui/prompts.h"
#include "vptinfo/vptinfocommands.h"
#include "vps/vpscommands.h"
#include "vps/vpsnetcommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

using namespace ludora;

namespace {

struct GlobalOptions {
    QString dataDir;
    bool help = false;
    bool version = false;
    bool yes = false;
    QString command;
    QStringList commandArgs;
    QString error;
};

GlobalOptions parseOptions(int argc, char** argv)
{
    GlobalOptions o;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--data-dir")) {
            if (i + 1 >= argc) {
                o.error = QStringLiteral("--data-dir needs a folder");
                return o;
            }
            o.dataDir = QString::fromLocal8Bit(argv[++i]);
        } else if (a.startsWith(QLatin1String("--data-dir="))) {
            o.dataDir = a.mid(11);
        } else if (a == QLatin1String("--yes") || a == QLatin1String("-y")) {
            o.yes = true;
        } else if (o.command.isEmpty() && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            o.help = true;
        } else if (o.command.isEmpty() && (a == QLatin1String("--version") || a == QLatin1String("-v"))) {
            o.version = true;
        } else if (o.command.isEmpty() && a.startsWith(QLatin1String("--"))) {
            o.error = QStringLiteral("unknown option %1 (see ludora --help)").arg(a);
            return o;
        } else if (o.command.isEmpty() && a.startsWith(QLatin1Char('-'))) {
            // Qt's own options (-platform, -style ...) belong to the window.
            if (a == QLatin1String("-platform") || a == QLatin1String("-style") || a == QLatin1String("-display"))
                ++i;
        } else if (o.command.isEmpty()) {
            o.command = a;
        } else {
            o.commandArgs.append(a);
        }
    }
    return o;
}

CliRegistry makeRegistry()
{
    CliRegistry r;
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
        if (c.usage.size() > 44)   // a long usage gets a line of its own
            out << "  " << c.usage << '\n' << QString(47, QLatin1Char(' ')) << c.summary << '\n';
        else
            out << "  " << c.usage.leftJustified(44) << ' ' << c.summary << '\n';
    }
    if (registry.commands().isEmpty())
        out << "  (none)\n";
    out << "\nExit status: 0 success, 1 a reported failure, 2 a usage error.\n";
}

QString executableDir(const char* argv0)
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.symLinkTarget();
    return QFileInfo(target.isEmpty() ? QString::fromLocal8Bit(argv0) : target).absolutePath();
}

AppContext makeContext(const DataFolder& folder, SettingsStore& settings, const Clock& clock, Prompts* prompts)
{
    AppContext ctx;
    ctx.dataFolder = folder.path;
    ctx.settings = &settings;
    ctx.clock = &clock;
    ctx.prompts = prompts;
    fillFixedTables(ctx);
    return ctx;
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

    const DataFolder folder = resolveDataFolder(o.dataDir, executableDir(argv[0]));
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

// Without a display Qt would abort; say what to do instead.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

int runWindow(const GlobalOptions& o, int argc, char** argv)
{
    if (!hasDisplay()) {
        QTextStream(stderr) << "ludora: the main window needs a display (DISPLAY or WAYLAND_DISPLAY is not set).\n"
                               "Catalogue commands run without one: see ludora --help."
                            << Qt::endl;
        return CliFailed;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LUDORA"));
    // No display name: Qt would add " — Ludora" to every window title.
    QApplication::setDesktopFileName(QStringLiteral("ludora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ludora.svg")));

    QtPrompts prompts;
    const DataFolder folder = resolveDataFolder(o.dataDir, executableDir(argv[0]));
    SettingsStore settings;
    CatalogueDatabase db;
    Clock clock;
    AppContext ctx = makeContext(folder, settings, clock, &prompts);

    StartupFailure failure;
    if (!runStartup(ctx, db, settings, folder.isDefault, &failure)) {
        prompts.message(nullptr, failure.message, applicationTitle(), PromptIcon::None, PromptButtons::Ok);
        return 1;
    }

    frmPinball window(ctx);
    window.load();
    window.show();
    return app.exec();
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
    const CliRegistry registry = makeRegistry();
    if (o.help) {
        printHelp(out, registry);
        return CliOk;
    }
    if (!o.command.isEmpty())
        return runCommand(o, registry, argc, argv);
    return runWindow(o, argc, argv);
}
