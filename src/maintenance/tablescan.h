#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "maintenance/findtables.h"
#include "vptinfo/tableinforeadahead.h"

namespace ludora {

class CatalogueDatabase;

// The search for new table files under one folder, breadth-first. A worker thread
// walks the folders and checksums the files the catalogue does not hold, running
// ahead and handing its findings over in batches; this object lives on the UI
// thread, replays them in order and does every catalogue write there. A new
// file is opened and read once: its bytes also give the TableInfo texts that
// go into its row with the insert, so the update after the scan has nothing
// left to read for it (tableInfoReadAhead). New rows
// are committed in batches (a few hundred rows or about a second), so a crash
// loses at most the last batch and never half a row.
class TableScanner : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Completed, Cancelled, Failed };
    Q_ENUM(Outcome)

    // today: the date-added of every row this scan inserts.
    TableScanner(CatalogueDatabase& db, QDate today, QStringList extensions, QObject* parent = nullptr);
    ~TableScanner() override;

    // Starts with folder as the only entry of the queue; an empty folder searches
    // nothing and finishes at once (from the event loop, like every other step).
    void start(const QString& folder);
    // Stops after the file being worked on; the rows so far stay.
    void cancel();
    bool isRunning() const { return m_running; }

    // The rows this scan added that are committed: after a failure part way, the
    // rows that stayed in the catalogue.
    qint64 addedCount() const { return m_addedIds.size(); }
    const QList<qint64>& addedIds() const { return m_addedIds; }
    // Which added rows got their TableInfo texts with the insert (read from the
    // bytes taken for their checksums): hand it to updateFromTableFiles with
    // addedIds(), which then reads only the other rows' files.
    const TableInfoReadAhead& tableInfoReadAhead() const { return m_readAhead; }
    // The folders still to search; the first is the one being searched.
    const QStringList& queue() const { return m_queue; }
    qint64 foldersSearched() const { return m_foldersDone; }
    // Why a failed scan stopped (for the command line; the window stays silent).
    QString failure() const { return m_failure; }

    // Rows per batch and the longest time a batch stays open.
    void setBatchLimits(int rows, int milliseconds);

    // Called on the worker thread just before a new file's checksum is taken
    // (tests use it to take a file away at that moment).
    void setFileHook(std::function<void(const QString& path)> hook) { m_fileHook = std::move(hook); }

Q_SIGNALS:
    void folderQueued(const QString& folder);
    void folderStarted(const QString& folder);
    void folderFinished(const QString& folder); // removed from the front of the queue
    void tableAdded(const QString& displayName, const QString& crc);
    // A file listed but gone (or unreadable as a file) by the time its turn came:
    // passed over, and the scan goes on.
    void fileSkipped(const QString& path, const QString& why);
    void finished(ludora::TableScanner::Outcome outcome);

private:
    // What the worker found, in the order it found it; the UI thread replays it.
    struct Event {
        enum class Kind { FolderStarted, FolderQueued, Table, Skipped, FolderDone, Failure, End };
        Kind kind = Kind::End;
        QString path;
        QString crc; // Skipped: why
        QString fileDate;
        std::shared_ptr<const BulkUpdateTexts> info; // Table: read ahead, or null
        QByteArray bytes; // Table: the file's content for the UI thread to read TableInfo from
    };
    struct Shared;

    void onEvents(QList<Event>& events);
    void handle(Event& e);
    std::optional<bool> isCatalogued(const QString& path, QString* failure);
    bool openBatch(QString* failure);
    // info: the row's TableInfo texts, put in place by the insert; changedRow:
    // they made the row differ from one without them.
    bool insertRow(const Event& e, const QString& name, const BulkUpdateTexts* info, qint64* id, bool* changedRow,
                   QString* failure);
    bool commitBatch(QString* failure);
    // The TableInfo texts read ahead for a new file, while the budget lasts.
    std::optional<BulkUpdateTexts> takeTableInfo(Event& e);
    void fail(const QString& why);
    void end(Outcome outcome);

    CatalogueDatabase& m_db;
    QString m_dateAdded;
    QStringList m_extensions;
    QStringList m_queue;
    bool m_running = false;
    bool m_cancelled = false;
    qint64 m_foldersDone = 0;
    QString m_failure;
    std::function<void(const QString&)> m_fileHook;

    // The worker walks the folders and checksums the new files; cancel tells it
    // to stop, and it waits when the UI thread falls behind.
    QFuture<void> m_work;
    std::shared_ptr<Shared> m_shared;

    int m_batchRowLimit = 400;
    int m_batchMs = 1000;
    bool m_inBatch = false;
    QList<qint64> m_batchIds; // inserted, not yet committed
    QList<qint64> m_addedIds; // committed
    TableInfoReadAhead m_readAhead;
    QElapsedTimer m_batchAge;
    QTimer m_batchTimer;
};

} // namespace ludora
