#pragma once

#include "standalone/patchlist.h"

#include <QString>
#include <QUrl>

namespace ludora {

// Installs a listed patch as a table's sidecar: downloads the fixed script
// (https only, plain http only from this computer, at most kMaxPatchBytes),
// checks it is the listed one by its SHA-256, and writes it through a temporary
// file renamed into place. The sidecar goes where the simulator looks first,
// <table>.vbs, or over the folder-named sidecar it would use instead. An
// existing sidecar is replaced only when overwrite is set, and is then kept
// as <sidecar>.orig (or .orig.2, .orig.3... when that is taken).
struct PatchInstallResult {
    bool ok = false;
    QString sidecar; // the file written
    QString keptAs; // where the replaced sidecar went, if one was
    QString message;
};
constexpr qint64 kMaxPatchBytes = 16LL * 1024 * 1024;

PatchInstallResult installPatch(const QString& tablePath, const PatchEntry& entry, bool overwrite,
                                const QUrl& urlOverride = QUrl());

// "Update Patch List": fetches the list (at most PatchList::kMaxBytes); when it
// is a list and differs from the file, writes it through a temporary file renamed
// over the old copy. On any failure the old copy stays as it was.
struct PatchListUpdateResult {
    enum class Outcome { Updated, Unchanged, Failed };
    Outcome outcome = Outcome::Failed;
    QString message;
    qsizetype entries = 0;
};
PatchListUpdateResult updatePatchList(const QUrl& url, const QString& target);

} // namespace ludora
