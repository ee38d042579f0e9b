#include "scores/scorescommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "scores/nvfile.h"
#include "scores/nvmaplibrary.h"
#include "scores/scoresjson.h"
#include "scores/scorestext.h"
#include "scores/tablescores.h"
#include "catalogue/dberror.h"
#include "catalogue/rowset.h"
#include "catalogue/statements.h"

namespace ludora {

namespace {

// Writes the objects as one JSON array (or the single object of one --nv file).
void printJson(CliContext& cli, const QList<QByteArray>& objects, bool array)
{
    if (!array) {
        writeUtf8(cli.out, objects.value(0) + '\n');
        return;
    }
    QByteArray text = "[\n";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        text += objects.at(i);
        text += i + 1 < objects.size() ? ",\n" : "\n";
        if (text.size() > 1 << 16) {
            writeUtf8(cli.out, text);
            text.clear();
        }
    }
    writeUtf8(cli.out, text + "]\n");
}

// ludora scores --nv FILE... [--rom NAME] [--json]
int runNvFiles(CliContext& cli, NvMapLibrary& maps, const QString& rom, bool json)
{
    QList<QByteArray> objects;
    QString text;
    bool allRead = true;
    for (const QString& path : cli.args) {
        const NvScores s = readNvFile(path, rom.isEmpty() ? romOfNvFile(path) : rom, maps);
        allRead = allRead && s.ok();
        if (json)
            objects << scoresJson(s, cli.args.size() > 1 ? 4 : 0);
        else
            cli.out << scoresText(s);
    }
    if (json)
        printJson(cli, objects, cli.args.size() > 1);
    return allRead ? CliOk : CliFailed;
}

// ludora scores ID... [--json]: each table's scores from its ROM's .nv file or
// the simulator's store; a table without says why in its "error".
int runTables(CliContext& cli, NvMapLibrary& maps, bool json)
{
    QList<qint64> ids;
    for (const QString& a : cli.args) {
        bool ok = false;
        const qint64 id = a.toLongLong(&ok);
        if (!ok || id <= 0) {
            cli.err << "ludora scores: '" << terminalText(a) << "' is not a table ID" << Qt::endl;
            return CliUsage;
        }
        ids << id;
    }
    QList<QByteArray> objects;
    bool allFound = true;
    for (const qint64 id : ids) {
        DbError error;
        const auto rows = statements::fileAndNameById(*cli.app.catalogue, id, &error);
        if (!rows) {
            cli.err << "ludora scores: " << error.description << Qt::endl;
            return CliFailed;
        }
        if (rows->isEmpty()) {
            cli.err << "ludora scores: no table has the ID " << id << Qt::endl;
            allFound = false;
            continue;
        }
        const QString file = rows->first().text(TableColumn::FileName);
        TableScores t = scoresOfTable(file, maps);
        if (t.state != TableScores::State::Scores && t.scores.error.isEmpty())
            t.scores.error = t.reason;
        if (json) {
            QByteArray object = scoresJson(t.scores, 4);
            // The table's ID first, so that the objects can be matched to the IDs asked.
            object.insert(object.indexOf('{') + 1, "\n        \"ID\": " + QByteArray::number(id) + ",");
            objects << object;
        } else {
            cli.out << id << "  " << terminalText(rows->first().text(TableColumn::DisplayName)) << '\n';
            cli.out << (t.state == TableScores::State::Scores ? scoresText(t.scores)
                                                              : QStringLiteral("  ") + terminalText(t.reason) + u'\n');
        }
    }
    if (json)
        printJson(cli, objects, true);
    return allFound ? CliOk : CliFailed;
}

int runScores(CliContext& cli)
{
    const bool json = cli.takeFlag(QStringLiteral("--json"));
    const bool nv = cli.takeFlag(QStringLiteral("--nv"));
    QString rom;
    if (!cli.takeOption(QStringLiteral("--rom"), &rom))
        return CliUsage;
    if (cli.args.isEmpty()) {
        cli.err << "ludora scores: name the tables' IDs, or --nv and the .nv files" << Qt::endl;
        return CliUsage;
    }
    if (!rom.isEmpty() && !nv) {
        cli.err << "ludora scores: --rom goes with --nv" << Qt::endl;
        return CliUsage;
    }
    NvMapLibrary& maps = NvMapLibrary::forFolder(NvMapLibrary::findFolder(cli.app.dataFolder));
    if (nv)
        return runNvFiles(cli, maps, rom, json);
    return runTables(cli, maps, json);
}

} // namespace

void registerScoresCommands(CliRegistry& r)
{
    r.add({QStringLiteral("scores"), QStringLiteral("scores (ID... | --nv FILE... [--rom NAME]) [--json]"),
           QStringLiteral("Show tables' high scores, mode champions and last game"), true, runScores});
}

} // namespace ludora
