#include "history/playstatistics.h"

#include "catalogue/catalogdates.h"
#include "history/failurekind.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>

namespace ludora {

QString decadeOf(const QString& year)
{
    static const QRegularExpression fourDigits(QStringLiteral(R"((?<!\d)(1[89]\d\d|20\d\d)(?!\d))"));
    const QRegularExpressionMatch m = fourDigits.match(year);
    if (!m.hasMatch())
        return {};
    return QString::number(m.captured(1).toInt() / 10 * 10) + QLatin1Char('s');
}

QString durationText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

namespace {

const QString& unknownLabel()
{
    static const QString text = QStringLiteral("Unknown");
    return text;
}

void addTo(QList<PlayStatistics::Group>& groups, QHash<QString, int>& index, const QString& key, const QString& label,
           const history::TableTotals& t)
{
    auto it = index.find(key);
    if (it == index.end()) {
        it = index.insert(key, int(groups.size()));
        groups.append({label, 0, 0});
    }
    groups[*it].plays += t.plays;
    groups[*it].seconds += t.seconds;
}

bool longerFirst(const PlayStatistics::Group& a, const PlayStatistics::Group& b)
{
    if (a.seconds != b.seconds)
        return a.seconds > b.seconds;
    return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
}

} // namespace

std::optional<PlayStatistics> readPlayStatistics(CatalogueDatabase& db, const QDate& today, DbError* error)
{
    PlayStatistics stats;

    const QDate firstMonth = QDate(today.year(), today.month(), 1).addMonths(1 - PlayStatistics::kMonths);
    const auto months = history::monthTotals(db, toCatalogueDate(firstMonth), error);
    if (!months)
        return std::nullopt;
    QHash<QString, history::MonthTotals> byMonth;
    for (const history::MonthTotals& m : *months)
        byMonth.insert(m.month, m);
    for (int i = 0; i < PlayStatistics::kMonths; ++i) {
        const QDate month = firstMonth.addMonths(i);
        const history::MonthTotals m = byMonth.value(month.toString(QStringLiteral("yyyy-MM")));
        stats.months.append({month, m.plays, m.seconds});
    }

    QList<history::TableTotals> tables;
    QHash<QString, int> companyIndex;
    QHash<QString, int> decadeIndex;
    QList<PlayStatistics::Group> companies;
    QList<PlayStatistics::Group> decades;
    const bool walked = history::forEachTableTotals(
        db,
        [&](const history::TableTotals& t) {
            stats.plays += t.plays;
            stats.seconds += t.seconds;
            stats.failed += t.failed;
            if (t.plays > 0)
                tables.append(t);
            const QString company = t.company.simplified();
            addTo(companies, companyIndex, company.toCaseFolded(), company.isEmpty() ? unknownLabel() : company, t);
            const QString decade = decadeOf(t.year);
            addTo(decades, decadeIndex, decade, decade.isEmpty() ? unknownLabel() : decade, t);
            return true;
        },
        error);
    if (!walked)
        return std::nullopt;

    std::stable_sort(tables.begin(), tables.end(), [](const history::TableTotals& a, const history::TableTotals& b) {
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return a.displayName.compare(b.displayName, Qt::CaseInsensitive) < 0;
    });
    stats.longest = tables.mid(0, PlayStatistics::kLongestTables);

    // Makers with no time played say nothing on a chart of time.
    companies.erase(
        std::remove_if(companies.begin(), companies.end(), [](const PlayStatistics::Group& g) { return g.plays == 0; }),
        companies.end());
    std::sort(companies.begin(), companies.end(), longerFirst);
    if (companies.size() > PlayStatistics::kMaxCompanies) {
        PlayStatistics::Group others{QStringLiteral("Other makers"), 0, 0};
        for (qsizetype i = PlayStatistics::kMaxCompanies - 1; i < companies.size(); ++i) {
            others.plays += companies[i].plays;
            others.seconds += companies[i].seconds;
        }
        companies.resize(PlayStatistics::kMaxCompanies - 1);
        companies.append(others);
    }
    stats.byCompany = companies;

    decades.erase(
        std::remove_if(decades.begin(), decades.end(), [](const PlayStatistics::Group& g) { return g.plays == 0; }),
        decades.end());
    std::sort(decades.begin(), decades.end(), [](const PlayStatistics::Group& a, const PlayStatistics::Group& b) {
        const bool aUnknown = a.label == unknownLabel();
        const bool bUnknown = b.label == unknownLabel();
        if (aUnknown != bUnknown)
            return bUnknown;
        return a.label < b.label;
    });
    stats.byDecade = decades;

    const auto reasons = history::failureReasons(db, error);
    if (!reasons)
        return std::nullopt;
    QMap<int, PlayStatistics::FailureGroup> kinds;
    QMap<int, qint64> commonestCount;
    for (const history::ReasonCount& r : *reasons) {
        const FailureKind kind = failureKind(r.reason);
        PlayStatistics::FailureGroup& g = kinds[int(kind)];
        g.label = failureKindText(kind);
        g.count += r.count;
        if (r.count > commonestCount.value(int(kind), 0)) {
            commonestCount[int(kind)] = r.count;
            g.commonest = r.reason;
        }
    }
    stats.failures = kinds.values();
    std::stable_sort(
        stats.failures.begin(), stats.failures.end(),
        [](const PlayStatistics::FailureGroup& a, const PlayStatistics::FailureGroup& b) { return a.count > b.count; });
    return stats;
}

} // namespace ludora
