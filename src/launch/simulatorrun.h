#pragma once

#include "launch/outputtail.h"
#include "launch/simulatorcommand.h"
#include "launch/startoutcome.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class QProcess;
class QSocketNotifier;
class QTimer;

namespace ludora {

class Clock;
class X11TitleWatch;

// One run of the simulator and the wait for it. The wait is event-driven: it ends
// when the simulator's process ends, or, when the titles of an X11 display are
// watched, once the table's busy window has come and gone (the table's window is
// then asked to close). A started process that ends early (a wrapper script that
// starts the simulator and exits) does not end the wait while the watch sees the
// table's window or processes of the launch still run. Each run has its own
// process and watch, so two runs at once never mix up each other's state.
//
// What the simulator prints on its standard output and error comes through pipes
// of the run's own (still echoed to ours, so a terminal shows it as before); the
// last lines are kept. The pipes stay open in whatever the launch leaves behind, so
// a simulator started by a wrapper that ended is never cut off. Once the process
// has ended and the wait is over, the run is over: runOver() tells how it went.
class SimulatorRun : public QObject {
    Q_OBJECT
public:
    explicit SimulatorRun(QObject* parent = nullptr);
    // A simulator that is still running is left running.
    ~SimulatorRun() override;

    // Watches the titles "Visual Pinball - [baseName*]" and "Visual Pinball - [baseName]"
    // on that X display (empty: $DISPLAY). Call before start(). False when the display
    // cannot be reached; the process end alone then ends the wait.
    bool watchTitles(const QString& display, const QString& baseName);
    // Where the start and end times come from (default: the system's clock).
    void setClock(const Clock* clock) { m_clock = clock; }
    // How often stillRunning() comes while it runs (default: every minute).
    void setProgressInterval(int milliseconds) { m_progressMs = milliseconds; }
    // Whether the simulator's output is echoed to our own standard output and error.
    void setEchoOutput(bool echo) { m_echo = echo; }

    // Starts the program with its arguments in that folder (empty: the current one).
    // False with the system's own description when it cannot be started.
    bool start(const SimulatorCommand& command, const QString& workingDirectory, QString* errorText);

    bool isWaiting() const { return m_waiting; }
    bool isRunning() const;
    bool hasEnded() const { return m_ended; }
    int exitCode() const { return m_exitCode; }
    bool crashed() const { return m_crashed; }
    bool closeRequested() const { return m_closeRequested; }
    qint64 processId() const;
    // Seconds since the start, by the clock (to the end once the run is over).
    qint64 secondsRun() const;
    const QStringList& outputLines() const { return m_tail.lines(); }
    bool isOver() const { return m_over; }
    // Valid once the run is over.
    RunEnd runEnd() const;
    StartOutcome outcome() const { return judgeStart(runEnd()); }

    // Runs a local event loop until the wait ends (or the process ends when
    // untilProcessEnds). Events of the rest of the program go on being handled.
    void waitForWaitEnd();
    void waitForProcessEnd();

Q_SIGNALS:
    // The watch saw the table's busy window of this launch.
    void tableShown();
    // Once per run: the process ended, or the table's window came and went.
    void waitEnded();
    void processEnded(int exitCode, bool crashed);
    // Once per run: the process has ended and the wait is over.
    void runOver();
    // Every minute (setProgressInterval) while the simulator runs, with the seconds so far.
    void stillRunning(qint64 seconds);

private:
    void endWait();
    void onStartedProcessEnded();
    bool openOutputPipes();
    void closeOutputPipes(bool writeEndsOnly);
    void readOutput(int channel);
    void checkOver();
    bool outputOpen() const { return m_readFd[0] >= 0 || m_readFd[1] >= 0; }
    QDateTime clockNow() const;

    QProcess* m_process = nullptr;
    X11TitleWatch* m_watch = nullptr;
    QObject* m_family = nullptr; // the launch's other processes, once the started one ended
    QByteArray m_mark;
    bool m_waiting = false;
    bool m_ended = false;
    bool m_crashed = false;
    bool m_closeRequested = false;
    int m_exitCode = -1;
    const Clock* m_clock = nullptr;
    bool m_echo = true;
    bool m_over = false;
    QDateTime m_startedAt;
    QDateTime m_endedAt;
    OutputTail m_tail;
    int m_readFd[2] = {-1, -1}; // our ends of the simulator's standard output and error
    int m_writeFd[2] = {-1, -1}; // its ends, closed here once it runs
    QSocketNotifier* m_notifier[2] = {nullptr, nullptr};
    QTimer* m_minute = nullptr;
    int m_progressMs = 60 * 1000;
    QObject* m_drain = nullptr; // the launch's processes, while they may still write
    bool m_familyGone = false;
};

// The text a failed start reports, without Qt's prefix: the system's own words
// ("No such file or directory", "Permission denied").
QString systemStartError(const QString& qtErrorString);

} // namespace ludora
