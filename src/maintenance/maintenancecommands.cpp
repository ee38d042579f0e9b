#include "maintenance/maintenancecommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "catalogue/dberror.h"
#include "catalogue/filesystem.h"
#include "maintenance/backup.h"
#include "maintenance/clscrc.h"
#include "maintenance/purge.h"
#include "maintenance/refreshdates.h"
#include "maintenance/resetpaths.h"
#include "maintenance/resetplays.h"
#include "launch/simulatorpath.h"
#include "maintenance/simulatorsetting.h"

#include <QFileInfo>

namespace ludora {

namespace {

// The window's questions, one line each on a terminal.
QString terminalText(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

bool noArguments(CliContext& cli, const QString& usage)
{
    if (cli.args.isEmpty())
        return true;
    cli.err << "ludora: unexpected argument '" << cli.args.first() << "'\nusage: ludora " << usage << Qt::endl;
    return false;
}

int failed(CliContext& cli, const DbError& error)
{
    cli.err << "ludora: " << terminalText(error.description) << Qt::endl;
    return CliFailed;
}

int notConfirmed(CliContext& cli)
{
    cli.err << "Nothing changed." << Qt::endl;
    return CliFailed;
}

int runPurge(CliContext& cli)
{
    if (!noArguments(cli, QStringLiteral("purge")))
        return CliUsage;
    if (!cli.confirm(terminalText(
            QStringLiteral("This function will remove all tables that cannot befound from the database\r"
                           "Use the RESET PATHS function If you have simply moved your files to a new location\r"
                           "Are you sure you want to continue?"))))
        return notConfirmed(cli);
    DbError error;
    const int removed = purgeMissingTables(*cli.app.catalogue, &error);
    if (removed < 0)
        return failed(cli, error);
    cli.out << removed << Qt::endl;
    return CliOk;
}

int runRefreshDates(CliContext& cli)
{
    if (!noArguments(cli, QStringLiteral("refresh-dates")))
        return CliUsage;
    if (!cli.confirm(QStringLiteral("Update all file dates?")))
        return notConfirmed(cli);
    DbError error;
    const int changed = RefreshFileDates(*cli.app.catalogue, &error);
    if (changed < 0)
        return failed(cli, error);
    cli.out << changed << Qt::endl;
    return CliOk;
}

int runResetPlays(CliContext& cli)
{
    const bool withHistory = cli.takeFlag(QStringLiteral("--history"));
    const bool keepHistory = cli.takeFlag(QStringLiteral("--keep-history"));
    const QString usage = QStringLiteral("reset-plays [--history | --keep-history]");
    if (!noArguments(cli, usage))
        return CliUsage;
    if (withHistory && keepHistory) {
        cli.err << "ludora: --history and --keep-history exclude each other\nusage: ludora " << usage << Qt::endl;
        return CliUsage;
    }
    if (!cli.confirm(
            terminalText(QStringLiteral("This function sets the number of times played for all tables back to 0\r"
                                        "Are you sure you want to continue?"))))
        return notConfirmed(cli);
    // Without either option the terminal is asked; --yes alone never throws the history away.
    bool clearHistory = withHistory;
    if (!withHistory && !keepHistory && !cli.assumeYes && cli.interactive)
        clearHistory = cli.confirm(terminalText(ClearHistoryQuestion));
    DbError error;
    const int changed = resetTimesPlayed(*cli.app.catalogue, &error, clearHistory);
    if (changed < 0)
        return failed(cli, error);
    cli.out << changed << Qt::endl;
    return CliOk;
}

int runResetPaths(CliContext& cli)
{
    const QString usage = QStringLiteral("reset-paths TYPE EXISTING NEW   (TYPE: Table, Picture, Flyer or Rules)");
    if (cli.args.size() != 3) {
        cli.err << "usage: ludora " << usage << Qt::endl;
        return CliUsage;
    }
    std::optional<PathType> type;
    for (const PathType t : {PathType::Table, PathType::Picture, PathType::Flyer, PathType::Rules})
        if (cli.args[0].compare(pathTypeTag(t), Qt::CaseInsensitive) == 0)
            type = t;
    if (!type) {
        cli.err << "ludora: unknown path type '" << cli.args[0] << "'\nusage: ludora " << usage << Qt::endl;
        return CliUsage;
    }
    if (cli.args[1].trimmed().isEmpty() || cli.args[2].trimmed().isEmpty()) {
        cli.err << "ludora: Both EXISTING and NEW paths are required!" << Qt::endl;
        return CliUsage;
    }
    DbError error;
    const auto result = ResetPaths(*cli.app.catalogue, *type, cli.args[1], cli.args[2], &error);
    if (!result)
        return failed(cli, error);
    if (!result->catalogueEmpty)
        cli.err << "Paths Changed" << Qt::endl;
    cli.out << result->changed << Qt::endl;
    return CliOk;
}

int runBackup(CliContext& cli)
{
    if (!noArguments(cli, QStringLiteral("backup")))
        return CliUsage;
    DbError error;
    if (!backupCatalogue(*cli.app.catalogue, backupFilePath(cli.app.dataFolder), &error))
        return failed(cli, error);
    cli.out << terminalText(backupDoneMessage(cli.app.dataFolder)) << Qt::endl;
    return CliOk;
}

int runSetSimulator(CliContext& cli)
{
    const QString usage = QStringLiteral("set-simulator PATH [--args TEMPLATE]");
    const bool hasArgs = std::any_of(cli.args.begin(), cli.args.end(), [](const QString& a) {
        return a == QLatin1String("--args") || a.startsWith(QLatin1String("--args="));
    });
    QString argumentTemplate;
    if (!cli.takeOption(QStringLiteral("--args"), &argumentTemplate))
        return CliUsage;
    if (cli.args.size() != 1) {
        cli.err << "usage: ludora " << usage << Qt::endl;
        return CliUsage;
    }
    const QString path = cli.args.first();
    if (const QString problem = simulatorProgramProblem(path); !problem.isEmpty()) {
        cli.err << "ludora: Please select a valid Executable: " << problem << Qt::endl;
        return CliFailed;
    }
    if (const QString problem = hasArgs ? simulatorArgumentsProblem(argumentTemplate) : QString(); !problem.isEmpty()) {
        cli.err << "ludora: " << problem << Qt::endl;
        return CliFailed;
    }
    storeSimulatorPath(cli.app, path);
    if (hasArgs)
        storeSimulatorArguments(cli.app, argumentTemplate.trimmed());
    cli.out << cli.app.simulatorPath << Qt::endl;
    return CliOk;
}

int runCrc(CliContext& cli)
{
    if (cli.args.isEmpty()) {
        cli.err << "usage: ludora crc FILE..." << Qt::endl;
        return CliUsage;
    }
    int rc = CliOk;
    clsCRC crc;
    for (const QString& path : cli.args) {
        if (FileSystem::FolderExists(path)) {
            cli.err << "ludora: " << path << ": is a folder" << Qt::endl;
            rc = CliFailed;
            continue;
        }
        const CrcFileResult r = crc.CalculateFile(path);
        if (r.kind == CrcFileResult::Kind::NotFound) {
            const bool there = QFileInfo::exists(path); // a FIFO or a device: never read
            cli.err << "ludora: " << path << (there ? ": not a regular file" : ": file not found") << Qt::endl;
            rc = CliFailed;
            continue;
        }
        cli.out << CatalogueCrcText(r) << "  " << path << '\n';
    }
    return rc;
}

} // namespace

void registerMaintenanceCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("crc"), QStringLiteral("crc FILE..."),
                  QStringLiteral("print each file's catalogue CRC text"), false, runCrc});
    registry.add({QStringLiteral("purge"), QStringLiteral("purge [--yes]"),
                  QStringLiteral("remove the tables whose file is gone (asks unless --yes)"), true, runPurge});
    registry.add({QStringLiteral("refresh-dates"), QStringLiteral("refresh-dates [--yes]"),
                  QStringLiteral("set every file date from the table files (asks unless --yes)"), true,
                  runRefreshDates});
    registry.add({QStringLiteral("reset-plays"), QStringLiteral("reset-plays [--yes] [--history | --keep-history]"),
                  QStringLiteral("set every play count to 0 (asks unless --yes); --history clears the history too"),
                  true, runResetPlays});
    registry.add({QStringLiteral("reset-paths"), QStringLiteral("reset-paths TYPE EXISTING NEW"),
                  QStringLiteral("move stored paths (Table, Picture, Flyer, Rules) to a new folder"), true,
                  runResetPaths});
    registry.add({QStringLiteral("backup"), QStringLiteral("backup"),
                  QStringLiteral("copy the catalogue to pinball.BU beside it"), true, runBackup});
    registry.add({QStringLiteral("set-simulator"), QStringLiteral("set-simulator PATH [--args TEMPLATE]"),
                  QStringLiteral("set the simulator's program and its argument template"), false, runSetSimulator});
}

} // namespace ludora
