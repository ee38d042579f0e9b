#include "standalone/tablecheck.h"

#include "standalone/pinmamefolders.h"
#include "standalone/romnames.h"
#include "standalone/simulatorfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/stat.h>

namespace ludora {

namespace {

// A file's size and modification time (milliseconds since the epoch, as
// QFileInfo gives them) from one stat. QFileInfo's times pass through local
// time, under a lock that the threads checking tables at once would queue for.
struct FileFacts {
    bool isFile = false;
    qint64 size = 0;
    qint64 time = 0;
};

FileFacts factsOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {S_ISREG(st.st_mode), qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000};
}

TableScript::State scriptStateFromName(const QString& name)
{
    for (auto s : {TableScript::State::Read, TableScript::State::Empty, TableScript::State::Protected,
                   TableScript::State::NoScript})
        if (tableScriptStateName(s) == name)
            return s;
    return TableScript::State::Unreadable;
}

RomState romStateFromName(const QString& name)
{
    for (auto s : {RomState::Found, RomState::Damaged, RomState::Missing, RomState::NotNeeded})
        if (romStateName(s) == name)
            return s;
    return RomState::Unknown;
}

SidecarKind sidecarKindFromName(const QString& name)
{
    for (auto k :
         {SidecarKind::ThisTablesPatch, SidecarKind::AnotherTablesPatch, SidecarKind::AnotherTablesScript,
          SidecarKind::OlderPatch, SidecarKind::OwnScriptEdited, SidecarKind::OwnScriptCopy, SidecarKind::Unreadable})
        if (sidecarKindName(k) == name)
            return k;
    return SidecarKind::None;
}

QJsonValue pathOrNull(const QString& path)
{
    return path.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(path);
}

} // namespace

bool TableReadiness::willPlay() const
{
    if (scriptState == TableScript::State::Unreadable)
        return false;
    if (patch.state == PatchState::NeedsPatch)
        return false;
    // A sidecar the user edited plays; so does an exact copy of a script that
    // needs no patch (it plays as the table's own would).
    if (patch.state == PatchState::OtherSidecar && patch.sidecarKind != SidecarKind::OwnScriptEdited
        && !(patch.sidecarKind == SidecarKind::OwnScriptCopy && patch.patchUrl.isEmpty()))
        return false;
    return rom.state != RomState::Missing && rom.state != RomState::Damaged;
}

QStringList TableReadiness::nextSteps() const
{
    QStringList steps;
    if (scriptState == TableScript::State::Unreadable && !QFileInfo::exists(tablePath))
        steps << QStringLiteral("The table file is missing: Purge Missing Tables removes its row, Reset Paths "
                                "points the catalogue at its new folder.");
    else if (scriptState == TableScript::State::Unreadable)
        steps << QStringLiteral("The table file is damaged (%1): download the table again.").arg(scriptError);
    switch (patch.state) {
    case PatchState::NeedsPatch:
        steps << QStringLiteral("Install the standalone patch (Install Patch): it is written beside the table as %1.")
                     .arg(QFileInfo(companionCandidates(tablePath, QStringLiteral(".vbs")).value(0)).fileName());
        break;
    case PatchState::OtherSidecar:
        if (patch.sidecarKind == SidecarKind::OwnScriptEdited)
            steps << patch.note;
        else if (!patch.patchUrl.isEmpty())
            steps << patch.note
                    + QStringLiteral(" Install Patch with Replace to put the listed patch in its place "
                                     "(the sidecar is kept as .vbs.orig).");
        else
            steps << patch.note
                    + QStringLiteral(" Remove or rename %1 to play the table's own script.")
                          .arg(QFileInfo(sidecar).fileName());
        break;
    default: break;
    }
    if (rom.state == RomState::Missing)
        steps << QStringLiteral("Put the ROM %1 into %2.")
                     .arg(rom.names.isEmpty() ? QStringLiteral("zip")
                                              : rom.names.join(QStringLiteral(".zip or ")) + QStringLiteral(".zip"),
                          pinmameFolders(tablePath).value(0) + QStringLiteral("/roms"));
    else if (rom.state == RomState::Damaged)
        steps << QStringLiteral("The ROM %1 is damaged (%2): download it again.").arg(rom.path, rom.problem);
    else if (rom.needed && rom.names.isEmpty())
        steps << QStringLiteral("The script starts PinMAME but names no ROM the check can read.");
    return steps;
}

