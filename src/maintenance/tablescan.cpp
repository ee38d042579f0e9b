#include "maintenance/tablescan.h"

#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "catalogue/filesystem.h"
#include "catalogue/statements.h"
#include "maintenance/clscrc.h"
#include "maintenance/listingsahead.h"
#include "maintenance/scannedtablefile.h"
#include "vptinfo/storagetools.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <unordered_map>
#include <utility>

namespace ludora {

namespace {

// The worker hands its findings over in batches: one hand-over per file would
// cost more than the file. A batch goes when it is this big or this old.
constexpr qsizetype kEventsPerBatch = 512;
// ... or when the file bytes it carries (for the UI thread to read TableInfo
// from) reach this, which bounds the memory of the batches in flight.
constexpr qsizetype kBatchBytes = qsizetype(2) << 20;
// Larger files have their TableInfo read by the worker: their bytes stay here.
constexpr qsizetype kCarriedFileBytes = qsizetype(1) << 20;
constexpr qint64 kBatchAgeMs = 15;
// Batches on their way to the UI thread before the worker waits for it.
constexpr int kBatchesInFlight = 4;

// A folder's identity, to recognise one reached again through a link.
struct FolderId {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FolderId&) const = default;
};
struct FolderIdHash {
    std::size_t operator()(const FolderId& id) const
    {
        return std::size_t(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};

} // namespace

struct TableScanner::Shared {
    std::atomic<bool> stop{false};
    std::atomic<int> inFlight{0};
    // The UI thread keeps no more read-ahead texts: the worker reads none.
    std::atomic<bool> readAheadFull{false};
    std::atomic<qint64> passedOverVpx{0};
};

qint64 TableScanner::passedOverVpxCount() const
{
    return m_shared ? m_shared->passedOverVpx.load() : 0;
}

TableScanner::TableScanner(CatalogueDatabase& db, QDate today, QStringList extensions, QObject* parent)
    : QObject(parent), m_db(db), m_dateAdded(toCatalogueDate(today)), m_extensions(std::move(extensions))
{
    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, [this] {
        QString why;
        if (m_running && !commitBatch(&why))
            fail(why);
    });
}

TableScanner::~TableScanner()
{
    if (m_shared) {
        m_shared->stop.store(true);
        m_shared->inFlight.store(0);
        m_shared->inFlight.notify_all();
    }
    m_work.waitForFinished();
    QString ignored;
    commitBatch(&ignored);
}

void TableScanner::setBatchLimits(int rows, int milliseconds)
{
    m_batchRowLimit = std::max(1, rows);
    m_batchMs = std::max(1, milliseconds);
}

void TableScanner::start(const QString& folder)
{
    if (m_running)
        return;
    m_work.waitForFinished();
    m_running = true;
    m_cancelled = false;
    m_addedIds.clear();
    m_batchIds.clear();
    m_readAhead.clear();
    m_foldersDone = 0;
    m_failure.clear();
    m_queue.clear();
    m_shared = std::make_shared<Shared>();

    if (folder.isEmpty()) {
        QTimer::singleShot(0, this, [this] { end(Outcome::Completed); });
        return;
    }

    m_queue.append(folder);
    Q_EMIT folderQueued(folder);

    // The paths the catalogue holds now: the worker takes checksums only of the
    // others. Each new file is still looked up on its own before it is inserted.
    DbError error;
    std::optional<QSet<QString>> listed = statements::cataloguedFileNames(m_db, &error);
    if (!listed) {
        const QString why = error.description;
        QTimer::singleShot(0, this, [this, why] { fail(why); });
        return;
    }

    auto shared = m_shared;
    const QStringList extensions = m_extensions;
    const auto hook = m_fileHook;
    m_work = QtConcurrent::run([this, shared, folder, extensions, known = std::move(*listed), hook] {
        QList<Event> batch;
        batch.reserve(kEventsPerBatch);
        qsizetype batchBytes = 0;
        QElapsedTimer age;
        age.start();
        auto flush = [&] {
            if (batch.isEmpty())
                return;
            int n = shared->inFlight.load();
            while (n >= kBatchesInFlight && !shared->stop.load()) {
                shared->inFlight.wait(n);
                n = shared->inFlight.load();
            }
            shared->inFlight.fetch_add(1);
            QMetaObject::invokeMethod(
                this, [this, events = std::move(batch)]() mutable { onEvents(events); }, Qt::QueuedConnection);
            batch = {};
            batch.reserve(kEventsPerBatch);
            batchBytes = 0;
            age.restart();
        };
        auto push = [&](Event e) {
            batchBytes += e.bytes.size();
            batch.append(std::move(e));
            if (batch.size() >= kEventsPerBatch || batchBytes >= kBatchBytes || age.elapsed() >= kBatchAgeMs)
                flush();
        };

        QStringList queue{folder};
        // Folder identities (device, inode) and the queue entry each stands
        // for: a folder reached a second time (through a link) is searched once.
        std::unordered_map<FolderId, qsizetype, FolderIdHash> visited;
        quint64 device = 0;
        quint64 inode = 0;
        if (folderIdentity(folder, &device, &inode))
            visited.emplace(FolderId{device, inode}, 0);
        clsCRC crc;
        const FolderListingRules rules(QStringLiteral("*.*"), extensions, desktopTrashFolder());
        // A large file's checksum takes a while: what was found before it goes
        // to the UI thread first, so the window is current.
        const std::function<void()> beforeLargeFile = flush;
        ListingsAhead listings(rules, ListingsAhead::threadsForThisMachine());
        for (qsizetype head = 0; head < queue.size(); ++head) {
            if (shared->stop.load())
                break;
            const QString dir = queue[head];
            push({Event::Kind::FolderStarted, dir, {}, {}, {}, {}});
            FolderListing listing = listings.take(queue, head);
            // A subfolder's identity came from its parent's listing; the
            // folder's own stat can tell otherwise (a mount point, a file
            // system whose listing numbers differ): then it is checked again.
            if (listing.searched) {
                const auto self = visited.find(FolderId{listing.device, listing.inode});
                if (self != visited.end() && self->second != head)
                    listing = {};
                else
                    visited.emplace(FolderId{listing.device, listing.inode}, head);
            }
            shared->passedOverVpx.fetch_add(listing.passedOverVpx, std::memory_order_relaxed);
            for (const FolderListing::Subfolder& sub : listing.subfolders) {
                FolderId id{sub.device, sub.inode};
                // Numbers from a listing can repeat where a file system does
                // not keep them (some network mounts): the folder's stat decides.
                if (visited.count(id) != 0 && sub.identityFromListing
                    && !folderIdentity(sub.path, &id.device, &id.inode))
                    continue;
                if (!visited.emplace(id, queue.size()).second)
                    continue;
                queue.append(sub.path);
                push({Event::Kind::FolderQueued, sub.path, {}, {}, {}, {}});
            }
            for (const QString& path : listing.candidates) {
                if (known.contains(path))
                    continue;
                if (shared->stop.load())
                    break;
                if (hook)
                    hook(path);
                // One open, one stat and (for a file of up to a few MB) one read.
                ScannedTableFile file = readScannedTableFile(path, crc, beforeLargeFile);
                // A file removed since its folder was listed is passed over like
                // one that was never there; the rest of the folders still count.
                if (!file.present) {
                    push({Event::Kind::Skipped, path, file.why, {}, {}, {}});
                    continue;
                }
                // The row gets its TableInfo texts from these bytes with the
                // insert, so the pass after the scan need not open the file
                // again. While the UI thread keeps up (it waits for batches) it
                // reads those of files up to 1 MB itself; otherwise this thread does.
                std::shared_ptr<const BulkUpdateTexts> info;
                if (file.bytes.isEmpty() || shared->readAheadFull.load(std::memory_order_relaxed))
                    file.bytes.clear();
                else if (file.bytes.size() > kCarriedFileBytes || shared->inFlight.load() > 1)
                    info = std::make_shared<const BulkUpdateTexts>(
                        readBulkUpdateTexts(TableInfoFile::fromBytes(std::exchange(file.bytes, {}))));
                push({Event::Kind::Table, path, CatalogueCrcText(file.crc), std::move(file.fileDate), std::move(info),
                      std::move(file.bytes)});
            }
            if (shared->stop.load())
                break;
            push({Event::Kind::FolderDone, dir, {}, {}, {}, {}});
        }
        push({Event::Kind::End, {}, {}, {}, {}, {}});
        flush();
    });
}

void TableScanner::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    if (m_shared)
        m_shared->stop.store(true);
}

