#include "app/appcommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "app/startup.h"

namespace ludora {

namespace {

int runInit(CliContext& cli)
{
    if (!cli.args.isEmpty()) {
        cli.err << "usage: ludora [--data-dir DIR] init" << Qt::endl;
        return CliUsage;
    }
    QString path;
    QString why;
    if (!createNewCatalogue(cli.app.dataFolder, cli.app.now().date(), &path, &why)) {
        cli.err << "ludora: " << why << Qt::endl;
        return CliFailed;
    }
    cli.err << "A new empty catalogue: " << path << Qt::endl;
    cli.out << path << Qt::endl;
    return CliOk;
}

} // namespace

void registerAppCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("init"), QStringLiteral("init"),
                  QStringLiteral("create a new empty catalogue in the data folder (--data-dir DIR)"), false, runInit});
}

} // namespace ludora
