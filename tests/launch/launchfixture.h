#pragma once

// Shared by the launcher's tests: tables for the stand-in simulator, its logs and
// the FIFOs that hold it in play.

#include "support/ownxserver.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>
#include <QEventLoop>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ludora::test {

inline QString fakeSimulator()
{
    return QStringLiteral(FAKEVP_PATH);
}

// Writes a table file whose lines tell the stand-in what to do ("exit 3", "hold", "x11").
inline QString writeTable(const QString& path, const QStringList& script)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(script.join(QLatin1Char('\n')).toUtf8() + "\n");
    return path;
}

// The stand-in writes its logs, and looks for its FIFOs, in this folder.
inline void useLogFolder(const QString& folder)
{
    QDir().mkpath(folder);
    qputenv("FAKEVP_LOGDIR", folder.toLocal8Bit());
}

// Makes the FIFO that holds the stand-in for the table with that base name.
inline bool makeHold(const QString& folder, const QString& baseName)
{
    const QByteArray p = (folder + QLatin1Char('/') + baseName + QStringLiteral(".hold")).toLocal8Bit();
    return mkfifo(p.constData(), 0600) == 0;
}

// Lets the stand-in go on: opening and closing the FIFO ends its read.
inline void release(const QString& folder, const QString& baseName)
{
    const QByteArray p = (folder + QLatin1Char('/') + baseName + QStringLiteral(".hold")).toLocal8Bit();
    const int fd = ::open(p.constData(), O_WRONLY);
    if (fd >= 0)
        ::close(fd);
}

namespace detail {

inline QByteArray holdPath(const QString& folder, const QString& baseName)
{
    return QFile::encodeName(folder + QLatin1Char('/') + baseName + QStringLiteral(".hold"));
}

// Opens the FIFO's writing end: the open returns when the stand-in opens the
// reading end to wait on it. A stand-in that never comes is given up after
// timeout: the reading end is then opened here, which ends the open. -1 then.
inline int openWhenHeld(const QByteArray& fifo, std::chrono::milliseconds timeout)
{
    std::promise<int> result;
    std::future<int> done = result.get_future();
    std::thread opener([&] { result.set_value(::open(fifo.constData(), O_WRONLY)); });
    if (done.wait_for(timeout) == std::future_status::ready) {
        opener.join();
        return done.get();
    }
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    opener.join();
    const int writer = done.get();
    if (writer >= 0)
        ::close(writer);
    if (reader >= 0)
        ::close(reader);
    return -1;
}

} // namespace detail

// Like release(), for a stand-in that may never come (it then gives up after
// 30 s). It looks every 20 ms, and that pace is what the command-line play test
// relies on: the release must not come before `ludora play` has seen the table's
// windows, which the command does not report (see HeldStandIn for a wait on the
// hold itself).
inline void releaseWhenHeld(const QString& folder, const QString& baseName)
{
    const QByteArray p = (folder + QLatin1Char('/') + baseName + QStringLiteral(".hold")).toLocal8Bit();
    for (int i = 0; i < 1500; ++i) {
        const int fd = ::open(p.constData(), O_WRONLY | O_NONBLOCK); // fails until the stand-in reads
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        usleep(20000);
    }
}

// The stand-in holding on its FIFO, kept holding until release(): wait() handles
// the program's events until the stand-in holds (false when it does not come
// within 30 s).
class HeldStandIn {
public:
    HeldStandIn(const QString& folder, const QString& baseName) : m_fifo(detail::holdPath(folder, baseName)) { }
    ~HeldStandIn() { release(); }
    HeldStandIn(const HeldStandIn&) = delete;
    HeldStandIn& operator=(const HeldStandIn&) = delete;

    bool wait()
    {
        QEventLoop loop;
        std::thread waiter([this, &loop] {
            m_fd = detail::openWhenHeld(m_fifo, std::chrono::seconds(30));
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        waiter.join();
        return m_fd >= 0;
    }
    // The stand-in's wait ends when the writing end closes.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    QByteArray m_fifo;
    int m_fd = -1;
};

// The working folder, then one argument a line, then what happened later.
inline QStringList readLog(const QString& folder, const QString& baseName)
{
    QFile f(folder + QLatin1Char('/') + baseName + QStringLiteral(".log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace ludora::test
