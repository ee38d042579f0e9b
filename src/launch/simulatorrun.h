#pragma once

#include "launch/simulatorcommand.h"

#include <QObject>
#include <QString>

class QProcess;

namespace ludora {

class X11TitleWatch;

// One run of the simulator and the wait for it. The wait is event-driven: it ends
// when the simulator's process ends, or, when the titles of an X11 display are
// watched, once the table's busy window has come and gone (the table's window is
// then asked to close). A started process that ends early (a wrapper script that
// starts the simulator and exits) does not end the wait while the watch sees the
// table's window or processes of the launch still run. Each run has its own
// process and watch, so two runs at once never mix up each other's state.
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

private:
    void endWait();
    void onStartedProcessEnded();

    QProcess* m_process = nullptr;
    X11TitleWatch* m_watch = nullptr;
    QObject* m_family = nullptr; // the launch's other processes, once the started one ended
    QByteArray m_mark;
    bool m_waiting = false;
    bool m_ended = false;
    bool m_crashed = false;
    bool m_closeRequested = false;
    int m_exitCode = -1;
};

// The text a failed start reports, without Qt's prefix: the system's own words
// ("No such file or directory", "Permission denied").
QString systemStartError(const QString& qtErrorString);

} // namespace ludora
