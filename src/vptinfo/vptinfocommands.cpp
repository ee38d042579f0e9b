#include "vptinfo/vptinfocommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "catalogue/dberror.h"
#include "vptinfo/bulkupdate.h"
#include "vptinfo/storagetools.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace ludora {

namespace {

// "Name: text", or the name on a line of its own over the text's lines indented.
void printText(QTextStream& out, const QString& name, QString text, const QString& indent = {})
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!text.contains(QLatin1Char('\n'))) {
        out << indent << name << ": " << text << '\n';
        return;
    }
    out << indent << name << ":\n";
    for (const QString& line : text.split(QLatin1Char('\n')))
        out << indent << "    " << line << '\n';
}

int runInfo(CliContext& cli)
{
    const bool json = cli.takeFlag(QStringLiteral("--json"));
    if (cli.args.size() != 1 || cli.args.first().startsWith(QLatin1String("--"))) {
        cli.err << "usage: ludora info FILE [--json]" << Qt::endl;
        return CliUsage;
    }
    const QString path = cli.args.first();
    if (!QFileInfo(path).isFile()) {
        cli.err << "ludora: cannot find the table file " << path << Qt::endl;
        return CliFailed;
    }
    const TableInfoFile file(path);
    if (!file.isOpen()) {
        cli.err << "ludora: " << path << " is not a table file (not a compound file)" << Qt::endl;
        return CliFailed;
    }
    if (!file.hasTableInfo()) {
        cli.err << "ludora: " << path << ": There is no table Information for this table" << Qt::endl;
        return CliFailed;
    }

    const QStringList present = file.streamNames();
    QStringList custom;
    file.listCustomStreams(&custom);
    const auto screenshot = file.streamBytes(QStringLiteral("Screenshot"));
    const PictureFacts picture = screenshot ? inspectPicture(*screenshot) : PictureFacts{};

    if (json) {
        QJsonObject o;
        for (const QString& name : standardStreamNames())
            if (name != QLatin1String("Screenshot") && present.contains(name))
                o.insert(name, file.readText(name));
        QJsonObject customTexts;
        for (const QString& name : std::as_const(custom))
            customTexts.insert(name, file.readText(name));
        o.insert(QStringLiteral("custom"), customTexts);
        if (screenshot && !screenshot->isEmpty()) {
            const bool known = !picture.format.isEmpty();
            o.insert(QStringLiteral("screenshot"),
                     QJsonObject{{QStringLiteral("format"), known ? QJsonValue(QString::fromLatin1(picture.format))
                                                                  : QJsonValue(QJsonValue::Null)},
                                 {QStringLiteral("width"), known ? QJsonValue(picture.size.width())
                                                                 : QJsonValue(QJsonValue::Null)},
                                 {QStringLiteral("height"), known ? QJsonValue(picture.size.height())
                                                                  : QJsonValue(QJsonValue::Null)},
                                 {QStringLiteral("bytes"), double(screenshot->size())}});
        } else {
            o.insert(QStringLiteral("screenshot"), QJsonValue::Null);
        }
        cli.out << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
        return CliOk;
    }

    cli.out << "File: " << path << '\n';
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
    if (!screenshot || screenshot->isEmpty())
        cli.out << "Screenshot: none\n";
    else if (picture.format.isEmpty())
        cli.out << "Screenshot: not a picture Ludora can read, " << screenshot->size() << " bytes\n";
    else
        cli.out << "Screenshot: " << picture.format << ", " << picture.size.width() << " x "
                << picture.size.height() << ", " << screenshot->size() << " bytes\n";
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
