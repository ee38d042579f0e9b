#include "catalogue/cataloguedatabase.h"

#include "catalogue/textcollation.h"
#include "catalogue/yesno.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QUrl>

#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ludora {

namespace {

constexpr int kDefaultBusyTimeoutMs = 5000;
// Waits shorter than this are a caller's short tries (a window that keeps
// painting between them) and stay fixed; longer ones last while the other
// writer makes progress.
constexpr int kShortestProgressWaitMs = 1000;
// After this long a command says that it waits.
constexpr int kTellWaitingAfterMs = 1000;
// Statements kept prepared per connection: every fixed statement of the program
// fits; texts built from a filter come and go.
constexpr qsizetype kMaxCachedStatements = 96;
// The sort memory of a whole listing: 100,000 rows of the Tables columns take
// about 32 MiB.
constexpr int kSortMemoryKiB = 48 * 1024;

// A writer that finds the catalogue locked waits for the other writer as long
// as that one makes progress: its journal (or the file) keeps changing. Only
// when nothing has changed for idleLimitMs does it give up with "database is
// locked". A fixed timeout instead gave up on a long scan or import that was
// working all along, and its own work was undone.
struct BusyWait {
    sqlite3* db = nullptr;
    int idleLimitMs = kDefaultBusyTimeoutMs;
    QElapsedTimer waiting; // since the first busy answer of this wait
    qint64 lastChangeMs = 0;
    QByteArray lastState;
    bool told = false;
};

QMutex g_busyWaitsMutex;
std::map<sqlite3*, std::unique_ptr<BusyWait>> g_busyWaits; // one per connection

// The size and change time of the catalogue's file and its journals: what the
// other writer changes as it works.
QByteArray writerState(sqlite3* db)
{
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return {};
    QByteArray state;
    for (const char* suffix : {"", "-wal", "-journal"}) {
        const QByteArray path = QByteArray(file) + suffix;
        struct stat st;
        if (::stat(path.constData(), &st) != 0)
            continue;
        state += QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
            + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ';';
    }
    return state;
}

int waitWhileTheWriterWorks(void* context, int attempt)
{
    auto* wait = static_cast<BusyWait*>(context);
    if (attempt == 0) {
        wait->waiting.start();
        wait->lastChangeMs = 0;
        wait->lastState = writerState(wait->db);
        wait->told = false;
    } else {
        const QByteArray state = writerState(wait->db);
        if (state != wait->lastState) {
            wait->lastState = state;
            wait->lastChangeMs = wait->waiting.elapsed();
        }
    }
    const qint64 now = wait->waiting.elapsed();
    if (now - wait->lastChangeMs >= wait->idleLimitMs)
        return 0; // the other writer holds the lock without doing anything: give up
    if (!wait->told && now >= kTellWaitingAfterMs) {
        wait->told = true;
        const char* file = sqlite3_db_filename(wait->db, "main");
        std::fprintf(stderr,
                     "Another program is writing to the catalogue %s; waiting for it to finish (as long as it makes "
                     "progress)...\n",
                     file ? file : "");
        std::fflush(stderr);
    }
    sqlite3_sleep(attempt < 10 ? 10 : 50);
    return 1;
}

void installBusyWait(sqlite3* db, int idleLimitMs)
{
    QMutexLocker lock(&g_busyWaitsMutex);
    std::unique_ptr<BusyWait>& wait = g_busyWaits[db];
    if (!wait)
        wait = std::make_unique<BusyWait>();
    wait->db = db;
    wait->idleLimitMs = idleLimitMs;
    sqlite3_busy_handler(db, &waitWhileTheWriterWorks, wait.get());
}

void removeBusyWait(sqlite3* db)
{
    QMutexLocker lock(&g_busyWaitsMutex);
    g_busyWaits.erase(db);
}

void setError(DbError* error, int number, const QString& description)
{
    if (error) {
        error->number = number;
        error->description = description;
    }
}

int collateText(void*, int aLength, const void* a, int bLength, const void* b)
{
    return compareCatalogueText(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

void yesFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    bool yes = false;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER: yes = sqlite3_value_int64(argv[0]) != 0; break;
    case SQLITE_FLOAT: yes = sqlite3_value_double(argv[0]) != 0.0; break;
    case SQLITE_TEXT:
        yes = isYesText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                          sqlite3_value_bytes(argv[0])));
        break;
    default: break;
    }
    sqlite3_result_int(context, yes ? 1 : 0);
}

