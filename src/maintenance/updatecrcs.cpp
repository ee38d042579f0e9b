#include "maintenance/updatecrcs.h"

#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/filesystem.h"
#include "maintenance/clscrc.h"

#include <QDateTime>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace ludora {

QString updateCrcsQuestion()
{
    const QChar cr = QLatin1Char('\r');
    return QStringLiteral("This will function will update the database with the current CRC values of your tables.")
        + cr
        + QStringLiteral(
               "This is required ONLY for files added to your database with versions of Ludora prior to 1.5.0 beta")
        + cr + cr + QStringLiteral("This may take a few minutes depending on the nuber of tables in your database.")
        + cr + cr + QStringLiteral("This utility facilites import of VBLauncher data");
}

CrcUpdater::CrcUpdater(CatalogueDatabase& db, QObject* parent) : QObject(parent), m_db(db)
{
    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, [this] {
        DbError error;
        if (m_running && !commitBatch(&error)) {
            m_stop->store(true);
            m_error = error;
            end(Outcome::Failed);
        }
    });
}

CrcUpdater::~CrcUpdater()
{
    m_stop->store(true);
    {
        QMutexLocker lock(&m_handoff->mutex);
        m_handoff->room.wakeAll();
    }
    m_work.waitForFinished();
    DbError ignored;
    commitBatch(&ignored);
}

void CrcUpdater::setBatchLimits(int rows, int milliseconds)
{
    m_batchRowLimit = std::max(1, rows);
    m_batchMs = std::max(1, milliseconds);
}

QString CrcUpdater::failureMessage() const
{
    return QString::number(m_error.number) + QLatin1Char(':') + m_error.description + QLatin1Char('\r')
        + QStringLiteral("Filename: ") + m_lastPath;
}

void CrcUpdater::start()
{
    if (m_running)
        return;
    m_running = true;
    m_cancelled = false;
    m_stop->store(false);
    m_updated = 0;
    m_batchRows = 0;
    m_done = 0;
    m_error.clear();
    m_lastPath.clear();

    DbError error;
    const auto rows = statements::tablesByDisplayName(m_db, &error);
    if (!rows) {
        m_error = error;
        QMetaObject::invokeMethod(
            this, [this] { end(Outcome::Failed); }, Qt::QueuedConnection);
        return;
    }
    m_total = int(rows->size());

    struct Row {
        qint64 id;
        QVariant fileName;
        QString displayName;
    };
    QList<Row> list;
    list.reserve(rows->size());
    for (const TableRecord& row : *rows)
        list.append({row.id(), row.value(TableColumn::FileName), row.text(TableColumn::DisplayName)});

    {
        QMutexLocker lock(&m_handoff->mutex);
        m_handoff->rows.clear();
        m_handoff->last = false;
        m_handoff->drainPosted = false;
    }
    auto stop = m_stop;
    auto handoff = m_handoff;
    const auto hook = m_fileHook;
    // Hands one result over, waiting while the UI thread is kReadAhead rows behind.
    const auto handOver = [this, stop, handoff](RowResult r, bool last) {
        QMutexLocker lock(&handoff->mutex);
        while (!last && handoff->rows.size() >= kReadAhead && !stop->load())
            handoff->room.wait(&handoff->mutex);
        if (last)
            handoff->last = true;
        else
            handoff->rows.append(std::move(r));
        postDrainLocked();
    };
    m_work = QtConcurrent::run([list = std::move(list), stop, hook, handOver] {
        clsCRC crc;
        for (const Row& row : list) {
            if (stop->load())
                break;
            RowResult r;
            r.id = row.id;
            r.displayName = row.displayName;
            // A row without a file name names no file: it is passed over like
            // a row whose file is missing, and the rows after it still get their
            // CRC (the import matches tables by it).
            if (!row.fileName.isNull() && FileSystem::FileExists(row.fileName.toString())) {
                const QString path = row.fileName.toString();
                if (hook)
                    hook(path);
                const CrcFileResult sum = crc.CalculateFile(path);
                // Gone between the test and the read: missing as well.
                if (sum.kind != CrcFileResult::Kind::NotFound) {
                    r.path = path;
                    r.crc = CatalogueCrcText(sum);
                }
            }
            const bool stopHere = r.error.isError();
            handOver(std::move(r), false);
            if (stopHere)
                return;
        }
        handOver({}, true);
    });
}

