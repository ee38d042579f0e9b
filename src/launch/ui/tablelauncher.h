#pragma once

#include "core/ui/frmsplash.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace ludora {

struct AppContext;
class MainWindowApi;
class SimulatorRun;
class SoundPlayer;

// Starts the simulator on one catalogued table and records the play.
//
// PlayTable counts the play, shows the busy window with the table's name, plays
// the start sound, starts the simulator, minimizes the main window when asked to,
// and returns. The wait for the simulator then goes on in the program's event
// loop, so the main window stays responsive; when it ends the main window is put
// back into the state it had when PlayTable was called. Every launch keeps its
// own process, wait and noted window state, so a second launch started while one
// waits does not disturb the first.
//
// Every start goes into the play history with its outcome. After a failed start a
// message tells the simulator's reason, its last lines and what to do; it waits
// while another table is still being played, so it never covers a game.
class TableLauncher : public QObject {
    Q_OBJECT
public:
    TableLauncher(AppContext& ctx, MainWindowApi& main, QObject* parent = nullptr);
    ~TableLauncher() override;

    // True when the simulator was started. Failures have been shown to the user by
    // then; a play that was counted stays counted.
    bool PlayTable(const QString& fileName, const QString& displayName, qint64 recordId);

    // Launches whose wait has not ended yet.
    int waitingCount() const;
    const QList<SimulatorRun*>& runs() const { return m_runs; }
    frmSplash* busyWindow() const { return m_splash; }

    // The sounds go through this player (tests give a recording one).
    void setSoundPlayer(SoundPlayer* player);
    SoundPlayer& soundPlayer() const;
    // The X display whose window titles are watched. By default the display the
    // program runs on when that is X11; empty: only the simulator's end ends a wait.
    void setWatchedDisplay(const QString& display);
    QString watchedDisplay() const { return m_display; }

Q_SIGNALS:
    // The simulator was started for that table.
    void launchStarted(qint64 recordId);
    // A launch's wait ended and the main window was put back.
    void launchEnded(qint64 recordId);
    // The simulator's run is over and its start judged (after the failure's message, if any).
    void startJudged(qint64 recordId, bool failed);

private:
    void fail(const QString& text, int noted, std::optional<qint64> startId);
    void restoreWindow(int noted);
    void onRunOver(SimulatorRun* run, qint64 recordId, const QString& fileName, const QString& displayName);
    void showPendingFailures();

    AppContext& m_ctx;
    MainWindowApi& m_main;
    QPointer<frmSplash> m_splash;
    SoundPlayer* m_sounds = nullptr;
    QString m_display;
    QList<SimulatorRun*> m_runs;
    QStringList m_pendingFailures; // messages waiting for the games under way to end
    bool m_showingFailure = false;
};

} // namespace ludora
