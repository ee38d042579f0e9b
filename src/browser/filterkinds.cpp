#include "browser/filterkinds.h"

#include "catalogue/readinessstatements.h"

#include "catalogue/catalogdates.h"
#include "catalogue/dberror.h"
#include "catalogue/textcollation.h"
#include "catalogue/yesno.h"

namespace ludora {

const QList<FilterKind>& filterKinds()
{
    using V = FilterKind::Value;
    static const QList<FilterKind> kinds = {
        {QStringLiteral("All"), QStringLiteral("All"), QStringLiteral("pinball"), V::None},
        {QStringLiteral("PinMame"), QStringLiteral("VPinMAME"), QStringLiteral("mame"), V::None},
        {QStringLiteral("Favorites"), QStringLiteral("Favorites"), QStringLiteral("favorite"), V::None},
        {QStringLiteral("VP Only"), QStringLiteral("VP Only"), QStringLiteral("vp"), V::None},
        {QStringLiteral("Author"), QStringLiteral("Author"), QStringLiteral("author"), V::Text},
        {QStringLiteral("Company"), QStringLiteral("Company"), QStringLiteral("company"), V::Text},
        {QStringLiteral("Year"), QStringLiteral("Year"), QStringLiteral("year"), V::Text},
        {QStringLiteral("FileDate"), QStringLiteral("File Date"), QStringLiteral("filedate"), V::Date},
        {QStringLiteral("TimesPlayed"), QStringLiteral("Times Played"), QStringLiteral("number"), V::Number},
        {QStringLiteral("DateAdded"), QStringLiteral("Date Added"), QStringLiteral("filedate"), V::Date},
        // What the standalone check found (catalogue/readinessstatements.h).
        {QStringLiteral("NeedsPatch"), QStringLiteral("Needs a Patch"), QStringLiteral("notready"), V::None},
        {QStringLiteral("RomMissing"), QStringLiteral("ROM Missing"), QStringLiteral("notready"), V::None},
        {QStringLiteral("NotReady"), QStringLiteral("Not Ready to Play"), QStringLiteral("notready"), V::None},
    };
    return kinds;
}

const FilterKind* findFilterKind(const QString& key)
{
    for (const FilterKind& k : filterKinds())
        if (k.key == key)
            return &k;
    return nullptr;
}

const QStringList& operatorList()
{
    static const QStringList ops = {QString(), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>"),
                                    QStringLiteral("=")};
    return ops;
}

bool isOperator(const QString& op)
{
    return !op.isEmpty() && operatorList().contains(op);
}

const QStringList& orderFields()
{
    static const QStringList fields = {QStringLiteral("Table Name"), QStringLiteral("Year"),
                                       QStringLiteral("Author"),     QStringLiteral("Company"),
                                       QStringLiteral("Date Added"), QStringLiteral("Times Played")};
    return fields;
}

QString orderColumn(const QString& orderText)
{
    static const QStringList columns = {QStringLiteral("DisplayName"), QStringLiteral("Year"),
                                        QStringLiteral("Author"),      QStringLiteral("Company"),
                                        QStringLiteral("DateAdded"),   QStringLiteral("TimesPlayed")};
    const qsizetype i = orderFields().indexOf(orderText);
    return i < 0 ? QString() : columns[i];
}

QString filterValidationMessage(const FilterKind& kind, const QString& value)
{
    if (kind.value == FilterKind::Value::Date && !parseUserDate(value))
        return QStringLiteral("Please enter a valid date");
    if (kind.value == FilterKind::Value::Number && !parseUserNumber(value))
        return QStringLiteral("Please enter a valid number");
    return {};
}

std::optional<BoundStatement> buildFilterStatement(const QString& key, const QString& value, const QString& op,
                                                   DbError* error, const QString& columns)
{
    const FilterKind* kind = findFilterKind(key);
    auto fail = [&](const QString& why) -> std::optional<BoundStatement> {
        if (error) {
            error->number = 3075;
            error->description = why;
        }
        return std::nullopt;
    };
    if (!kind)
        return fail(QStringLiteral("There is no filter named '%1'.").arg(key));

    const QString base = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Tables");
    if (key == QLatin1String("All"))
        return BoundStatement{base, {}};
    // Yes/no columns read as the tree and --json read them (-1, 1, 'True': yes).
    if (key == QLatin1String("PinMame"))
        return BoundStatement{base + QStringLiteral(" WHERE ") + yesCondition(QStringLiteral("PinMame")), {}};
    if (key == QLatin1String("Favorites"))
        return BoundStatement{base + QStringLiteral(" WHERE ") + yesCondition(QStringLiteral("Favorite")), {}};
    if (const auto ready = readinessFilterForKey(key))
        return BoundStatement{base + QStringLiteral(" WHERE ") + *ready, {}};
    if (key == QLatin1String("VP Only"))
        return BoundStatement{base + QStringLiteral(" WHERE NOT ") + yesCondition(QStringLiteral("PinMame")), {}};

    if (!isOperator(op))
        return fail(QStringLiteral("'%1' is not a comparison operator.").arg(op));
    switch (kind->value) {
    case FilterKind::Value::Text:
        // Without case for every letter, whatever the column was declared with.
        return BoundStatement{
            base + QStringLiteral(" WHERE ") + collated(key) + QLatin1Char(' ') + op + QStringLiteral(" ?"), {value}};
    case FilterKind::Value::Date: {
        const auto when = parseUserDate(value);
        if (!when)
            return fail(QStringLiteral("'%1' is not a date.").arg(value));
        // Both sides through datetime(), so a stored date without a time is midnight.
        return BoundStatement{base + QStringLiteral(" WHERE datetime(") + key + QStringLiteral(") ") + op
                                  + QStringLiteral(" datetime(?)"),
                              {toCatalogueDate(*when)}};
    }
    case FilterKind::Value::Number: {
        const auto n = parseUserNumber(value);
        if (!n)
            return fail(QStringLiteral("'%1' is not a number.").arg(value));
        return BoundStatement{base + QStringLiteral(" WHERE ") + key + QLatin1Char(' ') + op + QStringLiteral(" ?"),
                              {*n}};
    }
    case FilterKind::Value::None: break;
    }
    return fail(QStringLiteral("There is no filter named '%1'.").arg(key));
}

std::optional<QString> buildOrderClause(const QString& orderText, const QString& direction, DbError* error)
{
    const QString column = orderColumn(orderText);
    if (column.isEmpty()) {
        if (error) {
            error->number = 3075;
            error->description = QStringLiteral("'%1' is not a field to order by. Choose one of: %2.")
                                     .arg(orderText, orderFields().join(QStringLiteral(", ")));
        }
        return std::nullopt;
    }
    const QString dir = direction == QLatin1String("Desc") ? QStringLiteral("Desc") : QStringLiteral("Asc");
    // Names sort as people read them; ties keep the order the tables were added in,
    // so a remembered tree position means the same table on every build.
    const bool text = column != QLatin1String("DateAdded") && column != QLatin1String("TimesPlayed");
    return QStringLiteral(" Order By ") + (text ? collated(column) : column) + QLatin1Char(' ') + dir
        + QStringLiteral(", ID Asc");
}

QString distinctValuesStatement(const FilterKind& kind)
{
    if (kind.value == FilterKind::Value::Text) // "MÜLLER" and "Müller" are one value
        return QStringLiteral("SELECT DISTINCT %1 FROM Tables WHERE %1 IS NOT NULL AND %1 <> '' ORDER BY 1")
            .arg(collated(kind.key));
    return QStringLiteral("SELECT DISTINCT %1 FROM Tables ORDER BY %1").arg(kind.key);
}

} // namespace ludora
