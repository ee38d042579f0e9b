#include "dialogs/dialogscommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "dialogs/helpcontents.h"

namespace ludora {

namespace {

// ludora manual: the file Help > Contents would open, for a terminal or a script
// (xdg-open "$(ludora manual)").
int runManual(CliContext& cli)
{
    if (!cli.args.isEmpty()) {
        cli.err << "ludora: unexpected argument '" << cli.args.first() << "'\nusage: ludora manual" << Qt::endl;
        return CliUsage;
    }
    const QString file = helpContentsFile(cli.app.dataFolder);
    if (file.isEmpty()) {
        cli.err << "ludora: no manual is installed (looked in the data folder and beside the program)" << Qt::endl;
        return CliFailed;
    }
    cli.out << file << Qt::endl;
    return CliOk;
}

} // namespace

void registerDialogsCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("manual"), QStringLiteral("manual"),
                  QStringLiteral("print where the manual is (the page Help > Contents opens)"), false, runManual});
}

} // namespace ludora
