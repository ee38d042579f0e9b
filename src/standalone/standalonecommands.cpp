#include "standalone/standalonecommands.h"

#include "catalogue/cataloguedatabase.h"
#include "core/appcontext.h"
#include "core/cli.h"
#include "core/settingsstore.h"
#include "standalone/patchinstall.h"
#include "standalone/readinessrun.h"
#include "standalone/vpslinks.h"
#include "core/usersettings.h"
#include "vps/vpsdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ludora {

namespace {

QString listFile(const AppContext& app)
{
    return patchListFileOf(app);
}

// The IDs named on the command line; false with a usage message on anything else.
bool takeIds(CliContext& c, const QString& usage, QList<qint64>* ids)
{
    for (const QString& a : std::as_const(c.args)) {
        bool ok = false;
        const qint64 id = a.toLongLong(&ok);
        if (!ok || id <= 0) {
            c.err << "Usage: ludora " << usage << Qt::endl;
            return false;
        }
        ids->append(id);
    }
    return true;
}

QString romText(const TableReadiness& r)
{
    QString text = romStateName(r.rom.state);
    if (!r.romNames.isEmpty() && r.rom.state != RomState::NotNeeded)
        text += u' ' + (r.rom.path.isEmpty() ? r.romNames.join(u'/') : QFileInfo(r.rom.path).completeBaseName());
    return text;
}

// check [ID...] [--json]
int runCheck(CliContext& c)
{
    const QString usage = QStringLiteral("check [ID...] [--json]");
    const bool json = c.takeFlag(QStringLiteral("--json"));
    QList<qint64> ids;
    if (!takeIds(c, usage, &ids))
        return CliUsage;
    const ReadinessRunResult run = checkCatalogue(*c.app.catalogue, listFile(c.app), ids);
    if (!run.listProblem.isEmpty())
        c.err << "ludora: " << terminalText(run.listProblem) << "; patch states are not known" << Qt::endl;
    if (!run.problem.isEmpty()) {
        c.err << "ludora: " << terminalText(run.problem) << Qt::endl;
        return CliFailed;
    }
    // An ID that names no table is a reported failure, as for scores, play and patch.
    const bool allFound = ids.isEmpty() || run.tables.size() == ids.size();
    if (!allFound)
        c.err << "ludora: " << ids.size() - run.tables.size() << " of the IDs name no table with a file" << Qt::endl;
    if (json) {
        // For identified tables that lack their ROM or backglass: where the VPS
        // database says to fetch them (the database is read only then).
        QHash<qint64, QString> games;
        for (const TableToCheck& t : tablesToCheck(*c.app.catalogue, ids).value_or(QList<TableToCheck>()))
            if (!t.vpsGameId.isEmpty())
                games.insert(t.id, t.vpsGameId);
        std::optional<VpsDatabase> vps;
        bool vpsTried = false;
        QJsonArray all;
        for (const TableReadiness& r : run.tables) {
            QJsonObject o = readinessJson(r);
            const bool lacks =
                r.rom.state == RomState::Missing || r.rom.state == RomState::Damaged || r.backglass.isEmpty();
            if (lacks && games.contains(r.id)) {
                if (!vpsTried) {
                    vpsTried = true;
                    vps = VpsDatabase::load(c.app.settings ? vpsDatabasePath(*c.app.settings, c.app.dataFolder)
                                                           : QString());
                }
                if (vps) {
                    const VpsLinks links = vpsLinksFor(*vps, games.value(r.id), r.romNames);
                    if (!links.isEmpty())
                        o.insert(QStringLiteral("vps"),
                                 QJsonObject{
                                     {QStringLiteral("roms"), QJsonArray::fromStringList(links.roms)},
                                     {QStringLiteral("backglasses"), QJsonArray::fromStringList(links.backglasses)}});
                }
            }
            all.append(o);
        }
        writeUtf8(c.out, QJsonDocument(all).toJson(QJsonDocument::Indented));
        c.out.flush();
    } else {
        for (const TableReadiness& r : run.tables)
            c.out << r.id << '\t' << patchStateName(r.patch.state) << '\t' << terminalText(romText(r)) << '\t'
                  << "backglass " << (r.backglass.isEmpty() ? "no" : "yes") << Qt::endl;
    }
    return allFound ? CliOk : CliFailed;
}

// patch ID... [--overwrite] [--yes]
int runPatch(CliContext& c)
{
    const QString usage = QStringLiteral("patch ID... [--overwrite] [--yes]");
    const bool overwrite = c.takeFlag(QStringLiteral("--overwrite"));
    QList<qint64> ids;
    if (!takeIds(c, usage, &ids))
        return CliUsage;
    if (ids.isEmpty()) {
        c.err << "Usage: ludora " << usage << Qt::endl;
        return CliUsage;
    }
    QString why;
    const PatchList list = PatchList::load(listFile(c.app), &why);
    if (list.isEmpty()) {
        c.err << "ludora: " << terminalText(why) << Qt::endl;
        return CliFailed;
    }
    const ReadinessRunResult run = checkCatalogue(*c.app.catalogue, listFile(c.app), ids);
    if (!run.problem.isEmpty()) {
        c.err << "ludora: " << terminalText(run.problem) << Qt::endl;
        return CliFailed;
    }
    QList<const TableReadiness*> todo;
    for (const TableReadiness& r : run.tables) {
        const PatchEntry* entry =
            list.byOriginal(r.hashes.crlf) ? list.byOriginal(r.hashes.crlf) : list.byOriginal(r.hashes.asStored);
        if (!entry || r.patch.state == PatchState::Patched) {
            c.err << r.id << ": "
                  << (r.patch.state == PatchState::Patched ? "its patch is already installed"
                                                           : "its script is not on the patch list")
                  << Qt::endl;
            continue;
        }
        if (!r.sidecar.isEmpty() && !overwrite) {
            c.err << r.id << ": " << terminalText(r.sidecar)
                  << " is already beside the table; --overwrite replaces it (kept as .orig)" << Qt::endl;
            continue;
        }
        todo.append(&r);
    }
    if (todo.isEmpty())
        return ids.size() == 1 ? CliFailed : CliOk;
    int replacing = 0;
    for (const TableReadiness* r : todo)
        replacing += r->sidecar.isEmpty() ? 0 : 1;
    const QString question = replacing
        ? QStringLiteral("Install %1 patches, replacing %2 sidecar scripts (kept as .orig)?")
              .arg(todo.size())
              .arg(replacing)
        : QStringLiteral("Install %1 patches beside their tables?").arg(todo.size());
    if (!c.confirm(question)) {
        c.err << "ludora: nothing installed (--yes confirms)" << Qt::endl;
        return CliFailed;
    }
    int failed = 0;
    QList<qint64> done;
    for (const TableReadiness* r : todo) {
        const PatchEntry* entry =
            list.byOriginal(r->hashes.crlf) ? list.byOriginal(r->hashes.crlf) : list.byOriginal(r->hashes.asStored);
        const PatchInstallResult result = installPatch(r->tablePath, *entry, overwrite);
        (result.ok ? c.out : c.err) << r->id << ": " << terminalText(result.message) << Qt::endl;
        if (result.ok)
            done.append(r->id);
        else
            ++failed;
    }
    if (!done.isEmpty())
        checkCatalogue(*c.app.catalogue, listFile(c.app), done);
    return failed ? CliFailed : CliOk;
}

// patches-update [--url URL]
int runPatchesUpdate(CliContext& c)
{
    QString url;
    if (!c.takeOption(QStringLiteral("--url"), &url))
        return CliUsage;
    if (!c.args.isEmpty()) {
        c.err << "Usage: ludora patches-update [--url URL]" << Qt::endl;
        return CliUsage;
    }
    const PatchListUpdateResult r = updatePatchList(QUrl(url.isEmpty() ? defaultPatchListUrl() : url), listFile(c.app));
    if (r.outcome == PatchListUpdateResult::Outcome::Failed) {
        c.err << "ludora: " << terminalText(r.message) << Qt::endl;
        return CliFailed;
    }
    c.out << terminalText(r.message) << Qt::endl;
    return CliOk;
}

} // namespace

void registerStandaloneCommands(CliRegistry& registry)
{
    // A scan checks the tables it adds.
    installReadinessScanHook();
    registry.add({QStringLiteral("check"), QStringLiteral("check [ID...] [--json]"),
                  QStringLiteral("check tables for the standalone simulator: script patch, ROM, backglass"), true,
                  runCheck});
    registry.add({QStringLiteral("patch"), QStringLiteral("patch ID... [--overwrite] [--yes]"),
                  QStringLiteral("install the standalone script patch of tables that need one"), true, runPatch});
    registry.add({QStringLiteral("patches-update"), QStringLiteral("patches-update [--url URL]"),
                  QStringLiteral("download the standalone patch list when it has changed"), false, runPatchesUpdate});
}

} // namespace ludora
