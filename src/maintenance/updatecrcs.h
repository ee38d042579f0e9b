#pragma once

#include "catalogue/dberror.h"

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

namespace ludora {

class CatalogueDatabase;

// The question asked before Update CRCs, lines separated by carriage returns.
QString updateCrcsQuestion();

// Update CRCs: recomputes the CRC text of every catalogued table whose file
// exists, in display-name order. Checksums run on a worker thread; this object
// lives on the UI thread and writes the rows there, committed in batches, so the
// CRCs written before a failure or a cancel stay.
class CrcUpdater : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Completed, Cancelled, Failed };
    Q_ENUM(Outcome)

    explicit CrcUpdater(CatalogueDatabase& db, QObject* parent = nullptr);
    ~CrcUpdater() override;

    void start();
    // Stops after the file being worked on.
    void cancel();
    bool isRunning() const { return m_running; }

    // Rows whose new CRC is committed: after a failure part way, the rows that
    // kept it.
    qint64 updatedCount() const { return m_updated; }
    // The failure and the path last taken from a row, and the text the window
    // shows: number ":" description, CR, "Filename: " path.
    DbError error() const { return m_error; }
    QString failureMessage() const;

    void setBatchLimits(int rows, int milliseconds);

    // Called on the worker thread just before an existing file's checksum is
    // taken (tests use it to take files away at that moment).
    void setFileHook(std::function<void(const QString& path)> hook) { m_fileHook = std::move(hook); }

Q_SIGNALS:
    // One per row walked; crc is empty for a row whose file does not exist.
    void rowDone(const QString& displayName, const QString& crc, qint64 done, qint64 total);
    void finished(ludora::CrcUpdater::Outcome outcome);

private:
    struct RowResult {
        qint64 id = 0;
        QString displayName;
        QString path; // set when the file exists
        QString crc; // set when the file exists
        DbError error; // set: the run stops here
    };
    // The rows the worker has done and the UI thread has not yet taken. The
    // worker stays at most kReadAhead rows ahead and posts one drain call at a
    // time, so input (Cancel) never waits behind a backlog of queued calls.
    struct Handoff {
        QMutex mutex;
        QWaitCondition room;
        QList<RowResult> rows;
        bool last = false;
        bool drainPosted = false;
    };
    static constexpr int kReadAhead = 64;
    static constexpr int kRowsPerDrain = 32;
    void drain();
    void postDrainLocked();
    void onRow(const RowResult& r, bool last);
    bool write(const RowResult& r, DbError* error);
    bool commitBatch(DbError* error);
    void end(Outcome outcome);

    CatalogueDatabase& m_db;
    bool m_running = false;
    bool m_cancelled = false;
    qint64 m_updated = 0;
    qint64 m_done = 0;
    qint64 m_total = 0;
    DbError m_error;
    QString m_lastPath;
    std::function<void(const QString&)> m_fileHook;
    QFuture<void> m_work;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Handoff> m_handoff = std::make_shared<Handoff>();
    int m_batchRowLimit = 400;
    int m_batchMs = 1000;
    int m_batchRows = 0;
    bool m_inBatch = false;
    qint64 m_batchStartMs = 0;
    QTimer m_batchTimer; // a batch open this long is committed, even while a file is read
};

} // namespace ludora