void TableScanner::onEvents(QList<Event>& events)
{
    if (m_shared) {
        m_shared->inFlight.fetch_sub(1);
        m_shared->inFlight.notify_all();
    }
    for (Event& e : events) {
        if (!m_running)
            return;
        handle(e);
    }
}

void TableScanner::handle(Event& e)
{
    switch (e.kind) {
    case Event::Kind::FolderStarted:
        if (!m_cancelled)
            Q_EMIT folderStarted(e.path);
        break;
    case Event::Kind::FolderQueued:
        m_queue.append(e.path);
        Q_EMIT folderQueued(e.path);
        break;
    case Event::Kind::Table: {
        if (m_cancelled)
            return; // checksummed ahead of the cancel: not added
        QString why;
        // Decided inside the transaction that inserts: another scan of the same
        // folder (a second window, `ludora scan`) may have added the file since
        // this one listed the catalogue, and waits for this transaction to end.
        if (!openBatch(&why)) {
            fail(why);
            return;
        }
        const std::optional<bool> known = isCatalogued(e.path, &why);
        if (!known) {
            fail(why);
            return;
        }
        if (*known)
            return;
        const QString name = FileSystem::GetBaseName(e.path);
        const std::optional<BulkUpdateTexts> texts = takeTableInfo(e);
        qint64 id = 0;
        bool changedRow = false;
        if (!insertRow(e, name, texts ? &*texts : nullptr, &id, &changedRow, &why)) {
            fail(why);
            return;
        }
        if (texts && (!m_readAhead.addApplied(id, e.path, *texts, changedRow) || m_readAhead.isFull()))
            m_shared->readAheadFull.store(true, std::memory_order_relaxed);
        Q_EMIT tableAdded(name, e.crc);
        break;
    }
    case Event::Kind::Skipped:
        if (!m_cancelled)
            Q_EMIT fileSkipped(e.path, e.crc);
        break;
    case Event::Kind::FolderDone:
        if (m_cancelled)
            return;
        m_queue.removeFirst();
        ++m_foldersDone;
        Q_EMIT folderFinished(e.path);
        break;
    case Event::Kind::Failure:
        if (m_cancelled)
            end(Outcome::Cancelled);
        else
            fail(e.path);
        break;
    case Event::Kind::End: end(m_cancelled ? Outcome::Cancelled : Outcome::Completed); break;
    }
}

