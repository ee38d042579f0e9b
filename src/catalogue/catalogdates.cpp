#include "catalogue/catalogdates.h"

#include <QLocale>

namespace ludora {

QString toCatalogueDate(const QDateTime& when)
{
    return when.toString(QLatin1String(kIsoDateTimeFormat));
}

QString toCatalogueDate(const QDate& day)
{
    return toCatalogueDate(QDateTime(day, QTime(0, 0)));
}

std::optional<QDateTime> fromCatalogueDate(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    if (stored.metaType().id() == QMetaType::QDateTime)
        return stored.toDateTime();
    if (stored.metaType().id() == QMetaType::QDate)
        return QDateTime(stored.toDate(), QTime(0, 0));
    const QString text = stored.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime dt = QDateTime::fromString(text, QLatin1String(kIsoDateTimeFormat));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

QString generalTimeFormat()
{
    // The locale's long time without the time zone: a catalogue date has none.
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    f.remove(QLatin1Char('t'));
    return f.trimmed();
}

QString generalDateText(const QDateTime& when)
{
    if (!when.isValid())
        return {};
    const QLocale locale;
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(when.time(), generalTimeFormat());
}

QString generalDateText(const QVariant& stored)
{
    const auto dt = fromCatalogueDate(stored);
    return dt ? generalDateText(*dt) : QString();
}

namespace {

// Qt reads a two-digit year as 19xx; people typing 06/04/02 mean 2002.
QDate withCenturyWindow(QDate d, const QString& format)
{
    if (d.isValid() && !format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy"))
        && d.year() < 1930)
        d = d.addYears(100);
    return d;
}

} // namespace

std::optional<QDateTime> parseUserDate(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    const QLocale locale;
    QString shortFourDigit = locale.dateFormat(QLocale::ShortFormat);
    if (!shortFourDigit.contains(QLatin1String("yyyy")))
        shortFourDigit.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QStringList dateFormats = {
        locale.dateFormat(QLocale::ShortFormat),
        shortFourDigit,
        locale.dateFormat(QLocale::LongFormat),
        locale.dateFormat(QLocale::NarrowFormat),
        QStringLiteral("yyyy-MM-dd"),
    };
    const QStringList timeFormats = {
        generalTimeFormat(),
        locale.timeFormat(QLocale::LongFormat),
        locale.timeFormat(QLocale::ShortFormat),
        QStringLiteral("HH:mm:ss"),
        QStringLiteral("HH:mm"),
    };

    for (const QString& df : dateFormats) {
        QDate d = withCenturyWindow(locale.toDate(text, df), df);
        if (!d.isValid() && df == QLatin1String("yyyy-MM-dd"))
            d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
        for (const QString& tf : timeFormats) {
            const QDateTime dt = locale.toDateTime(text, df + QLatin1Char(' ') + tf);
            if (dt.isValid())
                return QDateTime(withCenturyWindow(dt.date(), df), dt.time());
        }
    }
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso;
    return std::nullopt;
}

std::optional<qint64> parseUserNumber(const QString& input)
{
    bool ok = false;
    const qint64 n = input.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace ludora
