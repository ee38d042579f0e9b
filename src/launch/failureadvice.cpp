#include "launch/failureadvice.h"

#include "history/failurekind.h"

namespace ludora {

namespace {

FailureAdviser& installedAdviser()
{
    static FailureAdviser adviser;
    return adviser;
}

} // namespace

void setFailureAdviser(FailureAdviser adviser)
{
    installedAdviser() = std::move(adviser);
}

QString generalFailureAdvice(const StartOutcome& outcome)
{
    switch (failureKind(outcome.reason)) {
    case FailureKind::Script:
        return QStringLiteral("The table's script stopped with an error. Tables made for Windows often need a "
                              "patched script to run on the standalone simulator: look for a patch for this table "
                              "and put it beside the table file.");
    case FailureKind::Rom:
        return QStringLiteral("The table needs a ROM that PinMAME could not find. Put the ROM's zip file, named as "
                              "the table asks, in a roms folder PinMAME looks in (the table's own pinmame/roms, or "
                              "~/.pinmame/roms).");
    case FailureKind::Crash:
        return QStringLiteral("The simulator crashed. Try the table again; if it keeps crashing, look for a newer "
                              "version of the table or of the simulator.");
    case FailureKind::Launch:
        return QStringLiteral("Check the simulator's location (Utilities > Set VP Exe Location).");
    case FailureKind::Status:
    case FailureKind::Other: break;
    }
    return {};
}

QString failureAdvice(const QString& tablePath, const StartOutcome& outcome)
{
    if (const FailureAdviser& adviser = installedAdviser()) {
        const QString specific = adviser(tablePath, outcome);
        if (!specific.isEmpty())
            return specific;
    }
    return generalFailureAdvice(outcome);
}

} // namespace ludora

#include "core/cli.h"

namespace ludora {

QString failedStartMessage(const QString& displayName, const StartOutcome& outcome, const QString& advice,
                           const QStringList& lastLines)
{
    constexpr int kLineChars = 160;
    QString text = QStringLiteral("Visual Pinball could not play ") + terminalText(displayName) + QStringLiteral(":\r")
        + terminalText(outcome.reason);
    if (!advice.isEmpty())
        text += QStringLiteral("\r\r") + advice;
    QStringList shown;
    for (const QString& line : lastLines.mid(std::max<qsizetype>(0, lastLines.size() - kMessageOutputLines))) {
        QString safe = terminalText(line);
        safe.replace(QLatin1Char('\t'), QLatin1Char(' '));
        shown << (safe.size() > kLineChars ? safe.left(kLineChars - 3) + QStringLiteral("...") : safe);
    }
    if (!shown.isEmpty())
        text += QStringLiteral("\r\rThe simulator's last lines:\r") + shown.join(QLatin1Char('\r'));
    return text;
}

} // namespace ludora
