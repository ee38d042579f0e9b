#include "launch/simulatorrun.h"

#include "catalogue/clock.h"
#include "launch/pinsubs.h"
#include "launch/processfamily.h"
#include "launch/x11titlewatch.h"

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ludora {

namespace {

void writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // our own output is gone: the simulator goes on all the same
        data += n;
        size -= n;
    }
}

} // namespace

SimulatorRun::SimulatorRun(QObject* parent) : QObject(parent), m_mark(ProcessFamily::newMark()) { }

SimulatorRun::~SimulatorRun()
{
    closeOutputPipes(false);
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
    // Its input stays ours; its output goes to pipes of this run (openOutputPipes),
    // which QProcess does not close when the started process ends.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setInputChannelMode(QProcess::ForwardedInputChannel);
    if (openOutputPipes()) {
        const int out = m_writeFd[0];
        const int err = m_writeFd[1];
        // Runs in the child between fork and exec: async-signal-safe calls only.
        m_process->setChildProcessModifier([out, err] {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            // A game must outlive the front end (closed or killed while the table is
            // played): once nobody reads the pipes, a write fails instead of killing it.
            // An ignored signal stays ignored through exec.
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGPIPE, &ignore, nullptr);
        });
    }
    // Every process of the launch carries the mark, also those a wrapper leaves behind.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ProcessFamily::kMarkVariable), QString::fromLatin1(m_mark));
    m_process->setProcessEnvironment(environment);
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        m_ended = true;
        // For a crash QProcess gives the number of the signal that ended it.
        m_exitCode = code;
        m_crashed = status == QProcess::CrashExit;
        // What it wrote before it ended is in the pipes by now.
        readOutput(0);
        readOutput(1);
        onStartedProcessEnded();
        Q_EMIT processEnded(m_exitCode, m_crashed);
        checkOver();
    });
    m_waiting = true;
    m_startedAt = clockNow();
    m_process->start();
    closeOutputPipes(true);
    // Only the exec itself is waited for: it tells at once whether the program exists.
    if (!m_process->waitForStarted(-1)) {
        if (errorText)
            *errorText = systemStartError(m_process->errorString());
        m_waiting = false;
        delete m_watch;
        m_watch = nullptr;
        delete m_process;
        m_process = nullptr;
        closeOutputPipes(false);
        return false;
    }
    if (m_watch)
        m_watch->setOwner(m_process->processId(), m_mark);
    m_minute = new QTimer(this);
    m_minute->setInterval(m_progressMs);
    connect(m_minute, &QTimer::timeout, this, [this] { Q_EMIT stillRunning(secondsRun()); });
    m_minute->start();
    return true;
}

bool SimulatorRun::openOutputPipes()
{
    for (int channel = 0; channel < 2; ++channel) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            closeOutputPipes(false);
            return false;
        }
        m_readFd[channel] = fds[0];
        m_writeFd[channel] = fds[1];
        ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        m_notifier[channel] = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
        connect(m_notifier[channel], &QSocketNotifier::activated, this, [this, channel] { readOutput(channel); });
    }
    return true;
}

void SimulatorRun::closeOutputPipes(bool writeEndsOnly)
{
    for (int channel = 0; channel < 2; ++channel) {
        if (m_writeFd[channel] >= 0)
            ::close(m_writeFd[channel]);
        m_writeFd[channel] = -1;
        if (writeEndsOnly)
            continue;
        delete m_notifier[channel];
        m_notifier[channel] = nullptr;
        if (m_readFd[channel] >= 0)
            ::close(m_readFd[channel]);
        m_readFd[channel] = -1;
    }
}

void SimulatorRun::readOutput(int channel)
{
    const int fd = m_readFd[channel];
    if (fd < 0)
        return;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            m_tail.append(channel + 1, QByteArrayView(buffer, n));
            if (m_echo)
                writeAll(channel == 0 ? STDOUT_FILENO : STDERR_FILENO, buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) { // every process that held it has ended
            if (m_notifier[channel]) { // this may be its own signal: let it go later
                m_notifier[channel]->setEnabled(false);
                m_notifier[channel]->deleteLater();
            }
            m_notifier[channel] = nullptr;
            ::close(fd);
            m_readFd[channel] = -1;
            if (!outputOpen())
                checkOver();
        }
        return; // EAGAIN: nothing more for now
    }
}

QDateTime SimulatorRun::clockNow() const
{
    return m_clock ? m_clock->now() : QDateTime::currentDateTime();
}

qint64 SimulatorRun::secondsRun() const
{
    if (!m_startedAt.isValid())
        return 0;
    return std::max<qint64>(0, m_startedAt.secsTo(m_over ? m_endedAt : clockNow()));
}

RunEnd SimulatorRun::runEnd() const
{
    RunEnd end;
    end.crashed = m_crashed;
    end.exitCode = m_exitCode;
    end.seconds = secondsRun();
    end.lines = m_tail.lines();
    return end;
}

void SimulatorRun::checkOver()
{
    if (m_over || !m_ended || m_waiting)
        return;
    readOutput(0);
    readOutput(1);
    if (m_over) // the reads saw the end of the output and finished the run
        return;
    // What a wrapper left behind may still be writing: hear it to its end, as long
    // as processes of the launch live (one that left the launch cannot hold us up).
    if (outputOpen() && !m_familyGone) {
        if (m_drain)
            return;
        auto* family = new MarkedProcessesWatch(m_mark, this);
        if (family->start()) {
            m_drain = family;
            connect(family, &MarkedProcessesWatch::allEnded, this, [this] {
                m_familyGone = true;
                checkOver();
            });
            return;
        }
        delete family;
        m_familyGone = true;
        // The last of them may have written its last lines while it was being looked for.
        readOutput(0);
        readOutput(1);
        if (m_over)
            return;
    }
    m_tail.finish();
    m_endedAt = clockNow();
    m_over = true;
    if (m_minute)
        m_minute->stop();
    Q_EMIT runOver();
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
    checkOver();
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