ReadinessChecker::ReadinessChecker(const PatchList* list, QString simulatorIni)
    : m_list(list), m_ini(simulatorIni.isNull() ? simulatorSettingsFile() : simulatorIni)
{ }

TableReadiness ReadinessChecker::check(qint64 id, const QString& tablePath,
                                       const std::optional<ReadinessRow>& remembered, ReadinessRow* row,
                                       const QString& checkedAt) const
{
    static const PatchList noList;
    const PatchList& list = m_list ? *m_list : noList;
    TableReadiness r;
    r.id = id;
    r.tablePath = tablePath;
    ReadinessRow out;
    out.tableId = id;
    out.fileName = tablePath;
    out.checkedAt = checkedAt;
    const FileFacts table = factsOf(tablePath);
    out.fileSize = table.isFile ? table.size : -1;
    out.fileTime = table.isFile ? table.time : 0;

    // The facts of the table file: remembered while the file is the same.
    std::optional<QByteArray> scriptBytes;
    const bool same = remembered && remembered->tableId == id && remembered->fileName == tablePath
        && remembered->fileSize == out.fileSize && remembered->fileTime == out.fileTime && out.fileSize >= 0
        && !remembered->scriptState.isEmpty();
    const auto readScript = [&]() {
        const TableScript s = readTableScript(tablePath);
        r.tableFileRead = true;
        r.scriptState = s.state;
        r.scriptError = s.error;
        if (s.state == TableScript::State::Read) {
            r.hashes = scriptHashes(s.bytes);
            const PinmameUse use = pinmameUseOf(s.bytes);
            r.loadsPinmame = use.loads;
            r.romNames = use.romNames;
        }
        scriptBytes = s.bytes;
    };
    if (same) {
        r.scriptState = scriptStateFromName(remembered->scriptState);
        r.scriptError = remembered->scriptError;
        r.hashes = {remembered->scriptSha, remembered->scriptShaStored};
        r.loadsPinmame = remembered->loadsPinmame;
        r.romNames = remembered->romNames.split(u'\n', Qt::SkipEmptyParts);
    } else {
        readScript();
    }

    // The sidecar, and the patch state (with the table's bytes only when a
    // sidecar must be compared with them).
    r.sidecar = companionFile(tablePath, QStringLiteral(".vbs"));
    std::optional<QByteArray> sidecar;
    if (!r.sidecar.isEmpty()) {
        const FileFacts s = factsOf(r.sidecar);
        out.sidecarSize = s.size;
        out.sidecarTime = s.time;
    }
    const bool sameSidecar = same && !r.sidecar.isEmpty() && remembered->sidecar == r.sidecar
        && remembered->sidecarSize == out.sidecarSize && remembered->sidecarTime == out.sidecarTime
        && remembered->patchListStamp == list.stamp() && !remembered->patchState.isEmpty();
    if (sameSidecar) {
        r.patch.state = patchStateFromName(remembered->patchState);
        r.patch.sidecarKind = sidecarKindFromName(remembered->sidecarKind);
        r.patch.patchUrl = remembered->patchUrl;
        r.patch.note = remembered->patchNote;
    } else {
        if (!r.sidecar.isEmpty())
            sidecar = readSidecar(r.sidecar);
        r.patch = judgePatch(
            r.scriptState, r.hashes,
            [&]() {
                if (!scriptBytes)
                    readScript();
                return scriptBytes.value_or(QByteArray());
            },
            r.sidecar, sidecar, list);
    }

    // The ROM, with the verdict on a zip remembered while the zip is the same.
    if (r.scriptState != TableScript::State::Read && r.scriptState != TableScript::State::Empty
        && r.scriptState != TableScript::State::NoScript) {
        r.rom.needed = false;
        r.rom.state = RomState::Unknown;
    } else if (!r.loadsPinmame) {
        r.rom.needed = false;
        r.rom.names = r.romNames;
        r.rom.state = RomState::NotNeeded;
    } else {
        r.rom = findRoms(r.romNames, pinmameFolders(tablePath, m_ini), [&](const QString& zip) {
            const FileFacts z = factsOf(zip);
            if (same && remembered->romPath == zip && remembered->romSize == z.size && remembered->romTime == z.time
                && !remembered->romState.isEmpty())
                return ZipVerdict{remembered->romState == QLatin1String("found"), remembered->romProblem};
            return checkZip(zip);
        });
        if (!r.rom.path.isEmpty()) {
            const FileFacts z = factsOf(r.rom.path);
            out.romSize = z.size;
            out.romTime = z.time;
        }
    }
    r.backglass = companionFile(tablePath, QStringLiteral(".directb2s"));

    out.scriptState = tableScriptStateName(r.scriptState);
    out.scriptError = r.scriptError;
    out.scriptSha = r.hashes.crlf;
    out.scriptShaStored = r.hashes.asStored;
    out.loadsPinmame = r.loadsPinmame;
    out.romNames = r.romNames.join(u'\n');
    out.sidecar = r.sidecar;
    out.sidecarKind = sidecarKindName(r.patch.sidecarKind);
    out.patchState = patchStateName(r.patch.state);
    out.patchUrl = r.patch.patchUrl;
    out.patchNote = r.patch.note;
    out.patchListStamp = list.stamp();
    out.romState = romStateName(r.rom.state);
    out.romPath = r.rom.path;
    out.romFolder = r.rom.folder;
    out.romProblem = r.rom.problem;
    out.backglass = r.backglass;
    out.ready = r.willPlay();
    if (row)
        *row = out;
    return r;
}

