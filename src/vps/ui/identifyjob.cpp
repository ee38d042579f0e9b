#include "vps/ui/identifyjob.h"

#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "vps/vpsdatabase.h"
#include "vps/vpsevidence.h"

#include <QFileInfo>
#include <new>

namespace ludora {

namespace {

// Progress runs over the two passes: reading rows (0..1000), matching (1000..2000).
constexpr int kPass = 1000;

void report(QPromise<IdentifyResult>& promise, int pass, int done, int total, const QString& text)
{
    const int value = pass * kPass + (total > 0 ? int(qint64(done) * kPass / total) : kPass);
    promise.setProgressValueAndText(value, text.arg(done).arg(total));
}

} // namespace

void runIdentifyJob(QPromise<IdentifyResult>& promise, const QString& cataloguePath, const QString& vpsPath)
{
    promise.setProgressRange(0, 2 * kPass);
    IdentifyResult result;
    auto finish = [&] { promise.addResult(std::move(result)); };

    promise.setProgressValueAndText(0, QStringLiteral("Reading the VPS database..."));
    if (!QFileInfo::exists(vpsPath)) {
        result.error =
            QStringLiteral("There is no VPS database at %1.\nUse Utilities > Update VPS Database to fetch it.")
                .arg(vpsPath);
        return finish();
    }
    QString why;
    std::optional<VpsDatabase> loaded;
    try {
        loaded = VpsDatabase::load(vpsPath, &why); // refuses a FIFO, a device, a file over 64 MB at once
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("There is not enough memory to read the VPS database %1.").arg(vpsPath);
    }
    if (!loaded) {
        result.error = why;
        return finish();
    }
    auto vps = std::make_shared<const VpsDatabase>(std::move(*loaded));
    if (promise.isCanceled())
        return;

    // A connection of this thread's own: a connection belongs to the thread that opened it.
    CatalogueDatabase db;
    DbError error;
    if (!db.open(cataloguePath, &error)) {
        result.error = QStringLiteral("%1: %2").arg(error.number).arg(error.description);
        return finish();
    }
    const auto evidence = readCatalogueEvidence(db, TableInfoReading::WhereMissing, &error, [&](int done, int total) {
        report(promise, 0, done, total, QStringLiteral("Reading table %1 of %2..."));
    });
    db.close();
    if (!evidence) {
        result.error = QStringLiteral("%1: %2").arg(error.number).arg(error.description);
        return finish();
    }
    if (promise.isCanceled())
        return;

    const VpsMatcher matcher(*vps);
    const int total = int(evidence->size());
    result.matches = matcher.matchAll(*evidence, [&](int done, int all) {
        if (promise.isCanceled())
            return false;
        report(promise, 1, done, all, QStringLiteral("Identifying table %1 of %2..."));
        return true;
    });
    if (promise.isCanceled() || result.matches.size() != total)
        return;
    result.vps = std::move(vps);
    result.evidence = std::move(*evidence);
    finish();
}

} // namespace ludora