// The comparison of names and the yes/no reading the statements apply.
void registerFunctions(sqlite3* db)
{
    sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, collateText, nullptr);
    sqlite3_create_function_v2(db, kYesFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, yesFunction, nullptr,
                               nullptr, nullptr);
}

// access() rather than the permission bits: it also knows a read-only mount.
bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

struct CatalogueDatabase::Cached {
    explicit Cached(CatalogueStatement s) : statement(std::move(s)) { }
    CatalogueStatement statement;
    bool busy = false; // being walked (a callback may run the same text again)
    quint64 lastUse = 0;
};

QString readOnlyCatalogueMessage(const QString& path)
{
    return QStringLiteral("The catalogue %1 is read-only (a read-only folder or another user's file): "
                          "nothing was changed.")
        .arg(path);
}

bool isAccessDatabaseFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(32);
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

CatalogueDatabase::~CatalogueDatabase()
{
    close();
}

DbError CatalogueDatabase::openConnection(const QString& target, bool readOnly, bool uri)
{
    int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    flags |= SQLITE_OPEN_NOMUTEX; // one thread per connection
    if (uri)
        flags |= SQLITE_OPEN_URI;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(target.toUtf8().constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        installBusyWait(db, kDefaultBusyTimeoutMs);
        // The first real read shows whether this is an SQLite file at all.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const DbError e = engineError(db, rc);
        removeBusyWait(db);
        sqlite3_close_v2(db);
        return e;
    }
    m_db = db;
    return {};
}

