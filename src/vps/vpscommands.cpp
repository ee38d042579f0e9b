#include "vps/vpscommands.h"

#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "core/appcontext.h"
#include "core/cli.h"
#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "vps/vpsapply.h"
#include "vps/vpsdatabase.h"
#include "vps/vpsevidence.h"
#include "vps/vpsmatcher.h"
#include "vps/vpsupdates.h"

#include <QFileInfo>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ludora {

namespace {

QString databasePath(CliContext& cli, const QString& given)
{
    if (!given.isEmpty())
        return given;
    return cli.app.settings ? vpsDatabasePath(*cli.app.settings, cli.app.dataFolder)
                            : QFileInfo(cli.app.dataFolder + QStringLiteral("/vpsdb.json")).filePath();
}

std::optional<VpsDatabase> loadDatabase(CliContext& cli, const QString& command, const QString& path)
{
    if (!QFileInfo::exists(path)) {
        cli.err << "ludora " << command << ": there is no VPS database at " << path
                << " (ludora vps-update downloads it, --vpsdb FILE names another)" << Qt::endl;
        return std::nullopt;
    }
    QString error;
    auto db = VpsDatabase::load(path, &error);
    if (!db)
        cli.err << "ludora " << command << ": " << terminalText(error) << Qt::endl;
    return db;
}

QJsonValue textOrNull(const QString& s)
{
    return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}

QJsonObject matchToJson(const VpsMatch& m, const VpsDatabase& vps)
{
    const VpsGame* game = m.gameId.isEmpty() ? nullptr : vps.game(m.gameId);
    const VpsTableFile* release = m.tableFileId.isEmpty() ? nullptr : vps.tableFile(m.tableFileId);
    QJsonArray candidates;
    for (const VpsCandidate& c : m.candidates)
        candidates.append(QJsonObject{{QStringLiteral("gameId"), c.gameId},
                                      {QStringLiteral("tableFileId"), textOrNull(c.tableFileId)},
                                      {QStringLiteral("score"), c.score}});
    return QJsonObject{
        {QStringLiteral("ID"), double(m.id)},
        {QStringLiteral("verdict"), vpsVerdictText(m.verdict)},
        {QStringLiteral("gameId"), textOrNull(m.gameId)},
        {QStringLiteral("tableFileId"), textOrNull(m.tableFileId)},
        {QStringLiteral("score"), m.score},
        {QStringLiteral("gameName"), game ? QJsonValue(game->name) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("authors"),
         release ? QJsonValue(QJsonArray::fromStringList(release->authors)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("version"), release ? textOrNull(release->version) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("candidates"), candidates}};
}

// The rows as one indented JSON array (the bytes QJsonDocument writes for it),
// written row by row: a large catalogue's listing is never held whole.
void writeMatchesJson(QTextStream& out, const QList<VpsMatch>& matches, const VpsDatabase& vps)
{
    out << "[\n";
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const QByteArray object = QJsonDocument(matchToJson(matches[i], vps)).toJson(QJsonDocument::Indented);
        // Each of the object's lines one level in, as inside the array.
        QByteArray nested;
        nested.reserve(object.size() + object.count('\n') * 4);
        for (const QByteArray& line : object.chopped(1).split('\n'))
            nested.append("    ").append(line).append('\n');
        nested.chop(1);
        out << QString::fromUtf8(nested) << (i + 1 < matches.size() ? ",\n" : "\n");
    }
    out << "]\n";
}

int runIdentify(CliContext& cli)
{
    QString vpsdb;
    if (!cli.takeOption(QStringLiteral("--vpsdb"), &vpsdb))
        return CliUsage;
    const bool json = cli.takeFlag(QStringLiteral("--json"));
    const bool apply = cli.takeFlag(QStringLiteral("--apply"));
    const bool likely = cli.takeFlag(QStringLiteral("--likely"));
    const bool overwrite = cli.takeFlag(QStringLiteral("--overwrite"));
    if (!cli.args.isEmpty() || ((likely || overwrite) && !apply) || (json && apply)) {
        cli.err << "usage: ludora identify [--vpsdb FILE] [--json] [--apply [--likely] [--overwrite]] [--yes]"
                << Qt::endl;
        return CliUsage;
    }
    const auto vps = loadDatabase(cli, QStringLiteral("identify"), databasePath(cli, vpsdb));
    if (!vps)
        return CliFailed;

    DbError error;
    int shown = -1;
    const auto rows =
        readCatalogueEvidence(*cli.app.catalogue, TableInfoReading::WhereMissing, &error, [&](int done, int total) {
            if (total > 0 && (done == total || done - shown >= 500)) {
                cli.err << "Reading tables... " << done << " of " << total << Qt::endl;
                shown = done;
            }
        });
    if (!rows) {
        cli.err << "ludora identify: " << terminalText(error.description) << Qt::endl;
        return CliFailed;
    }
    const VpsMatcher matcher(*vps);
    shown = -1;
    const QList<VpsMatch> matches = matcher.matchAll(*rows, [&](int done, int total) {
        if (total > 0 && (done == total || done - shown >= 1000)) {
            cli.err << "Identifying tables... " << done << " of " << total << Qt::endl;
            shown = done;
        }
        return true;
    });

    if (json) {
        writeMatchesJson(cli.out, matches, *vps);
        return CliOk;
    }
    if (!apply) {
        // The IDs right-aligned to the widest, so the columns after them line up
        // whatever the number of digits.
        qsizetype idWidth = 1;
        for (const VpsMatch& m : matches)
            idWidth = std::max(idWidth, QString::number(m.id).size());
        for (const VpsMatch& m : matches) {
            const VpsGame* game = m.gameId.isEmpty() ? nullptr : vps->game(m.gameId);
            cli.out << QString::number(m.id).rightJustified(idWidth) << "  "
                    << vpsVerdictText(m.verdict).leftJustified(9) << "  " << QString::number(m.score, 'f', 2) << "  "
                    << terminalText(game ? game->title() : QString()) << '\n';
        }
        cli.out.flush();
        return CliOk;
    }

    QList<VpsChoice> choices;
    for (const VpsMatch& m : matches)
        if (m.verdict == VpsVerdict::Sure || (likely && m.verdict == VpsVerdict::Likely))
            choices.append({m.id, m.gameId, m.tableFileId});
    if (choices.isEmpty()) {
        cli.err << "No table was identified surely enough to apply." << Qt::endl;
        cli.out << 0 << Qt::endl;
        return CliOk;
    }
    const QString question =
        QStringLiteral("Write the VPS identification to %1 tables%2?")
            .arg(choices.size())
            .arg(overwrite ? QStringLiteral(", replacing their Company, Year, Author and Version") : QString());
    if (!cli.confirm(question))
        return CliFailed;
    const int changed = applyVpsChoices(*cli.app.catalogue, *vps, choices, overwrite, &error);
    if (changed < 0) {
        cli.err << "ludora identify: " << terminalText(error.description) << " (the catalogue was left as it was)"
                << Qt::endl;
        return CliFailed;
    }
    cli.out << changed << Qt::endl;
    return CliOk;
}

int runUpdates(CliContext& cli)
{
    QString vpsdb;
    if (!cli.takeOption(QStringLiteral("--vpsdb"), &vpsdb))
        return CliUsage;
    const bool json = cli.takeFlag(QStringLiteral("--json"));
    if (!cli.args.isEmpty()) {
        cli.err << "usage: ludora vps-updates [--vpsdb FILE] [--json]" << Qt::endl;
        return CliUsage;
    }
    const auto vps = loadDatabase(cli, QStringLiteral("vps-updates"), databasePath(cli, vpsdb));
    if (!vps)
        return CliFailed;
    DbError error;
    const auto updates = findVpsUpdates(*cli.app.catalogue, *vps, &error);
    if (!updates) {
        cli.err << "ludora vps-updates: " << error.description << Qt::endl;
        return CliFailed;
    }
    if (json) {
        QJsonArray array;
        for (const VpsUpdate& u : *updates)
            array.append(QJsonObject{{QStringLiteral("ID"), double(u.rowId)},
                                     {QStringLiteral("DisplayName"), u.displayName},
                                     {QStringLiteral("FileName"), u.fileName},
                                     {QStringLiteral("gameId"), u.gameId},
                                     {QStringLiteral("tableFileId"), u.tableFileId},
                                     {QStringLiteral("version"), u.version},
                                     {QStringLiteral("authors"), QJsonArray::fromStringList(u.authors)},
                                     {QStringLiteral("url"), textOrNull(u.url)},
                                     {QStringLiteral("message"), u.message()}});
        cli.out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
    } else {
        // The row's name from the catalogue, the release's version, authors and
        // address from community data: none of them may drive the terminal.
        for (const VpsUpdate& u : *updates)
            cli.out << u.rowId << "  " << terminalText(u.displayName) << ": " << terminalText(u.message())
                    << (u.url.isEmpty() ? QString() : QStringLiteral("  ") + terminalText(u.url)) << '\n';
    }
    cli.out.flush();
    cli.err << updates->size() << " Tables with updates." << Qt::endl;
    return CliOk;
}

} // namespace

void registerVpsCommands(CliRegistry& registry)
{
    registry.add({QStringLiteral("identify"),
                  QStringLiteral("identify [--vpsdb FILE] [--json] [--apply [--likely] [--overwrite] [--yes]]"),
                  QStringLiteral("identify the catalogue's tables in the VPS database (and fill their details)"), true,
                  runIdentify});
    registry.add({QStringLiteral("vps-updates"), QStringLiteral("vps-updates [--vpsdb FILE] [--json]"),
                  QStringLiteral("list the identified tables that have a newer release"), true, runUpdates});
}

} // namespace ludora
