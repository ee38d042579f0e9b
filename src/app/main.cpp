// Ludora: the command-line program the user starts. It runs the light commands
// itself, hands the others to ludora-tools and, without a command, becomes the
// window program (ludora-window), each with the same arguments (see
// app/commandlists.h).

#include "app/commandlists.h"
#include "app/commandrun.h"
#include "app/entry.h"
#include "app/helperprograms.h"
#include "core/cli.h"

#include <QTextStream>

using namespace ludora;

namespace {

// Every command of both programs, in the order --help lists them.
CliRegistry makeRegistry()
{
    CliRegistry r;
    registerLudoraCommands(r);
    addToolsCommandList(r);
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
    if (o.command.isEmpty()) {
        if (!hasDisplay()) {
            err << noDisplayMessage() << Qt::endl;
            return CliFailed;
        }
        // The window lives in its own program so that commands never load the
        // window libraries.
        return execHelperProgram(WindowProgramName, QStringLiteral("the main window's program"), argv);
    }
    const CliRegistry registry = makeRegistry();
    const CliCommand* command = registry.find(o.command);
    if (!command) {
        err << "ludora: unknown command '" << o.command << "' (see ludora --help)" << Qt::endl;
        return CliUsage;
    }
    if (command->program == CliProgram::Tools)
        return execHelperProgram(ToolsProgramName, QStringLiteral("the program of the command ") + o.command, argv);
    return runCliCommand(*command, o, programDir(argv[0]), argc, argv);
}
