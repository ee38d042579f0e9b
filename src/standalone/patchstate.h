#pragma once

#include "standalone/patchlist.h"
#include "standalone/scripthash.h"
#include "standalone/tablescript.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace ludora {

// Whether a table's script needs the community's standalone patch, and whether
// the sidecar the simulator would play instead of it is that patch.
enum class PatchState {
    None, // the script is not on the list and no sidecar is used
    NeedsPatch, // the script is a listed original and no sidecar is used
    Patched, // the sidecar used is the listed patch of this script
    OtherSidecar, // a sidecar is used that is not this script's listed patch (kind says what it is)
    Unknown, // the table's script cannot be read, and no listed patch is beside it
};

// What a sidecar that is not this script's patch is.
enum class SidecarKind {
    None,
    ThisTablesPatch,
    AnotherTablesPatch, // the listed patch of another script
    AnotherTablesScript, // another listed table's own script, or a script unlike this one
    OlderPatch, // made from this (listed) script, but not the listed patch: an older patch or an edit
    OwnScriptEdited, // made from this (unlisted) script and changed
    OwnScriptCopy, // the table's own script, unchanged
    Unreadable, // the sidecar cannot be read
};

struct PatchVerdict {
    PatchState state = PatchState::None;
    SidecarKind sidecarKind = SidecarKind::None;
    QString patchUrl; // the listed patch to install for this script, when there is one
    QString note; // what the state means for this table, in a sentence
};

// The most bytes a sidecar script may have to be read.
constexpr qint64 kMaxSidecarBytes = 16LL * 1024 * 1024;

// script: the table's script state and hashes; scriptBytes gives its bytes when
// a sidecar must be compared with it (called at most once; a check of an
// unchanged table reads the table file only then). sidecar: the sidecar's bytes
// or nothing when none is used (sidecarPath empty); unreadable when the path is
// set and the bytes are not.
PatchVerdict judgePatch(TableScript::State scriptState, const ScriptHashes& script,
                        const std::function<QByteArray()>& scriptBytes, const QString& sidecarPath,
                        const std::optional<QByteArray>& sidecar, const PatchList& list);

// Reads a sidecar (a regular file, at most kMaxSidecarBytes); nothing on failure.
std::optional<QByteArray> readSidecar(const QString& path);

QString patchStateName(PatchState state); // "none", "needs-patch", "patched", "other-sidecar", "unknown"
QString sidecarKindName(SidecarKind kind); // "another-tables-patch", ...
PatchState patchStateFromName(const QString& name);

} // namespace ludora
