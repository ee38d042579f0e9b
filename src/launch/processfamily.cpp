#include "launch/processfamily.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <sys/syscall.h>
#include <unistd.h>

namespace ludora {

namespace ProcessFamily {

QByteArray newMark()
{
    static int counter = 0;
    return QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(++counter);
}

qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

bool isDescendantOf(qint64 pid, qint64 ancestor)
{
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        if (pid == ancestor)
            return true;
        pid = parentOf(pid);
    }
    return false;
}

bool carriesMark(qint64 pid, const QByteArray& mark)
{
    if (mark.isEmpty())
        return false;
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = QByteArray(kMarkVariable) + '=' + mark;
    for (const QByteArray& entry : environ.readAll().split('\0'))
        if (entry == wanted)
            return true;
    return false;
}

bool belongs(qint64 pid, qint64 started, const QByteArray& mark)
{
    if (pid <= 0)
        return false;
    return (started > 0 && isDescendantOf(pid, started)) || carriesMark(pid, mark);
}

QList<qint64> marked(const QByteArray& mark)
{
    QList<qint64> pids;
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool number = false;
        const qint64 pid = e.toLongLong(&number);
        if (number && pid != self && carriesMark(pid, mark))
            pids << pid;
    }
    return pids;
}

} // namespace ProcessFamily

MarkedProcessesWatch::MarkedProcessesWatch(const QByteArray& mark, QObject* parent) : QObject(parent), m_mark(mark) { }

MarkedProcessesWatch::~MarkedProcessesWatch()
{
    for (QObject* n : m_notifiers) {
        const int fd = int(static_cast<QSocketNotifier*>(n)->socket());
        delete n;
        ::close(fd);
    }
}

bool MarkedProcessesWatch::start()
{
    refresh();
    return !m_notifiers.isEmpty();
}

void MarkedProcessesWatch::refresh()
{
    for (QObject* n : m_notifiers) {
        auto* notifier = static_cast<QSocketNotifier*>(n);
        const int fd = int(notifier->socket());
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
    }
    m_notifiers.clear();
    for (const qint64 pid : ProcessFamily::marked(m_mark)) {
        const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
        if (fd < 0)
            continue; // ended meanwhile
        auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        // A pidfd turns readable when its process ends.
        connect(n, &QSocketNotifier::activated, this, [this] {
            refresh();
            if (m_notifiers.isEmpty())
                Q_EMIT allEnded();
        });
        m_notifiers << n;
    }
}

} // namespace ludora
