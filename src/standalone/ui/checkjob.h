#pragma once

#include "standalone/readinessrun.h"

#include <QFutureWatcher>
#include <QObject>
#include <atomic>
#include <memory>

namespace ludora {

struct AppContext;

// The standalone check of catalogued tables (all when ids is empty) on a worker
// thread with a catalogue connection of its own; progress and the result come
// back on the UI thread. cancel() stops between tables.
class CheckJob : public QObject {
    Q_OBJECT
public:
    explicit CheckJob(AppContext& ctx, QObject* parent = nullptr);
    ~CheckJob() override;

    void start(const QList<qint64>& ids);
    void cancel() { m_cancel.store(true); }
    bool isRunning() const { return m_watcher.isRunning(); }
    const ReadinessRunResult& result() const { return m_result; }

Q_SIGNALS:
    void progress(int done, int total);
    void finished();

private:
    AppContext& m_ctx;
    QFutureWatcher<ReadinessRunResult> m_watcher;
    ReadinessRunResult m_result;
    std::atomic<bool> m_cancel{false};
};

} // namespace ludora
