#include "catalogue/filterstatements.h"

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/readinessstatements.h"
#include "catalogue/textcollation.h"
#include "catalogue/yesno.h"

#include <vector>

namespace ludora::statements {

namespace {

bool comparesAsText(TableColumn column)
{
    return column == TableColumn::Author || column == TableColumn::Company || column == TableColumn::Year;
}

bool comparesAsDate(TableColumn column)
{
    return column == TableColumn::FileDate || column == TableColumn::DateAdded;
}

QString comparisonText(TableFilter::Comparison comparison)
{
    switch (comparison) {
    case TableFilter::Comparison::Greater: return QStringLiteral(">");
    case TableFilter::Comparison::Less: return QStringLiteral("<");
    case TableFilter::Comparison::NotEqual: return QStringLiteral("<>");
    case TableFilter::Comparison::Equal: break;
    }
    return QStringLiteral("=");
}

// " WHERE ..." with its bound values; empty for every row. Only the columns a
// filter can compare are accepted.
std::optional<QString> whereClause(const TableFilter& filter, QVariantList* values, DbError* error)
{
    switch (filter.kind) {
    case TableFilter::Kind::All: return QString();
    // Yes/no columns read as the tree and --json read them (-1, 1, 'True': yes).
    case TableFilter::Kind::PinMame: return QStringLiteral(" WHERE ") + yesCondition(QStringLiteral("PinMame"));
    case TableFilter::Kind::Favorites: return QStringLiteral(" WHERE ") + yesCondition(QStringLiteral("Favorite"));
    case TableFilter::Kind::VpOnly: return QStringLiteral(" WHERE NOT ") + yesCondition(QStringLiteral("PinMame"));
    case TableFilter::Kind::NeedsPatch:
        return QStringLiteral(" WHERE ") + readinessFilterCondition(ReadinessFilter::NeedsPatch);
    case TableFilter::Kind::RomMissing:
        return QStringLiteral(" WHERE ") + readinessFilterCondition(ReadinessFilter::RomMissing);
    case TableFilter::Kind::NotReady:
        return QStringLiteral(" WHERE ") + readinessFilterCondition(ReadinessFilter::NotReady);
    case TableFilter::Kind::Compare: break;
    }
    const QString name = columnName(filter.column);
    const QString op = comparisonText(filter.comparison);
    *values << filter.value;
    if (comparesAsText(filter.column)) // without case for every letter, whatever the declaration
        return QStringLiteral(" WHERE ") + collated(name) + QLatin1Char(' ') + op + QStringLiteral(" ?");
    if (comparesAsDate(filter.column)) // both sides through datetime(): a date alone is midnight
        return QStringLiteral(" WHERE datetime(") + name + QStringLiteral(") ") + op + QStringLiteral(" datetime(?)");
    if (filter.column == TableColumn::TimesPlayed)
        return QStringLiteral(" WHERE ") + name + QLatin1Char(' ') + op + QStringLiteral(" ?");
    if (error) {
        error->number = 3075;
        error->description = QStringLiteral("There is no filter on '%1'.").arg(name);
    }
    return std::nullopt;
}

QString orderClause(const TableOrder& order)
{
    const QString name = columnName(order.column);
    // Names sort as people read them; ties keep the order the tables were added
    // in, so a remembered tree position means the same table on every build.
    const bool text = order.column != TableColumn::DateAdded && order.column != TableColumn::TimesPlayed;
    return QStringLiteral(" Order By ") + (text ? collated(name) : name)
        + (order.descending ? QStringLiteral(" Desc") : QStringLiteral(" Asc")) + QStringLiteral(", ID Asc");
}

} // namespace

std::optional<bool> anyFilteredTable(CatalogueDatabase& db, const TableFilter& filter, DbError* error)
{
    QVariantList values;
    const auto where = whereClause(filter, &values, error);
    if (!where)
        return std::nullopt;
    return CatalogueSql::hasRows(db, QStringLiteral("SELECT ID FROM Tables") + *where, values, error);
}

namespace {

bool walkFilteredTables(CatalogueDatabase& db, const TableFilter& filter, const TableOrder& order,
                        const QList<TableColumn>& columns, const std::function<bool(const TableRecord&)>& onRow,
                        const std::function<bool(const CatalogueRow&)>& rawRow, DbError* error)
{
    QVariantList values;
    const auto where = whereClause(filter, &values, error);
    if (!where)
        return false;
    QString sql = QStringLiteral("SELECT ");
    for (qsizetype i = 0; i < columns.size(); ++i)
        sql += (i ? QStringLiteral(", ") : QString()) + columnName(columns[i]);
    sql += QStringLiteral(" FROM Tables") + *where + orderClause(order);
    if (rawRow) // a listing of the whole catalogue: the sort keeps to memory
        return CatalogueSql::forEachSortedRow(db, sql, values, rawRow, error);
    TableRecord record;
    return CatalogueSql::forEachRow(
        db, sql, values,
        [&](const CatalogueRow& row) {
            // The values stand in the order of columns, as the SELECT above lists them.
            for (qsizetype i = 0; i < columns.size(); ++i)
                record.set(columns[i], row.value(int(i)));
            return onRow(record);
        },
        error);
}

} // namespace

bool forEachFilteredTable(CatalogueDatabase& db, const TableFilter& filter, const TableOrder& order,
                          const QList<TableColumn>& columns, const std::function<bool(const TableRecord&)>& onRow,
                          DbError* error)
{
    return walkFilteredTables(db, filter, order, columns, onRow, {}, error);
}

bool forEachFilteredRow(CatalogueDatabase& db, const TableFilter& filter, const TableOrder& order,
                        const QList<TableColumn>& columns, const std::function<bool(const CatalogueRow&)>& onRow,
                        DbError* error)
{
    return walkFilteredTables(db, filter, order, columns, {}, onRow, error);
}

std::optional<QList<QVariant>> distinctFilterValues(CatalogueDatabase& db, TableColumn column, DbError* error)
{
    const QString name = columnName(column);
    const QString sql = comparesAsText(column)
        ? QStringLiteral("SELECT DISTINCT %1 FROM Tables WHERE %1 IS NOT NULL AND %1 <> '' ORDER BY 1")
              .arg(collated(name))
        : QStringLiteral("SELECT DISTINCT %1 FROM Tables ORDER BY %1").arg(name);
    QList<QVariant> values;
    if (!CatalogueSql::forEachRow(
            db, sql, {},
            [&values](const CatalogueRow& row) {
                values.append(row.value(0));
                return true;
            },
            error))
        return std::nullopt;
    return values;
}

} // namespace ludora::statements
