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

// Like release(), for a stand-in that may never come (it then gives up after 30 s).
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