TableReadiness readinessFromRow(const ReadinessRow& row)
{
    TableReadiness r;
    r.id = row.tableId;
    r.tablePath = row.fileName;
    r.scriptState = scriptStateFromName(row.scriptState);
    r.scriptError = row.scriptError;
    r.hashes = {row.scriptSha, row.scriptShaStored};
    r.loadsPinmame = row.loadsPinmame;
    r.romNames = row.romNames.split(u'\n', Qt::SkipEmptyParts);
    r.sidecar = row.sidecar;
    r.patch.state = patchStateFromName(row.patchState);
    r.patch.sidecarKind = sidecarKindFromName(row.sidecarKind);
    r.patch.patchUrl = row.patchUrl;
    r.patch.note = row.patchNote;
    r.rom.needed = row.loadsPinmame;
    r.rom.names = r.romNames;
    r.rom.state = romStateFromName(row.romState);
    r.rom.path = row.romPath;
    r.rom.folder = row.romFolder;
    r.rom.problem = row.romProblem;
    r.backglass = row.backglass;
    return r;
}

QJsonObject readinessJson(const TableReadiness& r)
{
    QJsonObject script{
        {QStringLiteral("state"), tableScriptStateName(r.scriptState)},
        {QStringLiteral("sha256"), r.hashes.crlf.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.hashes.crlf)},
        {QStringLiteral("sidecar"), pathOrNull(r.sidecar)}};
    if (!r.scriptError.isEmpty())
        script.insert(QStringLiteral("error"), r.scriptError);
    QJsonObject patch{{QStringLiteral("state"), patchStateName(r.patch.state)},
                      {QStringLiteral("url"),
                       r.patch.patchUrl.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.patch.patchUrl)}};
    if (r.patch.sidecarKind != SidecarKind::None)
        patch.insert(QStringLiteral("sidecar"), sidecarKindName(r.patch.sidecarKind));
    if (!r.patch.note.isEmpty())
        patch.insert(QStringLiteral("note"), r.patch.note);
    QJsonObject rom{{QStringLiteral("needed"), r.rom.needed},
                    {QStringLiteral("names"), QJsonArray::fromStringList(r.romNames)},
                    {QStringLiteral("state"), romStateName(r.rom.state)},
                    {QStringLiteral("path"), pathOrNull(r.rom.path)}};
    if (!r.rom.problem.isEmpty())
        rom.insert(QStringLiteral("problem"), r.rom.problem);
    return QJsonObject{{QStringLiteral("ID"), r.id},
                       {QStringLiteral("file"), r.tablePath},
                       {QStringLiteral("script"), script},
                       {QStringLiteral("patch"), patch},
                       {QStringLiteral("rom"), rom},
                       {QStringLiteral("backglass"), QJsonObject{{QStringLiteral("path"), pathOrNull(r.backglass)}}},
                       {QStringLiteral("ready"), r.willPlay()}};
}

} // namespace ludora
