#pragma once

#include "catalogue/historystatements.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace ludora {

class CatalogueDatabase;
struct DbError;

// What the statistics window draws, summed from the play history. Time counts
// played starts only; failed starts are counted apart, by the kind of their reason.
struct PlayStatistics {
    static constexpr int kMonths = 24;
    static constexpr int kLongestTables = 20;
    static constexpr int kMaxCompanies = 15; // the rest summed as one

    struct Month {
        QDate month; // its first day
        qint64 plays = 0;
        qint64 seconds = 0;
    };
    struct Group {
        QString label;
        qint64 plays = 0;
        qint64 seconds = 0;
    };
    struct FailureGroup {
        QString label; // the kind of failure
        qint64 count = 0;
        QString commonest; // its most frequent reason
    };

    QList<Month> months; // the last kMonths months, this one last, months without plays too
    QList<history::TableTotals> longest; // the tables played longest, longest first
    QList<Group> byCompany; // longest first; tables without a maker as "Unknown"
    QList<Group> byDecade; // "1970s" ... in order, "Unknown" last
    QList<FailureGroup> failures; // the most frequent first
    qint64 plays = 0;
    qint64 seconds = 0;
    qint64 failed = 0;
};

// The decade of a Year text ("1992", "c. 1979", "1992?"): "1990s"; empty when it names none.
QString decadeOf(const QString& year);
// "12:05:09" for hours, minutes and seconds.
QString durationText(qint64 seconds);
// Hours as a number the charts draw.
inline double hoursOf(qint64 seconds)
{
    return double(seconds) / 3600.0;
}

std::optional<PlayStatistics> readPlayStatistics(CatalogueDatabase& db, const QDate& today, DbError* error = nullptr);

} // namespace ludora
