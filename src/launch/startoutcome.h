#pragma once

#include <QString>
#include <QStringList>

namespace ludora {

// How one run of the simulator ended, as the launcher saw it.
struct RunEnd {
    bool crashed = false; // ended by a signal
    int exitCode = 0; // the status, or the signal's number when crashed
    qint64 seconds = 0; // from the start to the end, by the program's clock
    QStringList lines; // the last lines it printed (launch/outputtail.h)
};

// Whether a start was played or failed, and why it failed in the simulator's words.
struct StartOutcome {
    bool failed = false;
    QString reason; // null for a play
};

// A run that ends this quickly having printed an error did not get to play.
inline constexpr qint64 kQuickEndSeconds = 10;

// The simulator's first error line, without its log prefix; empty when it printed none.
QString firstErrorLine(const QStringList& lines);

// Failed: ended by a signal, with a failure status, or within kQuickEndSeconds
// having printed an error. The reason is the first error line, else the signal or status.
StartOutcome judgeStart(const RunEnd& end);

} // namespace ludora
