#include "history/historycommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "catalogue/historystatements.h"
#include "history/playstatistics.h"

namespace ludora {

namespace {

// Flushed to the output whenever this much has gathered.
constexpr qsizetype kChunk = 64 * 1024;

int failed(CliContext& cli, const DbError& error)
{
    cli.err << "ludora: " << terminalText(error.description) << Qt::endl;
    return CliFailed;
}

QByteArray json(const QString& text)
{
    return text.isNull() ? QByteArrayLiteral("null") : jsonString(text).toUtf8();
}

void flushIfFull(CliContext& cli, QByteArray& text, bool always = false)
{
    if (always || text.size() >= kChunk) {
        writeUtf8(cli.out, text);
        text.clear();
    }
}

int runHistory(CliContext& cli)
{
    const bool asJson = cli.takeFlag(QStringLiteral("--json"));
    std::optional<qint64> tableId;
    if (cli.args.size() > 1) {
        cli.err << "usage: ludora history [ID] [--json]" << Qt::endl;
        return CliUsage;
    }
    if (cli.args.size() == 1) {
        bool ok = false;
        tableId = cli.args.first().toLongLong(&ok);
        if (!ok) {
            cli.err << "ludora: not a table ID: '" << terminalText(cli.args.first())
                    << "'\nusage: ludora history [ID] [--json]" << Qt::endl;
            return CliUsage;
        }
    }
    DbError error;
    QByteArray text = asJson ? QByteArrayLiteral("[") : QByteArray();
    bool first = true;
    const bool walked = history::forEachStart(
        *cli.app.catalogue, tableId,
        [&](const history::PlayStart& s) {
            if (asJson) {
                text += (first ? "\n    {" : ",\n    {");
                text += "\"ID\": " + QByteArray::number(s.tableId) + ", \"DisplayName\": " + json(s.displayName)
                    + ", \"started\": " + json(s.started) + ", \"seconds\": " + QByteArray::number(s.seconds)
                    + ", \"outcome\": " + json(s.outcome) + ", \"reason\": " + json(s.reason) + '}';
            } else {
                text +=
                    (terminalText(s.started) + QStringLiteral("  ") + durationText(s.seconds).rightJustified(9)
                     + QStringLiteral("  ") + terminalText(s.outcome).leftJustified(6) + QStringLiteral("  ")
                     + QString::number(s.tableId).rightJustified(6) + QStringLiteral("  ") + terminalText(s.displayName)
                     + (s.reason.isNull() ? QString()
                                          : QStringLiteral("  (") + terminalText(s.reason) + QLatin1Char(')'))
                     + QLatin1Char('\n'))
                        .toUtf8();
            }
            first = false;
            flushIfFull(cli, text);
            return true;
        },
        &error);
    if (!walked)
        return failed(cli, error);
    if (asJson)
        text += first ? "]\n" : "\n]\n";
    flushIfFull(cli, text, true);
    return CliOk;
}

int runStats(CliContext& cli)
{
    const bool asJson = cli.takeFlag(QStringLiteral("--json"));
    if (!cli.args.isEmpty()) {
        cli.err << "usage: ludora stats [--json]" << Qt::endl;
        return CliUsage;
    }
    DbError error;
    qint64 plays = 0;
    qint64 seconds = 0;
    qint64 failures = 0;
    QByteArray rows;
    bool first = true;
    const bool walked = history::forEachTableTotals(
        *cli.app.catalogue,
        [&](const history::TableTotals& t) {
            plays += t.plays;
            seconds += t.seconds;
            failures += t.failed;
            if (asJson) {
                rows += (first ? "\n        {" : ",\n        {");
                rows += "\"ID\": " + QByteArray::number(t.tableId) + ", \"DisplayName\": " + json(t.displayName)
                    + ", \"plays\": " + QByteArray::number(t.plays) + ", \"seconds\": " + QByteArray::number(t.seconds)
                    + ", \"failed\": " + QByteArray::number(t.failed) + ", \"last\": " + json(t.last) + '}';
            } else {
                rows += (QString::number(t.tableId).rightJustified(6) + QStringLiteral("  ")
                         + QString::number(t.plays).rightJustified(6) + QStringLiteral("  ")
                         + durationText(t.seconds).rightJustified(10) + QStringLiteral("  ")
                         + QString::number(t.failed).rightJustified(6) + QStringLiteral("  ")
                         + terminalText(t.last).leftJustified(19) + QStringLiteral("  ") + terminalText(t.displayName)
                         + QLatin1Char('\n'))
                            .toUtf8();
            }
            first = false;
            return true;
        },
        &error);
    if (!walked)
        return failed(cli, error);
    QByteArray text;
    if (asJson) {
        text = "{\n    \"plays\": " + QByteArray::number(plays) + ",\n    \"seconds\": " + QByteArray::number(seconds)
            + ",\n    \"failed\": " + QByteArray::number(failures) + ",\n    \"tables\": [" + rows
            + (first ? "]\n}\n" : "\n    ]\n}\n");
    } else {
        text = "Plays: " + QByteArray::number(plays) + "\nTime played: " + durationText(seconds).toUtf8()
            + "\nFailed starts: " + QByteArray::number(failures) + '\n';
        if (!first)
            text += "\n    ID   plays        time  failed  last start           table\n" + rows;
    }
    writeUtf8(cli.out, text);
    return CliOk;
}

} // namespace

void registerHistoryCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("history"), QStringLiteral("history [ID] [--json]"),
                  QStringLiteral("list the starts of every table, or of one, newest first"), true, runHistory});
    registry.add({QStringLiteral("stats"), QStringLiteral("stats [--json]"),
                  QStringLiteral("total plays, time played and failed starts, by table"), true, runStats});
}

} // namespace ludora
