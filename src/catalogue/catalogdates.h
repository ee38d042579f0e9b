#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace ludora {

// The catalogue keeps dates as ISO text "yyyy-MM-dd HH:mm:ss" (a date alone is
// midnight), so that =, <, > and ORDER BY compare them as dates.
inline constexpr const char* kIsoDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

QString toCatalogueDate(const QDateTime& when);
QString toCatalogueDate(const QDate& day); // midnight

// Reads a stored date value; also accepts a date without a time, or with "T".
std::optional<QDateTime> fromCatalogueDate(const QVariant& stored);

// "General date" text: the locale's short date, a blank and its long time, or the
// date alone when the time of day is midnight. Null or unreadable: empty text.
QString generalDateText(const QVariant& stored);
QString generalTimeFormat(); // the locale's long time form, without a time zone
QString generalDateText(const QDateTime& when);

// A date typed by the user: the locale's short and long forms, ISO (2002-04-06),
// each with or without a time. Nothing that is not a real date is accepted.
std::optional<QDateTime> parseUserDate(const QString& text);

// A whole number typed by the user ("Times Played" filter).
std::optional<qint64> parseUserNumber(const QString& text);

} // namespace ludora
