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

// The numeric fields of a date format (d, dd, M, MM, yy, yyyy) in order; a month
// or day name is no numeric field. Index of the two-digit year among them, or -1.
int twoDigitYearField(const QString& format)
{
    int field = 0;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) { // a quoted literal
            const qsizetype close = format.indexOf(QLatin1Char('\''), i + 1);
            i = close < 0 ? format.size() : close + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == QLatin1Char('y') && run == 2)
            return field;
        if ((c == QLatin1Char('d') && run <= 2) || (c == QLatin1Char('M') && run <= 2) || c == QLatin1Char('y')
            || c == QLatin1Char('h') || c == QLatin1Char('H') || c == QLatin1Char('m') || c == QLatin1Char('s'))
            ++field;
        i += run;
    }
    return -1;
}

// Qt reads a two-digit year as 19xx, and only then checks the day: 29 Feb "00" is
// refused because 1900 had none. People typing 2/29/00 mean 2000, so the century
// window (00-29: 20xx, 30-99: 19xx) is applied to the text, and the format asks
// for four digits, before Qt checks anything.
bool widenTwoDigitYear(const QString& text, const QString& format, QString* wideText, QString* wideFormat)
{
    const int yearField = twoDigitYearField(format);
    if (yearField < 0)
        return false;
    int field = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isDigit()) {
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < text.size() && text[i + run].isDigit())
            ++run;
        if (field == yearField) {
            if (run != 2)
                return false;
            const int yy = text.mid(i, 2).toInt();
            *wideText = text.left(i) + (yy < 30 ? QStringLiteral("20") : QStringLiteral("19")) + text.mid(i);
            *wideFormat = format;
            wideFormat->replace(QLatin1String("yy"), QLatin1String("yyyy"));
            return true;
        }
        ++field;
        i += run;
    }
    return false;
}

// One format, with the century window for a two-digit year.
QDateTime parseWith(const QLocale& locale, const QString& text, const QString& format)
{
    QString wideText;
    QString wideFormat;
    if (widenTwoDigitYear(text, format, &wideText, &wideFormat))
        return locale.toDateTime(wideText, wideFormat);
    return locale.toDateTime(text, format);
}

QStringList uniqueFormats(const QStringList& formats)
{
    QStringList out;
    for (const QString& f : formats)
        if (!f.isEmpty() && !out.contains(f))
            out << f;
    return out;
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
    const QStringList dateFormats = uniqueFormats({
        locale.dateFormat(QLocale::ShortFormat),
        shortFourDigit,
        locale.dateFormat(QLocale::LongFormat),
        locale.dateFormat(QLocale::NarrowFormat),
        QStringLiteral("yyyy-MM-dd"),
    });
    const QStringList timeFormats = uniqueFormats({
        generalTimeFormat(),
        locale.timeFormat(QLocale::LongFormat),
        locale.timeFormat(QLocale::ShortFormat),
        QStringLiteral("HH:mm:ss"),
        QStringLiteral("HH:mm"),
    });

    // Forms that carry a time first: a date form alone would take "2002-04-06 10:00"
    // for its first ten characters and lose the time.
    QStringList dateTimeFormats = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),       QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"),          QStringLiteral("yyyy-MM-ddTHH:mm"),
        locale.dateTimeFormat(QLocale::ShortFormat), locale.dateTimeFormat(QLocale::LongFormat),
    };
    for (const QString& df : dateFormats)
        for (const QString& tf : timeFormats)
            dateTimeFormats << df + QLatin1Char(' ') + tf;
    for (const QString& f : uniqueFormats(dateTimeFormats)) {
        QDateTime dt = parseWith(locale, text, f);
        if (dt.isValid()) {
            dt.setTimeSpec(Qt::LocalTime);
            return QDateTime(dt.date(), dt.time());
        }
    }
    for (const QString& df : dateFormats) {
        const QDateTime dt = parseWith(locale, text, df);
        if (dt.isValid())
            return QDateTime(dt.date(), QTime(0, 0));
    }
    const QDate isoDay = QDate::fromString(text, Qt::ISODate);
    if (isoDay.isValid() && text.size() == 10)
        return QDateTime(isoDay, QTime(0, 0));
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return QDateTime(iso.date(), iso.time());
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
