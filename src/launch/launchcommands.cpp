#include "launch/launchcommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "catalogue/filesystem.h"
#include "launch/launchplan.h"
#include "launch/pinsubs.h"
#include "launch/simulatorpath.h"
#include "launch/simulatorrun.h"
#include "launch/starthistory.h"

#include <QEventLoop>

namespace ludora {

namespace {

// The X display whose window titles are watched: the one a graphical program
// started from here would use. A Wayland session runs the simulator's own end.
QString watchedDisplay()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    return qEnvironmentVariable("DISPLAY");
}

int runPlay(CliContext& cli)
{
    QString simulator;
    if (!cli.takeOption(QStringLiteral("--simulator"), &simulator))
        return CliUsage;
    bool ok = false;
    const qint64 id = cli.args.size() == 1 ? cli.args.first().toLongLong(&ok) : 0;
    if (!ok) {
        cli.err << "ludora: usage: play ID [--simulator PATH]" << Qt::endl;
        return CliUsage;
    }
    AppContext& ctx = cli.app;
    if (!simulator.isEmpty()) {
        // This run only; the VPEXE setting stays as it is. The same rule as
        // set-simulator: a bare name is looked up in PATH.
        const QString resolved = resolveSimulatorProgram(simulator);
        ctx.simulatorPath = resolved.isEmpty() ? simulator : resolved;
    }
    DbError error;
    const auto rows = statements::fileAndNameById(*ctx.catalogue, id, &error);
    if (!rows) {
        cli.err << "ludora: " << error.description << Qt::endl;
        return CliFailed;
    }
    if (rows->isEmpty()) {
        cli.err << "ludora: no table has the ID " << id << Qt::endl;
        return CliFailed;
    }
    const QString fileName = rows->first().text(TableColumn::FileName);
    const QString displayName = rows->first().text(TableColumn::DisplayName);
    // Like a double-click in the tree: a table whose file is gone starts nothing.
    if (!FileSystem::FileExists(fileName)) {
        cli.err << "ludora: the table's file is missing: " << fileName << Qt::endl;
        return CliFailed;
    }

    // The play counts even when the launch then fails.
    if (!CountPlay(ctx, id, &error)) {
        cli.err << "ludora: " << error.description << Qt::endl;
        return CliFailed;
    }
    const std::optional<qint64> startId = StartHistory::begin(ctx, id);
    if (ctx.simulatorPath.isEmpty()) {
        StartHistory::failBeforeRun(ctx, startId, LaunchMessages::NoSimulator);
        cli.err << "ludora: " << LaunchMessages::NoSimulator << Qt::endl;
        return CliFailed;
    }
    const LaunchPlan plan = planLaunch(ctx, fileName);
    if (folderMissing(plan.workingDirectory) || folderMissing(plan.simulatorFolder)) {
        StartHistory::failBeforeRun(ctx, startId, LaunchMessages::NotFound);
        cli.err << "ludora: " << LaunchMessages::NotFound << " (" << ctx.simulatorPath << ")" << Qt::endl;
        return CliFailed;
    }
    // A simulator that is gone or not executable is named, with the reason.
    if (const QString problem = simulatorProgramProblem(ctx.simulatorPath); !problem.isEmpty()) {
        StartHistory::failBeforeRun(ctx, startId, problem);
        cli.err << "ludora: the simulator cannot be started: " << problem << Qt::endl;
        return CliFailed;
    }

    SimulatorRun run;
    run.setClock(ctx.clock);
    StartHistory::follow(ctx, startId, run);
    const QString display = watchedDisplay();
    if (!display.isEmpty())
        run.watchTitles(display, plan.baseName);
    QString startError;
    cli.err << "Playing " << displayName << Qt::endl;
    if (!run.start(plan.command, plan.workingDirectory, &startError)) {
        StartHistory::failBeforeRun(ctx, startId, startError);
        cli.err << "ludora: " << ctx.simulatorPath << ": " << startError << Qt::endl;
        return CliFailed;
    }
    // After the close request the simulator still has to end before its status is
    // known; a wrapper's simulator may outlive the wrapper: the run is over when both are.
    if (!run.isOver()) {
        QEventLoop loop;
        QObject::connect(&run, &SimulatorRun::runOver, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const StartOutcome outcome = run.outcome();
    if (outcome.failed)
        cli.err << "ludora: the start failed: " << terminalText(outcome.reason) << Qt::endl;
    if (run.crashed())
        return CliFailed;
    if (run.exitCode() == 0 && outcome.failed)
        return CliFailed;
    return run.exitCode();
}

} // namespace

void registerLaunchCommands(CliRegistry& registry)
{
    registry.add(CliCommand{
        QStringLiteral("play"),
        QStringLiteral("play ID [--simulator PATH]"),
        QStringLiteral(
            "play a table: count the play, start the simulator (VPEXE, or PATH), wait; exits with its status"),
        true,
        runPlay,
    });
}

} // namespace ludora
