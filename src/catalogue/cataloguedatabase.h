#pragma once

#include "catalogue/cataloguerow.h"
#include "catalogue/cataloguestatement.h"
#include "catalogue/dberror.h"
#include "catalogue/rowset.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace ludora {

class CatalogueSql;

// The one connection to the catalogue (pinball.mdb, an SQLite file), on SQLite's
// own interface. Every value is bound as a parameter. Statement text is the
// catalogue's own: the named statements (statements.h and its neighbours) run
// it through CatalogueSql; everything else calls them. Each object is a
// connection of its own (worker threads and tests open several); one object is
// used by one thread at a time.
class CatalogueDatabase {
public:
    CatalogueDatabase() = default;
    ~CatalogueDatabase();
    CatalogueDatabase(const CatalogueDatabase&) = delete;
    CatalogueDatabase& operator=(const CatalogueDatabase&) = delete;

    // Opens an existing catalogue file (creates it only when createIfMissing).
    // Checks that the file really is an SQLite catalogue; WAL mode, busy timeout.
    // A file holding other tables but no Tables keeps its journal mode: nothing of
    // a file the program then refuses is changed. A file or folder that cannot be
    // written is opened read-only: reading works, a write fails with a message
    // saying the catalogue is read-only.
    bool open(const QString& path, DbError* error = nullptr, bool createIfMissing = false);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    bool isReadOnly() const { return m_readOnly; }
    QString path() const { return m_path; }
    void setBusyTimeout(int milliseconds);
    // Replaces the busy timeout by the caller's own wait for a lock (tests hold a
    // connection at that wait); the handler returns 0 to give up.
    void setBusyHandler(int (*handler)(void* context, int attempt), void* context);

    // The ID of the row the last INSERT on this connection added.
    qint64 lastInsertId() const;

    bool beginTransaction(DbError* error = nullptr);
    bool commit(DbError* error = nullptr);
    bool rollback(DbError* error = nullptr);
    bool inTransaction() const { return m_inTransaction; }
    // Is a transaction open in the engine? Some failures make the engine roll a
    // transaction back on its own.
    bool engineInTransaction() const;

    // Writes a consistent copy of the open catalogue to destination (VACUUM INTO).
    bool backupTo(const QString& destination, DbError* error = nullptr);

private:
    friend class CatalogueSql;

    // Definition, insert, update and delete statements.
    bool execute(const QString& sql, const QVariantList& values = {}, DbError* error = nullptr,
                 int* rowsAffected = nullptr);
    // A query; every row in memory.
    std::optional<RowSet> query(const QString& sql, const QVariantList& values = {}, DbError* error = nullptr);
    // A query walked row by row without holding the rows (large walks).
    // The callback returns false to stop early.
    bool forEachRow(const QString& sql, const QVariantList& values,
                    const std::function<bool(const CatalogueRow&)>& onRow, DbError* error = nullptr);
    // The same walk for a query whose ORDER BY sorts a whole listing: the sort
    // gets memory for about 100,000 rows, so that it does not spill to a
    // temporary file (larger listings spill past that, and memory stays flat).
    bool forEachSortedRow(const QString& sql, const QVariantList& values,
                          const std::function<bool(const CatalogueRow&)>& onRow, DbError* error = nullptr);
    // The emptiness test: does the query return at least one row?
    std::optional<bool> hasRows(const QString& sql, const QVariantList& values = {}, DbError* error = nullptr);
    // UPDATE Tables SET <columns> WHERE ID = id. Column names come from the catalogue's own list.
    bool updateRow(qint64 id, const QList<QPair<QString, QVariant>>& columns, DbError* error = nullptr);
    // A statement prepared once for many rows. An invalid statement when the text is refused.
    CatalogueStatement prepare(const QString& sql, DbError* error = nullptr);

    struct Cached;
    // The cached statement for this text, bound to values; null on failure.
    std::shared_ptr<Cached> acquire(const QString& sql, const QVariantList& values, DbError* error);
    void release(const std::shared_ptr<Cached>& cached);
    void readOnlyMessage(DbError* error) const;
    DbError openConnection(const QString& target, bool readOnly, bool uri);

    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_inTransaction = false;
    bool m_readOnly = false;
    // Statements by their text, prepared once and reused by every later run.
    QHash<QString, std::shared_ptr<Cached>> m_statements;
    quint64 m_uses = 0;
};

// The message a write to a read-only catalogue gives.
QString readOnlyCatalogueMessage(const QString& path);

// Begins a transaction and rolls it back unless commit() was called.
class Transaction {
public:
    explicit Transaction(CatalogueDatabase& db, DbError* error = nullptr);
    ~Transaction();
    bool ok() const { return m_active; }
    bool commit(DbError* error = nullptr);
    void rollback();

private:
    CatalogueDatabase& m_db;
    bool m_active = false;
};

// Recognises an Access/Jet catalogue from the Windows world by its header.
bool isAccessDatabaseFile(const QString& path);

} // namespace ludora
