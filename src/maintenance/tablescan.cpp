#include "maintenance/tablescan.h"

#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "catalogue/filesystem.h"
#include "maintenance/clscrc.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace ludora {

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
    m_stop->store(true);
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
    m_running = true;
    m_cancelled = false;
    m_stop->store(false);
    m_added = 0;
    m_foldersDone = 0;
    m_failure.clear();
    m_queue.clear();
    m_visited.clear();
    if (!folder.isEmpty()) {
        quint64 device = 0;
        quint64 inode = 0;
        const bool known = folderIdentity(folder, &device, &inode);
        enqueue(folder, device, inode, known);
    }
    QTimer::singleShot(0, this, [this] { nextFolder(); });
}

void TableScanner::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    m_stop->store(true);
}

void TableScanner::enqueue(const QString& folder, quint64 device, quint64 inode, bool identityKnown)
{
    // A folder reached a second time (through a link) is searched once.
    if (identityKnown) {
        const auto id = qMakePair(device, inode);
        if (m_visited.contains(id))
            return;
        m_visited.insert(id);
    }
    m_queue.append(folder);
    Q_EMIT folderQueued(folder);
}

void TableScanner::nextFolder()
{
    if (!m_running)
        return;
    if (m_cancelled) {
        end(Outcome::Cancelled);
        return;
    }
    if (m_queue.isEmpty()) {
        end(Outcome::Completed);
        return;
    }
    Q_EMIT folderStarted(m_queue.first());
    findfilesapi(m_queue.first(), QStringLiteral("*.*"));
}

void TableScanner::findfilesapi(const QString& dirPath, const QString& fileSpec)
{
    const QStringList extensions = m_extensions;
    m_work = QtConcurrent::run([this, dirPath, fileSpec, extensions] {
        FolderListing listing = listFolder(dirPath, fileSpec, extensions);
        QMetaObject::invokeMethod(this, [this, listing = std::move(listing)] { onListing(listing); },
                                  Qt::QueuedConnection);
    });
}

void TableScanner::onListing(const FolderListing& listing)
{
    if (!m_running)
        return;
    for (const FolderListing::Subfolder& sub : listing.subfolders)
        enqueue(sub.path, sub.device, sub.inode, sub.device != 0 || sub.inode != 0);

    // The catalogue decides by the full path alone which files are new.
    QStringList fresh;
    for (const QString& path : listing.candidates) {
        DbError error;
        const std::optional<bool> known = FileInCatalogue(m_db, path, &error);
        if (!known) {
            fail(error.description);
            return;
        }
        if (!*known)
            fresh.append(path);
    }
    if (fresh.isEmpty()) {
        folderDone();
        return;
    }

    // One worker job checksums the folder's new files in order and hands each
    // result back as it is ready, so the next file's checksum is computed while
    // the row before is written.
    auto stop = m_stop;
    m_work = QtConcurrent::run([this, fresh, stop] {
        clsCRC crc;
        for (qsizetype i = 0; i < fresh.size(); ++i) {
            if (stop->load())
                break;
            FileResult r;
            r.path = fresh[i];
            const CrcFileResult sum = crc.CalculateFile(r.path);
            QDateTime modified;
            DbError error;
            if (sum.kind == CrcFileResult::Kind::NotFound)
                r.failure = QStringLiteral("File not found: %1").arg(r.path);
            else if (!FileSystem::DateLastModified(r.path, &modified, &error))
                r.failure = error.description;
            else {
                r.crc = CatalogueCrcText(sum);
                r.fileDate = toCatalogueDate(modified);
            }
            const bool stopHere = !r.failure.isEmpty();
            QMetaObject::invokeMethod(this, [this, r] { onFileResult(r, false); }, Qt::QueuedConnection);
            if (stopHere)
                return;
        }
        QMetaObject::invokeMethod(this, [this] { onFileResult({}, true); }, Qt::QueuedConnection);
    });
}

void TableScanner::onFileResult(const FileResult& result, bool last)
{
    if (!m_running)
        return;
    if (last) {
        if (m_cancelled)
            end(Outcome::Cancelled);
        else
            folderDone();
        return;
    }
    if (m_cancelled)
        return;   // a file checksummed ahead of the cancel is not added
    if (!result.failure.isEmpty()) {
        fail(result.failure);
        return;
    }
    QString why;
    if (!insertRow(result, &why)) {
        m_stop->store(true);
        fail(why);
        return;
    }
    ++m_added;
    Q_EMIT tableAdded(FileSystem::GetBaseName(result.path), result.crc);
}

void TableScanner::folderDone()
{
    const QString folder = m_queue.takeFirst();
    ++m_foldersDone;
    Q_EMIT folderFinished(folder);
    nextFolder();
}

bool TableScanner::insertRow(const FileResult& result, QString* failure)
{
    DbError error;
    if (!m_inBatch) {
        if (!m_db.beginTransaction(&error)) {
            *failure = error.description;
            return false;
        }
        m_inBatch = true;
        m_batchRows = 0;
        m_batchAge.start();
        m_batchTimer.start(m_batchMs);
    }
    if (!m_db.execute(QStringLiteral("INSERT INTO Tables (DisplayName,FileName,FileDate,CRC,DateAdded) "
                                     "VALUES (?,?,?,?,?)"),
                      {FileSystem::GetBaseName(result.path), result.path, result.fileDate, result.crc,
                       m_dateAdded},
                      &error)) {
        *failure = error.description;
        return false;
    }
    ++m_batchRows;
    if (m_batchRows >= m_batchRowLimit || m_batchAge.elapsed() >= m_batchMs)
        return commitBatch(failure);
    return true;
}

bool TableScanner::commitBatch(QString* failure)
{
    m_batchTimer.stop();
    if (!m_inBatch)
        return true;
    m_inBatch = false;
    DbError error;
    if (!m_db.commit(&error)) {
        m_db.rollback();
        *failure = error.description;
        return false;
    }
    return true;
}

void TableScanner::fail(const QString& why)
{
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
