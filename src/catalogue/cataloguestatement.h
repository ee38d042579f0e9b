#pragma once

#include "catalogue/cataloguerow.h"
#include "catalogue/dberror.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace ludora {

// One statement of the catalogue, prepared once and run as often as needed:
// bind, step, reset. Made by CatalogueDatabase::prepare(); it belongs to the
// object that holds it and is finalized with it.
class CatalogueStatement {
public:
    enum class Step { Row, Done, Failed };

    CatalogueStatement() = default;
    CatalogueStatement(CatalogueStatement&& other) noexcept;
    CatalogueStatement& operator=(CatalogueStatement&& other) noexcept;
    CatalogueStatement(const CatalogueStatement&) = delete;
    CatalogueStatement& operator=(const CatalogueStatement&) = delete;
    ~CatalogueStatement();

    bool isValid() const { return m_statement != nullptr; }
    int parameterCount() const;

    // Values by position, the first ? being 0. A null QVariant or a null QString
    // binds NULL; an empty QString binds ''.
    void bind(int index, const QVariant& value);
    void bind(int index, const QString& text);
    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, qint64(value)); }
    void bindNull(int index);
    // Every parameter at once; the number of values must match (else "Parameter
    // count mismatch", number -1).
    bool bindAll(const QVariantList& values, DbError* error = nullptr);

    // The next row; after Done or Failed the statement wants a reset().
    Step step(DbError* error = nullptr);
    CatalogueRow row() const { return CatalogueRow(m_statement); }
    // Runs a statement that returns no rows to its end and resets it.
    bool run(DbError* error = nullptr, int* rowsAffected = nullptr);
    // Does the statement give at least one row? Resets it afterwards.
    std::optional<bool> hasRow(DbError* error = nullptr);
    // Ready for the next run: the position back to the start, every value unbound.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // Of the connection, after the last insert or update.
    qint64 lastInsertId() const;
    int rowsChanged() const;

private:
    friend class CatalogueDatabase;
    explicit CatalogueStatement(sqlite3_stmt* statement) : m_statement(statement) { }
    // The engine's number and message for the failure just reported.
    DbError lastError(int code) const;

    sqlite3_stmt* m_statement = nullptr;
};

// A failure as the engine reports it: the (extended) result code and its message.
DbError engineError(sqlite3* db, int code);

} // namespace ludora
