#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

class QVariant;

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
    bool assumeYes = false; // --yes
    bool interactive = true; // standard input is a terminal

    // Asks on the terminal unless --yes was given. No terminal and no --yes: false.
    bool confirm(const QString& question) const;
    // Takes "--name" from args; true when present.
    bool takeFlag(const QString& name);
    // Takes "--name VALUE" (or --name=VALUE); false with a usage message when the value is missing.
    bool takeOption(const QString& name, QString* value);
};

// Exit codes: 0 success, 1 a failure the command reported, 2 a usage error.
enum CliExit { CliOk = 0, CliFailed = 1, CliUsage = 2 };

// The program that runs a command: `ludora` itself, or ludora-tools for the
// commands that need libgsf, Qt Gui, Qt Network or xcb (app/commandlists.h).
enum class CliProgram { Ludora, Tools };

struct CliCommand {
    QString name;
    QString usage; // "list [--filter KEY] ..."
    QString summary; // one line for --help
    bool needsCatalogue = true;
    std::function<int(CliContext&)> run; // empty in `ludora` for a command of ludora-tools
    CliProgram program = CliProgram::Ludora;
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

// The JSON array of catalogue rows that --json prints, written as UTF-8 row by
// row: a caller drains text() as it grows, so a listing of 100,000 rows is never
// held whole. Each row is an object keyed by the column names in name order,
// with four-space indents (the layout QJsonDocument writes). PinMame and Favorite
// are true or false as isYes reads them, ID and TimesPlayed numbers, every other
// column text or null. Strings are escaped as jsonString escapes them.
class CatalogueRow;
class JsonRowWriter {
public:
    JsonRowWriter(); // opens the array
    // The columns of the rows to come (before the first row).
    void setColumns(const QStringList& columns);
    // One row; valueAt(c) is the value of columns[c].
    void addRow(const std::function<QVariant(int)>& valueAt);
    // One row straight from the catalogue: text goes from the catalogue's UTF-8
    // to the output without decoding, with the same result as the form above.
    void addRow(const CatalogueRow& row);
    // Closes the array: the rest of the text follows in text().
    void finish();
    QByteArray& text() { return m_text; }
    qint64 rowCount() const { return m_rows; }

private:
    enum class Kind { YesNo, Integer, Text };
    struct Key {
        int column;
        Kind kind;
        QByteArray prefix; // the indent and "Name": of the key
    };
    void appendValue(const Key& key, const QVariant& v);
    QList<Key> m_keys;
    qsizetype m_fixedRowRoom = 16; // a row's bytes that do not depend on its values
    QByteArray m_text;
    qint64 m_rows = 0;
};

// Writes UTF-8 text to the stream's device as it stands (after what the stream
// holds), or through the stream when it writes to a string.
void writeUtf8(QTextStream& out, const QByteArray& text);

// Writes a JSON array of catalogue rows keyed by the Tables column names.
class RowSet;
QString rowsToJson(const RowSet& rows);
// A plain table for a terminal.
QString rowsToText(const RowSet& rows, const QStringList& columns);

} // namespace ludora
