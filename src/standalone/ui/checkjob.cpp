#include "standalone/ui/checkjob.h"

#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "core/appcontext.h"

#include <QAtomicInt>
#include <QMetaObject>
#include <QtConcurrent>

namespace ludora {

CheckJob::CheckJob(AppContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx)
{
    connect(&m_watcher, &QFutureWatcher<ReadinessRunResult>::finished, this, [this] {
        m_result = m_watcher.result();
        Q_EMIT finished();
    });
}

CheckJob::~CheckJob()
{
    m_cancel.store(true);
    m_watcher.waitForFinished();
}

void CheckJob::start(const QList<qint64>& ids)
{
    if (isRunning() || !m_ctx.catalogue)
        return;
    m_cancel.store(false);
    const QString catalogue = m_ctx.catalogue->path();
    const QString list = patchListFileOf(m_ctx);
    QPointer<CheckJob> self(this);
    m_watcher.setFuture(QtConcurrent::run([=, this]() {
        ReadinessRunResult r;
        CatalogueDatabase db;
        DbError error;
        if (!db.open(catalogue, &error)) {
            r.problem = error.description;
            return r;
        }
        return checkCatalogue(
            db, list, ids,
            [self, shown = 0](int done, int total) mutable {
                // Every 16 tables and the last: enough for a progress bar.
                if (done == shown || (done < shown + 16 && done != total))
                    return;
                shown = done;
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, done, total] {
                        if (self)
                            Q_EMIT self->progress(done, total);
                    },
                    Qt::QueuedConnection);
            },
            &m_cancel);
    }));
}

} // namespace ludora
