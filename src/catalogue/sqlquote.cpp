#include "catalogue/sqlquote.h"

namespace ludora {

QString DoubleQuote(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

QString ChrQuote(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("' & chr(39) & '"));
    out.replace(QLatin1Char('|'), QLatin1String("' & chr(124) & '"));
    return out;
}

} // namespace ludora
