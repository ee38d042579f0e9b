/*
 * Decides whether a text or variant means yes, with variants holding text passed on to the text
 * rule, and builds the SQL call of kYesFunction on a column.
 */
#include "catalogue/yesno.h"

namespace ludora {

bool isYesText(const QString& input)
{
    const QString text = input.trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    // Any non-zero number is a yes, so "-1" and "0.5" count; "0", empty text and other words do
    // not.
    const double n = text.toDouble(&ok);
    return ok && n != 0.0;
}

bool isYes(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble() != 0.0;
    case QMetaType::QString: return isYesText(value.toString());
    // Other types, such as a byte array, are a no whatever they hold.
    default: return false;
    }
}

QString yesCondition(const QString& column)
{
    // The column goes in unquoted, so it must already be valid SQL.
    return QLatin1String(kYesFunction) + QLatin1Char('(') + column + QLatin1Char(')');
}

} // namespace ludora