std::optional<BulkUpdateTexts> TableScanner::takeTableInfo(Event& e)
{
    if (!e.info && e.bytes.isEmpty())
        return std::nullopt;
    // Past the budget the update after the scan reads the files itself.
    if (m_readAhead.isFull())
        return std::nullopt;
    if (e.info)
        return *e.info;
    return readBulkUpdateTexts(TableInfoFile::fromBytes(std::exchange(e.bytes, {})));
}

bool TableScanner::openBatch(QString* failure)
{
    if (m_inBatch)
        return true;
    DbError error;
    if (!m_db.beginTransaction(&error)) {
        *failure = error.description;
        return false;
    }
    m_inBatch = true;
    m_batchIds.clear();
    m_batchAge.start();
    m_batchTimer.start(m_batchMs);
    return true;
}

bool TableScanner::insertRow(const Event& e, const QString& name, const BulkUpdateTexts* info, qint64* id,
                             bool* changedRow, QString* failure)
{
    DbError error;
    bool inserted = false;
    if (info) {
        // The texts go in as the update after the scan would copy them into
        // the new row: a stream's text replaces the column when it is not
        // empty, and the row's own name stands when the table gives none.
        const auto text = [info](int stream) {
            const QString t = info->hasTableInfo ? bulkUpdateText(info->texts[size_t(stream)]) : QString();
            return t.isEmpty() ? QString() : t;
        };
        const QString tableName = text(0);
        const statements::ScannedTableTexts texts{text(1), text(2), text(3), text(4), text(5), text(6)};
        *changedRow = (!tableName.isNull() && tableName != name) || !texts.author.isNull() || !texts.rulesText.isNull()
            || !texts.version.isNull() || !texts.notes.isNull() || !texts.company.isNull() || !texts.year.isNull();
        inserted = statements::insertScannedTable(m_db, tableName.isNull() ? name : tableName, e.path, e.fileDate,
                                                  e.crc, m_dateAdded, texts, id, &error);
    } else {
        inserted = statements::insertScannedTable(m_db, name, e.path, e.fileDate, e.crc, m_dateAdded, id, &error);
    }
    if (!inserted) {
        *failure = error.description;
        return false;
    }
    m_batchIds.append(*id);
    if (m_batchIds.size() >= m_batchRowLimit || m_batchAge.elapsed() >= m_batchMs)
        return commitBatch(failure);
    return true;
}

std::optional<bool> TableScanner::isCatalogued(const QString& path, QString* failure)
{
    DbError error;
    const std::optional<bool> any = statements::isFileCatalogued(m_db, path, &error);
    if (!any)
        *failure = error.description;
    return any;
}

bool TableScanner::commitBatch(QString* failure)
{
    m_batchTimer.stop();
    if (!m_inBatch)
        return true;
    m_inBatch = false;
    DbError error;
    const QList<qint64> ids = std::exchange(m_batchIds, {});
    if (!m_db.commit(&error)) {
        // The batch's rows are gone with it and are not counted.
        m_db.rollback();
        *failure = error.description;
        return false;
    }
    m_addedIds += ids;
    return true;
}

void TableScanner::fail(const QString& why)
{
    if (m_shared)
        m_shared->stop.store(true);
    // The rows inserted before the failure stay.
    QString ignored;
    commitBatch(&ignored);
    m_failure = why;
    m_running = false;
    Q_EMIT finished(Outcome::Failed);
}

void TableScanner::end(Outcome outcome)
{
    QString why;
    if (!commitBatch(&why)) {
        fail(why);
        return;
    }
    m_running = false;
    Q_EMIT finished(outcome);
}

} // namespace ludora
