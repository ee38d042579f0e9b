#include "vptinfo/vptinfocommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "catalogue/dberror.h"
#include "vptinfo/bulkupdate.h"
#include "vptinfo/storagetools.h"

#include <QFileInfo>

namespace ludora {

namespace {

// "Name: text", or the name on a line of its own over the text's lines
// indented. Control characters from the file never reach the terminal.
void printText(QTextStream& out, const QString& name, QString text, const QString& indent = {})
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text = terminalText(text);
    if (!text.contains(QLatin1Char('\n'))) {
        out << indent << terminalText(name) << ": " << text << '\n';
        return;
    }
    out << indent << terminalText(name) << ":\n";
    for (const QString& line : text.split(QLatin1Char('\n')))
        out << indent << "    " << line << '\n';
}

// The screenshot's facts as JSON, or null when there is none.
QString screenshotJson(const std::optional<QByteArray>& screenshot, const PictureFacts& picture)
{
    if (!screenshot || screenshot->isEmpty())
        return QStringLiteral("null");
    const bool known = !picture.format.isEmpty();
    const auto number = [known](int n) { return known ? QString::number(n) : QStringLiteral("null"); };
    return QStringLiteral("{\n        \"bytes\": %1,\n        \"format\": %2,\n        \"height\": %3,\n"
                          "        \"width\": %4\n    }")
        .arg(screenshot->size())
        .arg(known ? jsonString(QString::fromLatin1(picture.format)) : QStringLiteral("null"))
        .arg(number(picture.size.height()))
        .arg(number(picture.size.width()));
}

// The table file's texts as one JSON object, written as each stream is read so
// that no more than one stream is held at a time.
void writeJson(QTextStream& out, const TableInfoFile& file, const QStringList& present, const QStringList& custom)
{
    out << "{\n";
    for (const QString& name : standardStreamNames())
        if (name != QLatin1String("Screenshot") && present.contains(name))
            out << "    " << jsonString(name) << ": " << jsonString(file.readText(name)) << ",\n";
    out << "    \"custom\": {";
    QStringList written;
    for (const QString& name : custom) {
        if (written.contains(name))
            continue; // a name twice in the directory is one key, as it reads as one stream
        out << (written.isEmpty() ? "\n" : ",\n") << "        " << jsonString(name) << ": "
            << jsonString(file.readText(name));
        written << name;
    }
    out << (written.isEmpty() ? "},\n" : "\n    },\n");
    const auto screenshot = file.streamBytes(QStringLiteral("Screenshot"));
    out << "    \"screenshot\": "
        << screenshotJson(screenshot, screenshot ? inspectPicture(*screenshot) : PictureFacts{}) << "\n}\n";
}

int runInfo(CliContext& cli)
{
    const bool json = cli.takeFlag(QStringLiteral("--json"));
    if (cli.args.size() != 1 || cli.args.first().startsWith(QLatin1String("--"))) {
        cli.err << "usage: ludora info FILE [--json]" << Qt::endl;
        return CliUsage;
    }
    const QString path = cli.args.first();
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (info.exists() && !info.isDir()) // a FIFO, a socket or a device: never read
            cli.err << "ludora: " << path << " is not a table file (not a regular file)" << Qt::endl;
        else
            cli.err << "ludora: cannot find the table file " << path << Qt::endl;
        return CliFailed;
    }
    const TableInfoFile file(path);
    if (!file.isOpen()) {
        const QString why = file.refusal().isEmpty() ? QStringLiteral("not a compound file") : file.refusal();
        cli.err << "ludora: " << path << " is not a table file (" << why << ")" << Qt::endl;
        return CliFailed;
    }
    if (!file.hasTableInfo()) {
        cli.err << "ludora: " << path << ": There is no table Information for this table" << Qt::endl;
        return CliFailed;
    }

    const QStringList present = file.streamNames();
    QStringList custom;
    file.listCustomStreams(&custom);
    if (json) {
        writeJson(cli.out, file, present, custom);
        return CliOk;
    }

    cli.out << "File: " << terminalText(path) << '\n';
    for (const QString& name : standardStreamNames())
        if (name != QLatin1String("Screenshot") && present.contains(name))
            printText(cli.out, name, file.readText(name));
    if (custom.isEmpty()) {
        cli.out << "Custom streams: none\n";
    } else {
        cli.out << "Custom streams:\n";
        for (const QString& name : std::as_const(custom))
            printText(cli.out, name, file.readText(name), QStringLiteral("    "));
    }
    const auto screenshot = file.streamBytes(QStringLiteral("Screenshot"));
    const PictureFacts picture = screenshot ? inspectPicture(*screenshot) : PictureFacts{};
    if (!screenshot || screenshot->isEmpty())
        cli.out << "Screenshot: none\n";
    else if (picture.format.isEmpty())
        cli.out << "Screenshot: not a picture Ludora can read, " << screenshot->size() << " bytes\n";
    else
        cli.out << "Screenshot: " << picture.format << ", " << picture.size.width() << " x " << picture.size.height()
                << ", " << screenshot->size() << " bytes\n";
    return CliOk;
}

int runUpdateFromVpt(CliContext& cli)
{
    if (!cli.args.isEmpty()) {
        cli.err << "usage: ludora update-from-vpt" << Qt::endl;
        return CliUsage;
    }
    int shown = -1;
    const auto progress = [&](int done, int total) {
        if (done == 0 || done == total || done - shown >= 250) {
            cli.err << "Updating from VPTs... " << done << " of " << total << Qt::endl;
            shown = done;
        }
    };
    DbError error;
    const int changed = updateFromTableFiles(cli.app, progress, &error);
    if (changed < 0) {
        cli.err << "ludora: " << error.description << " (the catalogue was left as it was)" << Qt::endl;
        return CliFailed;
    }
    cli.out << changed << Qt::endl;
    return CliOk;
}

} // namespace

void registerVptinfoCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("info"), QStringLiteral("info FILE [--json]"),
                  QStringLiteral("show what a table file says about itself (TableInfo)"), false, runInfo});
    registry.add({QStringLiteral("update-from-vpt"), QStringLiteral("update-from-vpt"),
                  QStringLiteral("copy every table file's TableInfo texts into the catalogue"), true,
                  runUpdateFromVpt});
}

} // namespace ludora
