#include "standalone/ui/patchinstaller.h"

#include "catalogue/cataloguedatabase.h"
#include "catalogue/readinessstatements.h"
#include "core/appcontext.h"
#include "standalone/patchinstall.h"
#include "standalone/readinessrun.h"
#include "standalone/ui/checkjob.h"
#include "ui/prompts.h"

#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent>
#include <atomic>
#include <memory>

namespace ludora {

namespace {

struct Planned {
    qint64 id;
    QString table;
    PatchEntry entry;
    bool replaces;
};

} // namespace

void installPatchesFor(AppContext& ctx, QWidget* parent, const QList<qint64>& ids,
                       const std::function<void(const QString& summary)>& done)
{
    QString why;
    const PatchList list = PatchList::load(patchListFileOf(ctx), &why);
    if (list.isEmpty()) {
        if (ctx.prompts)
            ctx.prompts->message(parent, why, QStringLiteral("Install Patch"), PromptIcon::Warning);
        return;
    }
    QList<Planned> plan;
    int replacing = 0;
    for (const qint64 id : ids) {
        const std::optional<ReadinessRow> row = readinessOf(*ctx.catalogue, id);
        if (!row || row->tableId != id)
            continue;
        const PatchEntry* e =
            list.byOriginal(row->scriptSha) ? list.byOriginal(row->scriptSha) : list.byOriginal(row->scriptShaStored);
        if (!e || row->patchState == QLatin1String("patched"))
            continue;
        plan.append({id, row->fileName, *e, !row->sidecar.isEmpty()});
        replacing += row->sidecar.isEmpty() ? 0 : 1;
    }
    if (plan.isEmpty()) {
        if (ctx.prompts)
            ctx.prompts->message(parent,
                                 QStringLiteral("None of the chosen tables has a script on the patch list that is "
                                                "not patched yet. Check the tables first."),
                                 QStringLiteral("Install Patch"), PromptIcon::Information);
        return;
    }
    bool overwrite = false;
    if (replacing > 0 && ctx.prompts) {
        const PromptAnswer a = ctx.prompts->message(
            parent,
            QStringLiteral("%1 of the %2 tables already have a sidecar script beside them.\n\nReplace those "
                           "sidecars with the listed patch? (Each replaced one is kept as <name>.vbs.orig.)\n\n"
                           "No installs the others only.")
                .arg(replacing)
                .arg(plan.size()),
            QStringLiteral("Install Patch"), PromptIcon::Question, PromptButtons::YesNoCancel);
        if (a == PromptAnswer::Cancel)
            return;
        overwrite = a == PromptAnswer::Yes;
    }
    if (!overwrite)
        plan.erase(std::remove_if(plan.begin(), plan.end(), [](const Planned& p) { return p.replaces; }), plan.end());
    if (plan.isEmpty())
        return;

    auto* dialog = new QProgressDialog(QStringLiteral("Installing patches..."), QStringLiteral("&Cancel"), 0,
                                       int(plan.size()), parent);
    dialog->setWindowTitle(QStringLiteral("Install Patch"));
    dialog->setMinimumDuration(0);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto* watcher = new QFutureWatcher<QStringList>(dialog);
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [cancel] { cancel->store(true); });
    QPointer<QProgressDialog> progress(dialog);
    QObject::connect(watcher, &QFutureWatcher<QStringList>::finished, dialog, [&ctx, watcher, dialog, plan, done] {
        const QStringList messages = watcher->result();
        QList<qint64> installed;
        for (const Planned& p : plan)
            installed.append(p.id);
        auto* job = new CheckJob(ctx, dialog->parent());
        QObject::connect(job, &CheckJob::finished, job, [job, messages, done] {
            job->deleteLater();
            if (done)
                done(messages.join(u'\n'));
        });
        job->start(installed);
        dialog->close();
    });
    watcher->setFuture(QtConcurrent::run([plan, overwrite, cancel, progress]() {
        QStringList messages;
        int n = 0;
        for (const Planned& p : plan) {
            if (cancel->load()) {
                messages << QStringLiteral("Cancelled: the other tables were left as they were.");
                break;
            }
            const PatchInstallResult r = installPatch(p.table, p.entry, overwrite);
            messages << (r.ok ? r.message : QStringLiteral("%1: %2").arg(p.table, r.message));
            ++n;
            QMetaObject::invokeMethod(
                progress.data(),
                [progress, n] {
                    if (progress)
                        progress->setValue(n);
                },
                Qt::QueuedConnection);
        }
        return messages;
    }));
    dialog->show();
}

void updatePatchListInteractively(AppContext& ctx, QWidget* parent)
{
    auto* dialog = new QProgressDialog(QStringLiteral("Downloading the patch list..."), QString(), 0, 0, parent);
    dialog->setWindowTitle(QStringLiteral("Update Patch List"));
    dialog->setMinimumDuration(0);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* watcher = new QFutureWatcher<PatchListUpdateResult>(dialog);
    QObject::connect(
        watcher, &QFutureWatcher<PatchListUpdateResult>::finished, dialog, [&ctx, watcher, dialog, parent] {
            const PatchListUpdateResult r = watcher->result();
            dialog->close();
            if (ctx.prompts)
                ctx.prompts->message(parent, r.message, QStringLiteral("Update Patch List"),
                                     r.outcome == PatchListUpdateResult::Outcome::Failed ? PromptIcon::Warning
                                                                                         : PromptIcon::Information);
        });
    const QString target = patchListFileOf(ctx);
    watcher->setFuture(QtConcurrent::run([target] { return updatePatchList(QUrl(defaultPatchListUrl()), target); }));
    dialog->show();
}

} // namespace ludora
