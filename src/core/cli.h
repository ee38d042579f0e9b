#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace ludora {

struct AppContext;

// What a command-line command gets: the shared state with the catalogue open,
// its own arguments (after the command name, global options removed), and the
// two streams. Progress goes to err, results to out.
struct CliContext {
    AppContext& app;
    QStringList args;
    QTextStream& out;
    QTextStream& err;
    bool assumeYes = false;     // --yes
    bool interactive = true;    // standard input is a terminal

    // Asks on the terminal unless --yes was given. No terminal and no --yes: false.
    bool confirm(const QString& question) const;
    // Takes "--name" from args; true when present.
    bool takeFlag(const QString& name);
    // Takes "--name VALUE" (or --name=VALUE); false with a usage message when the value is missing.
    bool takeOption(const QString& name, QString* value);
};

// Exit codes: 0 success, 1 a failure the command reported, 2 a usage error.
enum CliExit { CliOk = 0, CliFailed = 1, CliUsage = 2 };

struct CliCommand {
    QString name;
    QString usage;     // "list [--filter KEY] ..."
    QString summary;   // one line for --help
    bool needsCatalogue = true;
    std::function<int(CliContext&)> run;
};

class CliRegistry {
public:
    void add(CliCommand command);
    const CliCommand* find(const QString& name) const;
    const QList<CliCommand>& commands() const { return m_commands; }

private:
    QList<CliCommand> m_commands;
};

// Text from a table file or the catalogue made safe for a terminal: control
// characters other than tab and line break (escape sequences, the bell, C1
// codes) become U+FFFD, so nothing a file says can drive the terminal.
QString terminalText(const QString& text);
// The text as a JSON string, quotes included, escaped as JSON requires.
QString jsonString(const QString& text);

// Writes a JSON array of catalogue rows keyed by the Tables column names.
class RowSet;
QString rowsToJson(const RowSet& rows);
// A plain table for a terminal.
QString rowsToText(const RowSet& rows, const QStringList& columns);

} // namespace ludora
