#include "standalone/patchstate.h"

#include "core/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ludora {

namespace {

QSet<QByteArray> codeLines(const QByteArray& script)
{
    QSet<QByteArray> lines;
    for (const QByteArray& line : withCrlfLineEnds(script).split('\n')) {
        const QByteArray t = line.trimmed();
        if (!t.isEmpty())
            lines.insert(t);
    }
    return lines;
}

// A sidecar is made from the script when most of its lines are the script's.
bool madeFrom(const QByteArray& sidecar, const QByteArray& script)
{
    const QSet<QByteArray> own = codeLines(script);
    const QSet<QByteArray> side = codeLines(sidecar);
    if (side.isEmpty() || own.isEmpty())
        return false;
    qsizetype shared = 0;
    for (const QByteArray& l : side)
        if (own.contains(l))
            ++shared;
    return shared * 2 >= side.size();
}

bool matches(const ScriptHashes& h, const QString& sha)
{
    return !sha.isEmpty() && (h.crlf == sha || h.asStored == sha);
}

const PatchEntry* listedOriginal(const PatchList& list, const ScriptHashes& h)
{
    if (const PatchEntry* e = list.byOriginal(h.crlf))
        return e;
    return list.byOriginal(h.asStored);
}

const PatchEntry* listedPatch(const PatchList& list, const ScriptHashes& h)
{
    if (const PatchEntry* e = list.byPatched(h.crlf))
        return e;
    return list.byPatched(h.asStored);
}

} // namespace

PatchVerdict judgePatch(TableScript::State scriptState, const ScriptHashes& script,
                        const std::function<QByteArray()>& scriptBytes, const QString& sidecarPath,
                        const std::optional<QByteArray>& sidecar, const PatchList& list)
{
    PatchVerdict v;
    const bool scriptKnown = scriptState == TableScript::State::Read;
    const PatchEntry* own = scriptKnown ? listedOriginal(list, script) : nullptr;
    if (own)
        v.patchUrl = own->patchedUrl;
    if (list.isEmpty() && scriptKnown && !sidecarPath.isEmpty()) {
        // Without the list a sidecar cannot be told from a listed patch.
        v.state = PatchState::Unknown;
        v.note = QStringLiteral("There is no patch list (Utilities > Update Patch List fetches it), so whether "
                                "the sidecar %1 is the table's patch is not known.")
                     .arg(QFileInfo(sidecarPath).fileName());
        return v;
    }
    if (sidecarPath.isEmpty()) {
        if (own) {
            v.state = PatchState::NeedsPatch;
            v.note = QStringLiteral("The table's script is on the patch list: it stops with a script error "
                                    "until its patch is installed beside the table.");
        } else if (scriptState == TableScript::State::Protected || scriptState == TableScript::State::Unreadable) {
            v.state = PatchState::Unknown;
            v.note = QStringLiteral("The table's script cannot be read, so whether it needs a patch is not known.");
        } else if (list.isEmpty() && scriptKnown) {
            // Without the list nothing says the script is not on it.
            v.state = PatchState::Unknown;
            v.note = QStringLiteral("There is no patch list (Utilities > Update Patch List fetches it), so whether "
                                    "the table's script needs a patch is not known.");
        } else {
            v.state = PatchState::None;
            v.note = QStringLiteral("The table's script is not on the patch list.");
        }
        return v;
    }
    if (!sidecar) {
        v.state = PatchState::OtherSidecar;
        v.sidecarKind = SidecarKind::Unreadable;
        v.note = QStringLiteral("A sidecar script is beside the table, but it cannot be read.");
        return v;
    }
    const ScriptHashes side = scriptHashes(*sidecar);
    const PatchEntry* sidePatch = listedPatch(list, side);
    if (sidePatch && (own == sidePatch || (!scriptKnown && scriptState != TableScript::State::NoScript))) {
        v.state = PatchState::Patched;
        v.sidecarKind = SidecarKind::ThisTablesPatch;
        v.note = own ? QStringLiteral("The listed patch of this table's script is installed.")
                     : QStringLiteral("A listed patch is installed; the table's own script cannot be read to "
                                      "confirm that it is this table's.");
        return v;
    }
    v.state = PatchState::OtherSidecar;
    if (sidePatch) {
        v.sidecarKind = SidecarKind::AnotherTablesPatch;
        v.note = QStringLiteral("The sidecar script is the listed patch of another table's script.");
    } else if (scriptKnown && (matches(side, script.crlf) || matches(side, script.asStored))) {
        v.sidecarKind = SidecarKind::OwnScriptCopy;
        v.note = own ? QStringLiteral("The sidecar script is the table's own script, unpatched.")
                     : QStringLiteral("The sidecar script is a copy of the table's own script.");
    } else if (listedOriginal(list, side)) {
        v.sidecarKind = SidecarKind::AnotherTablesScript;
        v.note = QStringLiteral("The sidecar script is another listed table's own script.");
    } else if (scriptKnown && madeFrom(*sidecar, scriptBytes ? scriptBytes() : QByteArray())) {
        v.sidecarKind = own ? SidecarKind::OlderPatch : SidecarKind::OwnScriptEdited;
        v.note = own ? QStringLiteral("The sidecar script is made from this table's script but is not its listed "
                                      "patch: an older patch, or an edit.")
                     : QStringLiteral("The sidecar script is the table's own script, edited.");
    } else {
        v.sidecarKind = SidecarKind::AnotherTablesScript;
        v.note = QStringLiteral("The sidecar script is unlike the table's own script: another table's, it seems.");
    }
    return v;
}

std::optional<QByteArray> readSidecar(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxSidecarBytes)
        return std::nullopt;
    QFile f;
    if (!openRegularFile(path, f))
        return std::nullopt;
    QByteArray bytes = f.read(kMaxSidecarBytes + 1);
    if (bytes.size() > kMaxSidecarBytes)
        return std::nullopt;
    return bytes;
}

QString patchStateName(PatchState state)
{
    switch (state) {
    case PatchState::None: return QStringLiteral("none");
    case PatchState::NeedsPatch: return QStringLiteral("needs-patch");
    case PatchState::Patched: return QStringLiteral("patched");
    case PatchState::OtherSidecar: return QStringLiteral("other-sidecar");
    case PatchState::Unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

PatchState patchStateFromName(const QString& name)
{
    for (PatchState s : {PatchState::None, PatchState::NeedsPatch, PatchState::Patched, PatchState::OtherSidecar})
        if (patchStateName(s) == name)
            return s;
    return PatchState::Unknown;
}

QString sidecarKindName(SidecarKind kind)
{
    switch (kind) {
    case SidecarKind::None: return {};
    case SidecarKind::ThisTablesPatch: return QStringLiteral("this-tables-patch");
    case SidecarKind::AnotherTablesPatch: return QStringLiteral("another-tables-patch");
    case SidecarKind::AnotherTablesScript: return QStringLiteral("another-tables-script");
    case SidecarKind::OlderPatch: return QStringLiteral("older-patch");
    case SidecarKind::OwnScriptEdited: return QStringLiteral("own-script-edited");
    case SidecarKind::OwnScriptCopy: return QStringLiteral("own-script-copy");
    case SidecarKind::Unreadable: return QStringLiteral("unreadable");
    }
    return {};
}

} // namespace ludora
