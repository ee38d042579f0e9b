#include "standalone/patchinstall.h"

#include "standalone/scripthash.h"
#include "standalone/simulatorfiles.h"
#include "vps/vpsdownload.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSaveFile>

namespace ludora {

namespace {

// One bounded GET with the VPS area's rules, run to its end here.
std::optional<QByteArray> fetch(const QUrl& url, qint64 maxBytes, QString* error)
{
    if (!isAllowedVpsAddress(url)) {
        *error = QStringLiteral("refused %1: only https addresses (or plain http from this computer)")
                     .arg(url.toDisplayString());
        return std::nullopt;
    }
    QNetworkAccessManager network;
    BoundedFetch get(network);
    QEventLoop loop;
    QObject::connect(&get, &BoundedFetch::finished, &loop, &QEventLoop::quit);
    get.start(url, maxBytes);
    if (get.isRunning())
        loop.exec();
    if (!get.succeeded()) {
        *error = get.errorText().isEmpty() ? QStringLiteral("the download failed") : get.errorText();
        return std::nullopt;
    }
    return get.data();
}

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

QString freeOrigName(const QString& sidecar)
{
    QString name = sidecar + QStringLiteral(".orig");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = sidecar + QStringLiteral(".orig.") + QString::number(n);
    return name;
}

} // namespace

PatchInstallResult installPatch(const QString& tablePath, const PatchEntry& entry, bool overwrite,
                                const QUrl& urlOverride)
{
    PatchInstallResult r;
    const QString existing = companionFile(tablePath, QStringLiteral(".vbs"));
    r.sidecar = existing.isEmpty() ? companionCandidates(tablePath, QStringLiteral(".vbs")).value(0) : existing;
    if (!existing.isEmpty() && !overwrite) {
        r.message =
            QStringLiteral("%1 is already beside the table: it is kept (replace it only when asked)").arg(existing);
        return r;
    }
    if (QFileInfo::exists(r.sidecar) && !QFileInfo(r.sidecar).isFile()) {
        r.message = QStringLiteral("%1 is not a file").arg(r.sidecar);
        return r;
    }
    QString error;
    const QUrl url = urlOverride.isValid() ? urlOverride : QUrl(entry.patchedUrl);
    const std::optional<QByteArray> bytes = fetch(url, kMaxPatchBytes, &error);
    if (!bytes) {
        r.message = QStringLiteral("the patch could not be downloaded: %1").arg(error);
        return r;
    }
    const ScriptHashes h = scriptHashes(*bytes);
    if (h.crlf != entry.patchedSha256 && h.asStored != entry.patchedSha256) {
        r.message = QStringLiteral("the downloaded patch is not the listed one (its SHA-256 differs): nothing written");
        return r;
    }
    if (!existing.isEmpty()) {
        r.keptAs = freeOrigName(existing);
        if (!QFile::copy(existing, r.keptAs)) {
            r.message = QStringLiteral("%1 could not be kept as %2: nothing written").arg(existing, r.keptAs);
            r.keptAs.clear();
            return r;
        }
    }
    if (!writeAtomically(r.sidecar, *bytes, &error)) {
        r.message = error;
        return r;
    }
    r.ok = true;
    r.message = r.keptAs.isEmpty()
        ? QStringLiteral("patch installed as %1").arg(r.sidecar)
        : QStringLiteral("patch installed as %1 (the old one kept as %2)").arg(r.sidecar, r.keptAs);
    return r;
}

PatchListUpdateResult updatePatchList(const QUrl& url, const QString& target)
{
    PatchListUpdateResult r;
    QString error;
    const std::optional<QByteArray> bytes = fetch(url, PatchList::kMaxBytes, &error);
    if (!bytes) {
        r.message = QStringLiteral("The patch list could not be updated: %1. The old copy is kept.").arg(error);
        return r;
    }
    const PatchList list = PatchList::parse(*bytes, &error);
    if (list.isEmpty()) {
        r.message = QStringLiteral("The patch list could not be updated: %1. The old copy is kept.").arg(error);
        return r;
    }
    r.entries = list.size();
    QFile old(target);
    if (old.open(QIODevice::ReadOnly) && old.size() == bytes->size() && old.readAll() == *bytes) {
        r.outcome = PatchListUpdateResult::Outcome::Unchanged;
        r.message = QStringLiteral("The patch list is up to date (%1 scripts): %2").arg(r.entries).arg(target);
        return r;
    }
    old.close();
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!writeAtomically(target, *bytes, &error)) {
        r.message = QStringLiteral("The patch list could not be updated: %1. The old copy is kept.").arg(error);
        return r;
    }
    r.outcome = PatchListUpdateResult::Outcome::Updated;
    r.message = QStringLiteral("The patch list is updated (%1 scripts): %2").arg(r.entries).arg(target);
    return r;
}

} // namespace ludora
