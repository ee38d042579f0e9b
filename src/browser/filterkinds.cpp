#include "browser/filterkinds.h"

#include "catalogue/readinessstatements.h"

#include "catalogue/catalogdates.h"
#include "catalogue/dberror.h"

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

std::optional<statements::TableFilter> tableFilter(const QString& key, const QString& value, const QString& op,
                                                   DbError* error)
{
    using Filter = statements::TableFilter;
    auto fail = [&](const QString& why) -> std::optional<Filter> {
        if (error) {
            error->number = 3075;
            error->description = why;
        }
        return std::nullopt;
    };
    const FilterKind* kind = findFilterKind(key);
    if (!kind)
        return fail(QStringLiteral("There is no filter named '%1'.").arg(key));
    Filter filter;
    if (key == QLatin1String("All"))
        return filter;
    if (key == QLatin1String("PinMame") || key == QLatin1String("Favorites") || key == QLatin1String("VP Only")) {
        filter.kind = key == QLatin1String("PinMame") ? Filter::Kind::PinMame
            : key == QLatin1String("Favorites")       ? Filter::Kind::Favorites
                                                      : Filter::Kind::VpOnly;
        return filter;
    }
    if (key == QLatin1String("NeedsPatch") || key == QLatin1String("RomMissing") || key == QLatin1String("NotReady")) {
        filter.kind = key == QLatin1String("NeedsPatch") ? Filter::Kind::NeedsPatch
            : key == QLatin1String("RomMissing")         ? Filter::Kind::RomMissing
                                                         : Filter::Kind::NotReady;
        return filter;
    }

    static const Filter::Comparison comparisons[] = {Filter::Comparison::Equal, Filter::Comparison::Greater,
                                                     Filter::Comparison::Less, Filter::Comparison::NotEqual,
                                                     Filter::Comparison::Equal};
    if (!isOperator(op))
        return fail(QStringLiteral("'%1' is not a comparison operator.").arg(op));
    const auto column = tableColumnNamed(key);
    if (!column)
        return fail(QStringLiteral("There is no filter named '%1'.").arg(key));
    filter.kind = Filter::Kind::Compare;
    filter.column = *column;
    filter.comparison = comparisons[operatorList().indexOf(op)];
    switch (kind->value) {
    case FilterKind::Value::Text: filter.value = value; return filter;
    case FilterKind::Value::Date: {
        const auto when = parseUserDate(value);
        if (!when)
            return fail(QStringLiteral("'%1' is not a date.").arg(value));
        filter.value = toCatalogueDate(*when);
        return filter;
    }
    case FilterKind::Value::Number: {
        const auto n = parseUserNumber(value);
        if (!n)
            return fail(QStringLiteral("'%1' is not a number.").arg(value));
        filter.value = *n;
        return filter;
    }
    case FilterKind::Value::None: break;
    }
    return fail(QStringLiteral("There is no filter named '%1'.").arg(key));
}

std::optional<statements::TableOrder> tableOrder(const QString& orderText, const QString& direction, DbError* error)
{
    const auto column = tableColumnNamed(orderColumn(orderText));
    if (!column) {
        if (error) {
            error->number = 3075;
            error->description = QStringLiteral("'%1' is not a field to order by. Choose one of: %2.")
                                     .arg(orderText, orderFields().join(QStringLiteral(", ")));
        }
        return std::nullopt;
    }
    return statements::TableOrder{*column, direction == QLatin1String("Desc")};
}

} // namespace ludora
