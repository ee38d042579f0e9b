#include "app/commandrun.h"

#include "app/entry.h"
#include "app/startup.h"
#include "catalogue/cataloguedatabase.h"
#include "core/appcontext.h"
#include "core/cli.h"
#include "core/datafolder.h"
#include "core/settingsstore.h"

#include <QCoreApplication>
#include <QTextStream>
#include <unistd.h>

namespace ludora {

int runCliCommand(const CliCommand& command, const GlobalOptions& options, const QString& startedFrom, int argc,
                  char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LUDORA"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const DataFolder folder = resolveDataFolder(options.dataDir, startedFrom);
    SettingsStore settings;
    CatalogueDatabase db;
    Clock clock;
    AppContext ctx = makeContext(folder, settings, clock, nullptr);
    if (command.needsCatalogue) {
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
    CliContext cli{ctx, options.commandArgs, out, err, options.yes, isatty(STDIN_FILENO) != 0};
    const int rc = command.run(cli);
    out.flush();
    err.flush();
    return rc;
}

} // namespace ludora
