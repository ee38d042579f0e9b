#include "scores/scorescommands.h"

#include "core/appcontext.h"
#include "core/cli.h"
#include "scores/nvfile.h"
#include "scores/nvmaplibrary.h"
#include "scores/scoresjson.h"
#include "scores/scorestext.h"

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
    cli.err << "ludora scores: tables by ID are not read yet; use --nv FILE" << Qt::endl;
    return CliUsage;
}

} // namespace

void registerScoresCommands(CliRegistry& r)
{
    r.add({QStringLiteral("scores"),
           QStringLiteral("scores ID... [--json] | scores --nv FILE... [--rom NAME] [--json]"),
           QStringLiteral("Show tables' high scores, mode champions and last game"), true, runScores});
}

} // namespace ludora