void CrcUpdater::postDrainLocked()
{
    if (m_handoff->drainPosted)
        return;
    m_handoff->drainPosted = true;
    QMetaObject::invokeMethod(this, &CrcUpdater::drain, Qt::QueuedConnection);
}

void CrcUpdater::drain()
{
    // A bounded share of rows per call; the next call is posted behind whatever
    // came in meanwhile (a click on Cancel among it).
    for (int taken = 0; taken < kRowsPerDrain; ++taken) {
        RowResult r;
        bool last = false;
        {
            QMutexLocker lock(&m_handoff->mutex);
            if (m_handoff->rows.isEmpty()) {
                if (!m_handoff->last) {
                    m_handoff->drainPosted = false;
                    return;
                }
                m_handoff->last = false;
                m_handoff->drainPosted = false;
                last = true;
            } else {
                r = m_handoff->rows.takeFirst();
                m_handoff->room.wakeOne();
            }
        }
        onRow(r, last);
        if (last)
            return;
    }
    QMutexLocker lock(&m_handoff->mutex);
    m_handoff->drainPosted = false;
    if (!m_handoff->rows.isEmpty() || m_handoff->last)
        postDrainLocked();
}

void CrcUpdater::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    m_stop->store(true);
    QMutexLocker lock(&m_handoff->mutex);
    m_handoff->room.wakeAll();
}

void CrcUpdater::onRow(const RowResult& r, bool last)
{
    if (!m_running)
        return;
    if (last) {
        end(m_cancelled ? Outcome::Cancelled : Outcome::Completed);
        return;
    }
    if (m_cancelled)
        return; // checksummed ahead of the cancel: not written
    if (!r.path.isEmpty())
        m_lastPath = r.path;
    if (r.error.isError()) {
        m_error = r.error;
        end(Outcome::Failed);
        return;
    }
    ++m_done;
    if (!r.path.isEmpty()) {
        DbError error;
        if (!write(r, &error)) {
            m_stop->store(true);
            m_error = error;
            end(Outcome::Failed);
            return;
        }
    }
    Q_EMIT rowDone(r.displayName, r.crc, m_done, m_total);
}

bool CrcUpdater::write(const RowResult& r, DbError* error)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!m_inBatch) {
        if (!m_db.beginTransaction(error))
            return false;
        m_inBatch = true;
        m_batchRows = 0;
        m_batchStartMs = now;
        m_batchTimer.start(m_batchMs);
    }
    if (!statements::setCrc(m_db, r.id, r.crc, error))
        return false;
    ++m_batchRows;
    if (m_batchRows >= m_batchRowLimit || now - m_batchStartMs >= m_batchMs)
        return commitBatch(error);
    return true;
}

bool CrcUpdater::commitBatch(DbError* error)
{
    m_batchTimer.stop();
    if (!m_inBatch)
        return true;
    m_inBatch = false;
    const int rows = std::exchange(m_batchRows, 0);
    if (!m_db.commit(error)) {
        // The batch's CRCs are gone with it and are not counted.
        m_db.rollback();
        return false;
    }
    m_updated += rows;
    return true;
}

void CrcUpdater::end(Outcome outcome)
{
    DbError error;
    if (!commitBatch(&error) && outcome != Outcome::Failed) {
        m_error = error;
        outcome = Outcome::Failed;
    }
    m_running = false;
    Q_EMIT finished(outcome);
}

} // namespace ludora
