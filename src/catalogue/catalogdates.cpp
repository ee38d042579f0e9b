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

namespace {

int digits(const QChar* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored form, read without the date parser: "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss".
bool parseStoredText(const QString& t, QDate* date, QTime* time)
{
    if (t.size() != 10 && t.size() != 19)
        return false;
    const QChar* p = t.constData();
    if (p[4] != u'-' || p[7] != u'-')
        return false;
    const QDate d(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
    if (!d.isValid())
        return false;
    QTime tm(0, 0);
    if (t.size() == 19) {
        if ((p[10] != u' ' && p[10] != u'T') || p[13] != u':' || p[16] != u':')
            return false;
        tm = QTime(digits(p + 11, 2), digits(p + 14, 2), digits(p + 17, 2));
        if (!tm.isValid())
            return false;
    }
    *date = d;
    *time = tm;
    return true;
}

} // namespace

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
    QDate date;
    QTime time;
    if (parseStoredText(text, &date, &time))
        return QDateTime(date, time);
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
    // The tree formats three dates per table: keep clear of time-zone lookups.
    if (stored.metaType().id() == QMetaType::QString) {
        QDate date;
        QTime time;
        if (parseStoredText(stored.toString(), &date, &time)) {
            const QLocale locale;
            const QString day = locale.toString(date, QLocale::ShortFormat);
            return time == QTime(0, 0) ? day : day + QLatin1Char(' ') + locale.toString(time, generalTimeFormat());
        }
    }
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
