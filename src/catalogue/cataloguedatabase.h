#pragma once

#include "catalogue/dberror.h"
#include "catalogue/rowset.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

class QSqlQuery;

namespace ludora {

// The one connection to the catalogue (pinball.mdb, an SQLite file). Every value
// is bound as a parameter; statement text comes only from the program's own parts.
class CatalogueDatabase {
public:
    // The name keeps connections of several objects (tests, worker threads) apart.
    explicit CatalogueDatabase(const QString& connectionName = QStringLiteral("catalogue"));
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
    bool isOpen() const;
    bool isReadOnly() const { return m_readOnly; }
    QString path() const { return m_path; }
    QSqlDatabase handle() const;
    void setBusyTimeout(int milliseconds);

    // Definition, insert, update and delete statements.
    bool execute(const QString& sql, const QVariantList& values = {}, DbError* error = nullptr,
                 int* rowsAffected = nullptr);
    // A query; every row in memory.
    std::optional<RowSet> query(const QString& sql, const QVariantList& values = {},
                                DbError* error = nullptr);
    // A query walked row by row without holding the rows (large walks).
    // The callback returns false to stop early.
    bool forEachRow(const QString& sql, const QVariantList& values,
                    const std::function<bool(const QSqlQuery&)>& onRow, DbError* error = nullptr);
    // The emptiness test: does the query return at least one row?
    std::optional<bool> hasRows(const QString& sql, const QVariantList& values = {},
                                DbError* error = nullptr);
    // UPDATE Tables SET <columns> WHERE ID = id. Column names come from the program.
    bool updateRow(qint64 id, const QList<QPair<QString, QVariant>>& columns, DbError* error = nullptr);

    bool beginTransaction(DbError* error = nullptr);
    bool commit(DbError* error = nullptr);
    bool rollback(DbError* error = nullptr);
    bool inTransaction() const { return m_inTransaction; }

    // Writes a consistent copy of the open catalogue to destination (VACUUM INTO).
    bool backupTo(const QString& destination, DbError* error = nullptr);

private:
    bool prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& values, DbError* error);

    QString m_connectionName;
    QString m_path;
    bool m_inTransaction = false;
    bool m_readOnly = false;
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
