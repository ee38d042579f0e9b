// ludora-tools: the commands that read table files or pictures, use the network
// or watch the simulator's windows (see app/commandlists.h). `ludora` starts it
// with its own arguments; it links libgsf, Qt Gui, Qt Network and xcb, which
// `ludora` never loads.

#include "app/commandlists.h"
#include "app/commandrun.h"
#include "app/entry.h"
#include "core/cli.h"

#include <QFile>
#include <QTextStream>
#include <cstring>

using namespace ludora;

namespace {

// The build's question: the source of addToolsCommandList, written to file.
int writeCommandList(const char* file)
{
    const QString source = toolsCommandListSource();
    QFile out(QFile::decodeName(file));
    if (source.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(source.toUtf8()) < 0
        || !out.flush()) {
        QTextStream(stderr) << "ludora-tools: could not write the command list to " << QFile::decodeName(file)
                            << Qt::endl;
        return CliFailed;
    }
    return CliOk;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--command-list") == 0)
        return writeCommandList(argv[2]);
    const GlobalOptions o = parseOptions(argc, argv);
    // Read once, then kept away from the programs a command starts.
    const QString startedFrom = programDir(argv[0]);
    qunsetenv(ProgramDirVariable);
    CliRegistry registry;
    registerToolsCommands(registry);
    const CliCommand* command = registry.find(o.command);
    if (!o.error.isEmpty() || o.help || o.version || !command) {
        QTextStream(stderr) << "ludora-tools: options and commands are read by ludora (see ludora --help)" << Qt::endl;
        return CliUsage;
    }
    return runCliCommand(*command, o, startedFrom, argc, argv);
}