bool CatalogueDatabase::open(const QString& path, DbError* error, bool createIfMissing)
{
    close();
    const QFileInfo info(path);
    if (!createIfMissing && !info.exists()) {
        setError(error, 14, QStringLiteral("Could not find file '%1'.").arg(path));
        return false;
    }
    if (info.exists() && info.isDir()) {
        setError(error, 14, QStringLiteral("'%1' is a folder, not a catalogue file.").arg(path));
        return false;
    }
    if (info.exists() && !info.isReadable()) {
        setError(error, 14, QStringLiteral("The catalogue file '%1' cannot be read.").arg(path));
        return false;
    }

    // A catalogue on a read-only mount, or owned by another user, is still browsed.
    const bool readOnly = info.exists() && (!writable(path) || !writable(info.absolutePath()));
    DbError failure = openConnection(path, readOnly, false);
    if (failure.isError() && readOnly && !writable(info.absolutePath())) {
        // A WAL catalogue in a folder we cannot write has no shared-memory file to
        // read through; nobody can write it there either, so it is read as it stands.
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setQuery(QStringLiteral("immutable=1"));
        failure = openConnection(url.toString(QUrl::FullyEncoded), readOnly, true);
    }
    if (failure.isError()) {
        if (error)
            *error = failure;
        return false;
    }
    m_path = path;
    m_readOnly = readOnly;
    registerFunctions(m_db);

    // Only a catalogue, or a new empty file, is switched to WAL: a foreign SQLite
    // file is refused by the caller and must stay as it was.
    const std::optional<bool> catalogueOrEmpty =
        hasRows(QStringLiteral("SELECT 1 WHERE (SELECT count(*) FROM sqlite_master) = 0 OR EXISTS (SELECT 1 FROM "
                               "sqlite_master WHERE type = 'table' AND name = 'Tables' COLLATE NOCASE)"));
    if (!m_readOnly && catalogueOrEmpty.value_or(true)) {
        // The switch needs the file to itself for a moment: while another program
        // writes to a catalogue still in the old journal mode, it is read as it is
        // and switched at a later start.
        setBusyTimeout(0);
        const int rc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
            const DbError e = engineError(m_db, rc);
            close();
            if (error)
                *error = e;
            return false;
        }
        setBusyTimeout(kDefaultBusyTimeoutMs);
        sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    sqlite3_exec(m_db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    return true;
}

void CatalogueDatabase::close()
{
    m_statements.clear(); // finalized before the connection goes
    if (m_db) {
        // A statement a caller still holds keeps the connection until it goes too.
        sqlite3_busy_handler(m_db, nullptr, nullptr);
        removeBusyWait(m_db);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_inTransaction = false;
    m_readOnly = false;
}

void CatalogueDatabase::setBusyTimeout(int milliseconds)
{
    if (!m_db)
        return;
    if (milliseconds >= kShortestProgressWaitMs)
        installBusyWait(m_db, milliseconds); // as long as the other writer works, then this long
    else
        sqlite3_busy_timeout(m_db, milliseconds); // a short try
}

void CatalogueDatabase::setBusyHandler(int (*handler)(void*, int), void* context)
{
    if (m_db)
        sqlite3_busy_handler(m_db, handler, context);
}

void CatalogueDatabase::readOnlyMessage(DbError* error) const
{
    if (error && (error->number & 0xff) == SQLITE_READONLY)
        error->description = readOnlyCatalogueMessage(m_path);
}

CatalogueStatement CatalogueDatabase::prepare(const QString& sql, DbError* error)
{
    if (!m_db) {
        setError(error, 3704, QStringLiteral("The catalogue is not open."));
        return {};
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement, &tail);
    if (rc != SQLITE_OK) {
        if (error)
            *error = engineError(m_db, rc);
        return {};
    }
    CatalogueStatement prepared(statement);
    // One statement per text: the rest would silently not run.
    if (!statement || (tail && !QByteArray(tail).trimmed().isEmpty())) {
        setError(error, SQLITE_MISUSE,
                 statement ? QStringLiteral("Unable to execute multiple statements at a time")
                           : QStringLiteral("The statement is empty."));
        return {};
    }
    return prepared;
}

std::shared_ptr<CatalogueDatabase::Cached> CatalogueDatabase::acquire(const QString& sql, const QVariantList& values,
                                                                      DbError* error)
{
    std::shared_ptr<Cached> cached = m_statements.value(sql);
    if (!cached || cached->busy) {
        CatalogueStatement statement = prepare(sql, error);
        if (!statement.isValid())
            return {};
        const bool keep = !cached;
        cached = std::make_shared<Cached>(std::move(statement));
        if (keep) {
            if (m_statements.size() >= kMaxCachedStatements) {
                // The statement unused the longest makes room.
                auto oldest = m_statements.end();
                for (auto it = m_statements.begin(); it != m_statements.end(); ++it)
                    if (!it.value()->busy
                        && (oldest == m_statements.end() || it.value()->lastUse < oldest.value()->lastUse))
                        oldest = it;
                if (oldest != m_statements.end())
                    m_statements.erase(oldest);
            }
            m_statements.insert(sql, cached);
        }
    }
    cached->busy = true;
    if (!cached->statement.bindAll(values, error)) {
        release(cached);
        return {};
    }
    return cached;
}

void CatalogueDatabase::release(const std::shared_ptr<Cached>& cached)
{
    cached->statement.reset();
    cached->busy = false;
    cached->lastUse = ++m_uses;
}

bool CatalogueDatabase::execute(const QString& sql, const QVariantList& values, DbError* error, int* rowsAffected)
{
    const auto cached = acquire(sql, values, error);
    if (!cached)
        return false;
    // One step runs a write; a statement that also returns rows stops at the first.
    const bool ok = cached->statement.step(error) != CatalogueStatement::Step::Failed;
    if (ok && rowsAffected)
        *rowsAffected = sqlite3_changes(m_db);
    release(cached);
    if (!ok)
        readOnlyMessage(error);
    return ok;
}

std::optional<RowSet> CatalogueDatabase::query(const QString& sql, const QVariantList& values, DbError* error)
{
    const auto cached = acquire(sql, values, error);
    if (!cached)
        return std::nullopt;
    CatalogueStatement& s = cached->statement;
    const int n = s.columnCount();
    QStringList columns;
    columns.reserve(n);
    for (int i = 0; i < n; ++i)
        columns.append(s.columnName(i));
    QList<QVariant> data;
    CatalogueStatement::Step step;
    const CatalogueRow row = s.row();
    while ((step = s.step(error)) == CatalogueStatement::Step::Row) {
        for (int i = 0; i < n; ++i)
            data.append(row.value(i));
    }
    release(cached);
    if (step == CatalogueStatement::Step::Failed) {
        readOnlyMessage(error);
        return std::nullopt;
    }
    return RowSet(std::move(columns), std::move(data));
}

bool CatalogueDatabase::forEachRow(const QString& sql, const QVariantList& values,
                                   const std::function<bool(const CatalogueRow&)>& onRow, DbError* error)
{
    const auto cached = acquire(sql, values, error);
    if (!cached)
        return false;
    CatalogueStatement& s = cached->statement;
    const CatalogueRow row = s.row();
    CatalogueStatement::Step step;
    while ((step = s.step(error)) == CatalogueStatement::Step::Row) {
        if (!onRow(row))
            break;
    }
    release(cached);
    if (step == CatalogueStatement::Step::Failed) {
        readOnlyMessage(error);
        return false;
    }
    return true;
}

bool CatalogueDatabase::forEachSortedRow(const QString& sql, const QVariantList& values,
                                         const std::function<bool(const CatalogueRow&)>& onRow, DbError* error)
{
    if (!m_db) {
        setError(error, 3704, QStringLiteral("The catalogue is not open."));
        return false;
    }
    // SQLite's sorter keeps as much in memory as the page cache may hold; the
    // cache returns to its size after the walk.
    int previous = 0;
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA cache_size", -1, &read, nullptr) == SQLITE_OK
        && sqlite3_step(read) == SQLITE_ROW)
        previous = sqlite3_column_int(read, 0);
    sqlite3_finalize(read);
    const QByteArray larger = "PRAGMA cache_size=-" + QByteArray::number(kSortMemoryKiB);
    sqlite3_exec(m_db, larger.constData(), nullptr, nullptr, nullptr);
    const bool ok = forEachRow(sql, values, onRow, error);
    if (previous != 0) {
        const QByteArray restore = "PRAGMA cache_size=" + QByteArray::number(previous);
        sqlite3_exec(m_db, restore.constData(), nullptr, nullptr, nullptr);
    }
    return ok;
}

std::optional<bool> CatalogueDatabase::hasRows(const QString& sql, const QVariantList& values, DbError* error)
{
    const auto cached = acquire(sql, values, error);
    if (!cached)
        return std::nullopt;
    const CatalogueStatement::Step step = cached->statement.step(error);
    release(cached);
    if (step == CatalogueStatement::Step::Failed) {
        readOnlyMessage(error);
        return std::nullopt;
    }
    return step == CatalogueStatement::Step::Row;
}

qint64 CatalogueDatabase::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool CatalogueDatabase::updateRow(qint64 id, const QList<QPair<QString, QVariant>>& columns, DbError* error)
{
    if (columns.isEmpty())
        return true;
    QString sql = QStringLiteral("UPDATE Tables SET ");
    QVariantList values;
    for (int i = 0; i < columns.size(); ++i) {
        if (i)
            sql += QStringLiteral(", ");
        sql += columns[i].first + QStringLiteral(" = ?");
        values.append(columns[i].second);
    }
    sql += QStringLiteral(" WHERE ID = ?");
    values.append(id);
    int affected = 0;
    if (!execute(sql, values, error, &affected))
        return false;
    if (affected == 0) {
        setError(error, 3021, QStringLiteral("No table in the catalogue has the ID %1.").arg(id));
        return false;
    }
    return true;
}

bool CatalogueDatabase::beginTransaction(DbError* error)
{
    if (!execute(QStringLiteral("BEGIN IMMEDIATE"), {}, error))
        return false;
    m_inTransaction = true;
    return true;
}

bool CatalogueDatabase::commit(DbError* error)
{
    if (!execute(QStringLiteral("COMMIT"), {}, error))
        return false;
    m_inTransaction = false;
    return true;
}

bool CatalogueDatabase::rollback(DbError* error)
{
    const bool ok = execute(QStringLiteral("ROLLBACK"), {}, error);
    m_inTransaction = false;
    return ok;
}

bool CatalogueDatabase::engineInTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

bool CatalogueDatabase::backupTo(const QString& destination, DbError* error)
{
    return execute(QStringLiteral("VACUUM INTO ?"), {destination}, error);
}

Transaction::Transaction(CatalogueDatabase& db, DbError* error) : m_db(db)
{
    m_active = m_db.beginTransaction(error);
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit(DbError* error)
{
    if (!m_active)
        return false;
    if (!m_db.commit(error)) {
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void Transaction::rollback()
{
    if (m_active) {
        m_db.rollback();
        m_active = false;
    }
}

} // namespace ludora
