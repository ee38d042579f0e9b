#include "launch/ui/tablelauncher.h"

#include "core/appcontext.h"
#include "core/ui/frmsplash.h"
#include "launch/failureadvice.h"
#include "launch/launchplan.h"
#include "launch/pinsubs.h"
#include "launch/simulatorrun.h"
#include "launch/starthistory.h"
#include "launch/ui/soundplayer.h"
#include "ui/mainwindowapi.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

namespace ludora {

TableLauncher::TableLauncher(AppContext& ctx, MainWindowApi& main, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_main(main)
{
    // Titles are only watched where our own windows live on X11; on Wayland or
    // offscreen the simulator's end alone ends the wait.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        m_display = qEnvironmentVariable("DISPLAY");
}

TableLauncher::~TableLauncher()
{
    // The runs are children: a simulator that still runs is left running.
    delete m_splash;
}

void TableLauncher::setSoundPlayer(SoundPlayer* player)
{
    m_sounds = player;
}

SoundPlayer& TableLauncher::soundPlayer() const
{
    return m_sounds ? *m_sounds : defaultSoundPlayer();
}

void TableLauncher::setWatchedDisplay(const QString& display)
{
    m_display = display;
}

int TableLauncher::waitingCount() const
{
    int n = 0;
    for (const SimulatorRun* r : m_runs)
        n += r->isWaiting() ? 1 : 0;
    return n;
}

void TableLauncher::restoreWindow(int noted)
{
    QWidget* w = m_main.mainWidget();
    if (!w)
        return;
    const auto state = Qt::WindowStates::fromInt(static_cast<Qt::WindowStates::Int>(noted));
    const bool wasMinimized = w->windowState() & Qt::WindowMinimized;
    if (w->windowState() != state)
        w->setWindowState(state);
    // Coming back from the game: bring the catalogue to the front.
    if (wasMinimized && !(state & Qt::WindowMinimized) && w->isVisible()) {
        w->raise();
        w->activateWindow();
    }
}

void TableLauncher::fail(const QString& text, int noted, std::optional<qint64> startId)
{
    StartHistory::failBeforeRun(m_ctx, startId, text);
    // The busy window stays on top: take it away before the message comes.
    if (m_splash)
        m_splash->hide();
    if (m_ctx.prompts)
        m_ctx.prompts->message(m_main.mainWidget(), text, applicationTitle(), PromptIcon::Critical, PromptButtons::Ok);
    restoreWindow(noted);
}

bool TableLauncher::PlayTable(const QString& fileName, const QString& displayName, qint64 recordId)
{
    // First of all: the play counts even when the launch fails or no simulator is set.
    if (!CountPlay(m_ctx, recordId))
        return false;
    const std::optional<qint64> startId = StartHistory::begin(m_ctx, recordId);

    QWidget* w = m_main.mainWidget();
    // The state to come back to. A window minimized for this play (Enter
    // minimizes before it plays) comes back unminimized, since a cabinet often
    // has no task bar to bring it back from; one minimized by a game still
    // under way stays so until that game ends.
    Qt::WindowStates current = w ? w->windowState() : Qt::WindowNoState;
    if (waitingCount() == 0)
        current &= ~Qt::WindowMinimized;
    const int noted = int(current.toInt());

    if (m_ctx.simulatorPath.isEmpty()) {
        StartHistory::failBeforeRun(m_ctx, startId, LaunchMessages::NoSimulator);
        if (m_ctx.prompts)
            m_ctx.prompts->message(w, LaunchMessages::NoSimulator, applicationTitle(), PromptIcon::Information,
                                   PromptButtons::Ok);
        m_main.showSimulatorSettings();
        restoreWindow(noted);
        return false;
    }

    const LaunchPlan plan = planLaunch(m_ctx, fileName);
    if (folderMissing(plan.workingDirectory)) {
        fail(LaunchMessages::NotFound, noted, startId);
        return false;
    }

    if (!m_splash)
        m_splash = new frmSplash(w);
    m_splash->setStatusHighlighted(false);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_splash->setStatus(displayName);
    m_splash->showAndPaint();

    if (m_ctx.soundOn) {
        const QString sound = m_ctx.resource(QStringLiteral("Pinball.wav"));
        if (!sound.isEmpty())
            soundPlayer().playToEnd(sound);
    }

    if (folderMissing(plan.simulatorFolder)) {
        fail(LaunchMessages::NotFound, noted, startId);
        return false;
    }
    auto* run = new SimulatorRun(this);
    run->setClock(m_ctx.clock);
    if (!m_display.isEmpty())
        run->watchTitles(m_display, plan.baseName);
    // Connected before the start, so even a simulator that ends at once is seen ending.
    connect(run, &SimulatorRun::waitEnded, this, [this, noted, recordId] {
        restoreWindow(noted);
        Q_EMIT launchEnded(recordId);
        showPendingFailures();
    });
    StartHistory::follow(m_ctx, startId, *run);
    connect(run, &SimulatorRun::runOver, this,
            [this, run, recordId, fileName, displayName] { onRunOver(run, recordId, fileName, displayName); });
    QString startError;
    if (!run->start(plan.command, plan.workingDirectory, &startError)) {
        delete run;
        fail(startError, noted, startId);
        return false;
    }
    m_runs.append(run);

    if (m_ctx.minimizeOnPlay && w)
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
    m_splash->hide();
    Q_EMIT launchStarted(recordId);
    return true;
}

void TableLauncher::onRunOver(SimulatorRun* run, qint64 recordId, const QString& fileName, const QString& displayName)
{
    m_runs.removeOne(run);
    run->deleteLater();
    const StartOutcome outcome = run->outcome();
    if (outcome.failed)
        m_pendingFailures << failedStartMessage(displayName, outcome, failureAdvice(fileName, outcome),
                                                run->outputLines());
    showPendingFailures();
    Q_EMIT startJudged(recordId, outcome.failed);
}

void TableLauncher::showPendingFailures()
{
    // A game under way is never covered by a message: they wait for it to end.
    if (m_showingFailure || waitingCount() > 0)
        return;
    m_showingFailure = true;
    while (!m_pendingFailures.isEmpty()) {
        const QString text = m_pendingFailures.takeFirst();
        if (m_ctx.prompts)
            m_ctx.prompts->message(m_main.mainWidget(), text, applicationTitle(), PromptIcon::Critical,
                                   PromptButtons::Ok);
    }
    m_showingFailure = false;
}

} // namespace ludora
