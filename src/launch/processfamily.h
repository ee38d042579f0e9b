#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

namespace ludora {

// Which processes belong to one launch: the started process, its descendants,
// and processes that carry the launch's mark in their environment. The mark
// survives what the parent chain does not: a wrapper script that starts the
// simulator and exits leaves it an orphan of init, still marked.
namespace ProcessFamily {

inline constexpr const char* kMarkVariable = "LUDORA_LAUNCH";

// A mark of its own for each launch ("<our pid>-<n>").
QByteArray newMark();
// The parent of a process (0 when it cannot be read).
qint64 parentOf(qint64 pid);
bool isDescendantOf(qint64 pid, qint64 ancestor);
bool carriesMark(qint64 pid, const QByteArray& mark);
// pid is the started process, one of its descendants or carries the mark.
bool belongs(qint64 pid, qint64 started, const QByteArray& mark);
// The living processes (other than this one) that carry the mark.
QList<qint64> marked(const QByteArray& mark);

} // namespace ProcessFamily

// Tells, event-driven (a pidfd per process), when every process carrying a mark
// has ended. Processes the ended ones left behind are picked up as they go.
class MarkedProcessesWatch : public QObject {
    Q_OBJECT
public:
    explicit MarkedProcessesWatch(const QByteArray& mark, QObject* parent = nullptr);
    ~MarkedProcessesWatch() override;
    // Starts watching; false when no marked process lives (nothing to wait for).
    bool start();

Q_SIGNALS:
    void allEnded();

private:
    void refresh();

    QByteArray m_mark;
    QList<QObject*> m_notifiers;
};

} // namespace ludora
