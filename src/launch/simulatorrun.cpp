#include "launch/simulatorrun.h"

#include "launch/pinsubs.h"
#include "launch/processfamily.h"
#include "launch/x11titlewatch.h"

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>

namespace ludora {

SimulatorRun::SimulatorRun(QObject* parent) : QObject(parent), m_mark(ProcessFamily::newMark()) { }

SimulatorRun::~SimulatorRun()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Destroying a QProcess kills its program. A game in progress must outlive the
        // front end (closed while the table is played), so the process object is let go.
        m_process->disconnect(this);
        m_process->setParent(nullptr);
        m_process = nullptr;
    }
}

bool SimulatorRun::watchTitles(const QString& display, const QString& baseName)
{
    delete m_watch;
    m_watch = new X11TitleWatch(display, busyWindowTitle(baseName), tableWindowTitle(baseName), this);
    if (!m_watch->isConnected()) {
        delete m_watch;
        m_watch = nullptr;
        return false;
    }
    // Only this launch's windows count, even before its process is known.
    m_watch->setOwner(0, m_mark);
    connect(m_watch, &X11TitleWatch::busyWindowAppeared, this, &SimulatorRun::tableShown);
    connect(m_watch, &X11TitleWatch::finished, this, [this](bool closed) {
        m_closeRequested = closed;
        endWait();
    });
    return true;
}

bool SimulatorRun::start(const SimulatorCommand& command, const QString& workingDirectory, QString* errorText)
{
    m_process = new QProcess(this);
    m_process->setProgram(command.program);
    m_process->setArguments(command.arguments);
    if (!workingDirectory.isEmpty())
        m_process->setWorkingDirectory(workingDirectory);
    // The simulator talks to its own terminal, if any, not to our pipes.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setInputChannelMode(QProcess::ForwardedInputChannel);
    // Every process of the launch carries the mark, also those a wrapper leaves behind.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ProcessFamily::kMarkVariable), QString::fromLatin1(m_mark));
    m_process->setProcessEnvironment(environment);
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        m_ended = true;
        m_exitCode = code;
        m_crashed = status == QProcess::CrashExit;
        onStartedProcessEnded();
        Q_EMIT processEnded(m_exitCode, m_crashed);
    });
    m_waiting = true;
    m_process->start();
    // Only the exec itself is waited for: it tells at once whether the program exists.
    if (!m_process->waitForStarted(-1)) {
        if (errorText)
            *errorText = systemStartError(m_process->errorString());
        m_waiting = false;
        delete m_watch;
        m_watch = nullptr;
        delete m_process;
        m_process = nullptr;
        return false;
    }
    if (m_watch)
        m_watch->setOwner(m_process->processId(), m_mark);
    return true;
}

void SimulatorRun::onStartedProcessEnded()
{
    if (!m_waiting)
        return;
    if (m_watch && !m_watch->isFinished()) {
        if (m_watch->busyWindowShown())
            return; // the table is still played: the watch ends the wait
        // A wrapper that ended before the simulator showed its table: wait while
        // the processes it left behind run (or until the watch sees the table come
        // and go).
        auto* family = new MarkedProcessesWatch(m_mark, this);
        if (family->start()) {
            m_family = family;
            connect(family, &MarkedProcessesWatch::allEnded, this, [this] {
                if (m_watch && m_watch->busyWindowShown())
                    return;
                endWait();
            });
            return;
        }
        delete family;
    }
    endWait();
}

bool SimulatorRun::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 SimulatorRun::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void SimulatorRun::endWait()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    if (m_watch)
        m_watch->deleteLater();
    m_watch = nullptr;
    if (m_family)
        m_family->deleteLater();
    m_family = nullptr;
    Q_EMIT waitEnded();
}

void SimulatorRun::waitForWaitEnd()
{
    if (!m_waiting)
        return;
    QEventLoop loop;
    connect(this, &SimulatorRun::waitEnded, &loop, &QEventLoop::quit);
    loop.exec();
}

void SimulatorRun::waitForProcessEnd()
{
    if (!isRunning())
        return;
    QEventLoop loop;
    connect(this, &SimulatorRun::processEnded, &loop, &QEventLoop::quit);
    loop.exec();
}

QString systemStartError(const QString& qtErrorString)
{
    // Qt reports "execve: No such file or directory" or "Process failed to start: ...".
    QString text = qtErrorString;
    const qsizetype colon = text.lastIndexOf(QStringLiteral(": "));
    if (colon >= 0)
        text = text.mid(colon + 2);
    return text.trimmed().isEmpty() ? qtErrorString : text.trimmed();
}

} // namespace ludora
