#include "launch/startoutcome.h"

#include <QRegularExpression>

#include <cstring>

namespace ludora {

// The standalone build logs through plog, one line per message:
//   2024-01-12 11:19:35.094 ERROR [890856] [CodeViewer::OnScriptError@1180] Script Error at line 2679 :
//   2024-01-12 11:19:35.094 ERROR [890856] [CodeViewer::AppendLastErrorTextW@3992] Compile error: Line: 2679, ...
// (vpinball/vpinball issue #1332, a script that does not compile; #1196 a runtime error
// "Script Error at line 4028 : VBSE_OLE_NO_PROP_OR_METHOD"). PinMAME's messages come
// through it with their own lines after the first (vpinball/vpinball issue #2147):
//   2025-02-12 09:05:04.406 ERROR [15539] [VPinMAMEController::OnLogMessage@134] display_rom_load_results():
//   24_150a.bin  NOT FOUND
//   ERROR: required files are missing, the game cannot be run.
// and a plugin's script error (vpinball/vpinball pull request #3869):
//   ERROR [VPXPluginAPIImpl::OnScriptError@342] Script error reported by plugin (Failure): Game name not found: 'grease'.
// A crash prints nothing of its own: the process ends by SIGSEGV (issue #2343).

namespace {

constexpr int kMaxReason = 300;

struct LogLine {
    bool isLog = false; // has the log prefix
    bool isError = false;
    QString message;
};

LogLine readLine(const QString& line)
{
    static const QRegularExpression prefix(QStringLiteral(
        R"(^(?:\d{4}-\d\d-\d\d[ T]\d\d:\d\d:\d\d(?:[.,]\d+)?\s+)?(FATAL|ERROR|WARN|WARNING|INFO|DEBUG|VERB|VERBOSE|NONE)\s+)"
        R"((?:\[\d+\]\s*)?(?:\[[^\]]*\]\s*)?(.*)$)"));
    LogLine read;
    const QRegularExpressionMatch m = prefix.match(line);
    if (m.hasMatch()) {
        read.isLog = true;
        read.isError = m.captured(1) == QLatin1String("ERROR") || m.captured(1) == QLatin1String("FATAL");
        read.message = m.captured(2);
        return read;
    }
    // A line of its own that says it is an error.
    static const QRegularExpression bare(QStringLiteral(R"(^\s*(?:fatal\s+)?error\b|\bscript error\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    read.message = line;
    read.isError = bare.match(line).hasMatch() || line.contains(QLatin1String("NOT FOUND"));
    return read;
}

QString tidy(QString message)
{
    message = message.simplified();
    static const QRegularExpression label(QStringLiteral(R"(^(?:fatal\s+)?error:\s*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    message.remove(label);
    while (message.endsWith(QLatin1Char(':')))
        message = message.chopped(1).trimmed();
    if (message.size() > kMaxReason)
        message = message.left(kMaxReason - 3) + QStringLiteral("...");
    return message;
}

// A message that only names where the text follows ("display_rom_load_results():").
bool isHeader(const QString& message)
{
    static const QRegularExpression header(QStringLiteral(R"(^\s*[\w:]+\(\)\s*:?\s*$)"));
    return message.trimmed().isEmpty() || header.match(message).hasMatch();
}

} // namespace

QString firstErrorLine(const QStringList& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LogLine line = readLine(lines[i]);
        if (!line.isError)
            continue;
        if (!line.isLog || !isHeader(line.message)) {
            const QString reason = tidy(line.message);
            if (!reason.isEmpty())
                return reason;
            continue;
        }
        // The text of a header comes on the lines after it, without a prefix.
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            const LogLine next = readLine(lines[j]);
            if (next.isLog)
                break;
            const QString reason = tidy(next.message);
            if (!reason.isEmpty())
                return reason;
        }
    }
    return {};
}

StartOutcome judgeStart(const RunEnd& end)
{
    const QString error = firstErrorLine(end.lines);
    StartOutcome outcome;
    if (end.crashed) {
        outcome.failed = true;
        const char* name = ::strsignal(end.exitCode);
        outcome.reason = !error.isEmpty() ? error
                                          : QStringLiteral("Ended by signal %1 (%2)")
                                                .arg(end.exitCode)
                                                .arg(QString::fromLocal8Bit(name ? name : "unknown"));
    } else if (end.exitCode != 0) {
        outcome.failed = true;
        outcome.reason = !error.isEmpty() ? error : QStringLiteral("Ended with status %1").arg(end.exitCode);
    } else if (end.seconds < kQuickEndSeconds && !error.isEmpty()) {
        outcome.failed = true;
        outcome.reason = error;
    }
    return outcome;
}

} // namespace ludora
