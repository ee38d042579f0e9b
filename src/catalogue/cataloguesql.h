#pragma once

#include "catalogue/cataloguedatabase.h"

namespace ludora {

// Statement text on a connection: for the catalogue's own named statements
// (src/catalogue) and for tests and benchmarks that make their fixtures. Nothing
// else in src/ includes this (a test checks it): windows and commands call the
// named statements.
class CatalogueSql {
public:
    static bool execute(CatalogueDatabase& db, const QString& sql, const QVariantList& values = {},
                        DbError* error = nullptr, int* rowsAffected = nullptr)
    {
        return db.execute(sql, values, error, rowsAffected);
    }
    static std::optional<RowSet> query(CatalogueDatabase& db, const QString& sql, const QVariantList& values = {},
                                       DbError* error = nullptr)
    {
        return db.query(sql, values, error);
    }
    static bool forEachRow(CatalogueDatabase& db, const QString& sql, const QVariantList& values,
                           const std::function<bool(const CatalogueRow&)>& onRow, DbError* error = nullptr)
    {
        return db.forEachRow(sql, values, onRow, error);
    }
    static bool forEachSortedRow(CatalogueDatabase& db, const QString& sql, const QVariantList& values,
                                 const std::function<bool(const CatalogueRow&)>& onRow, DbError* error = nullptr)
    {
        return db.forEachSortedRow(sql, values, onRow, error);
    }
    static std::optional<bool> hasRows(CatalogueDatabase& db, const QString& sql, const QVariantList& values = {},
                                       DbError* error = nullptr)
    {
        return db.hasRows(sql, values, error);
    }
    static bool updateRow(CatalogueDatabase& db, qint64 id, const QList<QPair<QString, QVariant>>& columns,
                          DbError* error = nullptr)
    {
        return db.updateRow(id, columns, error);
    }
    static CatalogueStatement prepare(CatalogueDatabase& db, const QString& sql, DbError* error = nullptr)
    {
        return db.prepare(sql, error);
    }
};

} // namespace ludora
