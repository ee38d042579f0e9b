// The statistics against the catalogue they come from: a history of known starts,
// summed here the plain way, must be what the sums and the window's tables and
// charts show.

#include "catalogue/historystatements.h"
#include "history/failurekind.h"
#include "history/playstatistics.h"
#include "history/ui/frmstatistics.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QMap>
#include <QRandomGenerator>
#include <QTableWidget>

using namespace ludora;
using namespace ludora::test;

namespace {

struct Start {
    qint64 table;
    QDateTime started;
    qint64 seconds;
    bool failed;
    QString reason;
};

struct Table {
    qint64 id;
    QString name, company, year;
};

const QStringList kCompanies = {QStringLiteral("Williams"),
                                QStringLiteral("williams "),
                                QStringLiteral("Bally"),
                                QStringLiteral("Gottlieb"),
                                QString(),
                                QStringLiteral("Stern"),
                                QStringLiteral("Data East"),
                                QStringLiteral("Sega")};
const QStringList kYears = {QStringLiteral("1992"), QStringLiteral("c. 1979"), QStringLiteral("1980?"), QString(),
                            QStringLiteral("2010"), QStringLiteral("1963")};
const QStringList kReasons = {QStringLiteral("Script Error at line 2679"), QStringLiteral("24_150a.bin NOT FOUND"),
                              QStringLiteral("Ended by signal 11 (Segmentation fault)"),
                              QStringLiteral("Script Error at line 4028 : VBSE_OLE_NO_PROP_OR_METHOD"),
                              QStringLiteral("Ended with status 3")};

// A catalogue of 30 tables and 600 starts over three years, made from a fixed seed.
struct History {
    explicit History(TestEnvironment& env)
    {
        QRandomGenerator random(29);
        for (int i = 0; i < 30; ++i) {
            Table t{0, QStringLiteral("Table %1").arg(i, 2, 10, QLatin1Char('0')), kCompanies[i % kCompanies.size()],
                    kYears[i % kYears.size()]};
            t.id = env.insertTable({{QStringLiteral("DisplayName"), t.name},
                                    {QStringLiteral("Company"), t.company.isNull() ? QVariant() : t.company},
                                    {QStringLiteral("Year"), t.year.isNull() ? QVariant() : t.year}});
            tables << t;
        }
        const QDateTime now = env.clock.now();
        for (int i = 0; i < 600; ++i) {
            Start s;
            s.table = tables[int(random.bounded(30))].id;
            s.started = now.addSecs(-qint64(random.bounded(3 * 365 * 24 * 3600)));
            s.failed = random.bounded(7) == 0;
            s.seconds = s.failed ? random.bounded(10) : random.bounded(4 * 3600);
            s.reason = s.failed ? kReasons[int(random.bounded(kReasons.size()))] : QString();
            const auto id =
                history::recordStart(*env.db, s.table, s.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            history::finishStart(*env.db, *id, s.seconds, QString::fromLatin1(s.failed ? "failed" : "played"),
                                 s.reason);
            starts << s;
        }
    }

    const Table& table(qint64 id) const
    {
        return *std::find_if(tables.begin(), tables.end(), [id](const Table& t) { return t.id == id; });
    }

    QList<Table> tables;
    QList<Start> starts;
};

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decades_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("decade");
        QTest::newRow("plain") << "1992"
                               << "1990s";
        QTest::newRow("circa") << "c. 1979"
                               << "1970s";
        QTest::newRow("doubtful") << "1980?"
                                  << "1980s";
        QTest::newRow("this century") << "2010"
                                      << "2010s";
        QTest::newRow("no year") << ""
                                 << "";
        QTest::newRow("not a year") << "19920"
                                    << "";
        QTest::newRow("words") << "early sixties"
                               << "";
    }
    void decades()
    {
        QFETCH(QString, year);
        QFETCH(QString, decade);
        QCOMPARE(decadeOf(year), decade);
    }

    void sumsAreTheCataloguesHistory()
    {
        TestEnvironment env;
        const History h(env);
        const auto stats = readPlayStatistics(*env.db, env.clock.now().date());
        QVERIFY(stats);

        // Totals.
        qint64 plays = 0, seconds = 0, failed = 0;
        QMap<qint64, qint64> secondsByTable, playsByTable;
        for (const Start& s : h.starts) {
            if (s.failed) {
                ++failed;
                continue;
            }
            ++plays;
            seconds += s.seconds;
            secondsByTable[s.table] += s.seconds;
            ++playsByTable[s.table];
        }
        QCOMPARE(stats->plays, plays);
        QCOMPARE(stats->seconds, seconds);
        QCOMPARE(stats->failed, failed);

        // Months: the last 24, this one last, empty ones too.
        QCOMPARE(stats->months.size(), PlayStatistics::kMonths);
        QCOMPARE(stats->months.last().month, QDate(2024, 3, 1));
        QCOMPARE(stats->months.first().month, QDate(2022, 4, 1));
        for (const PlayStatistics::Month& m : stats->months) {
            qint64 monthPlays = 0, monthSeconds = 0;
            for (const Start& s : h.starts)
                if (!s.failed && s.started.date().year() == m.month.year()
                    && s.started.date().month() == m.month.month()) {
                    ++monthPlays;
                    monthSeconds += s.seconds;
                }
            QCOMPARE(m.plays, monthPlays);
            QCOMPARE(m.seconds, monthSeconds);
        }

        // The tables played longest.
        QList<qint64> byTime = secondsByTable.keys();
        std::sort(byTime.begin(), byTime.end(),
                  [&](qint64 a, qint64 b) { return secondsByTable[a] > secondsByTable[b]; });
        QCOMPARE(stats->longest.size(), PlayStatistics::kLongestTables);
        for (int i = 0; i < PlayStatistics::kLongestTables; ++i) {
            QCOMPARE(stats->longest[i].tableId, byTime[i]);
            QCOMPARE(stats->longest[i].seconds, secondsByTable[byTime[i]]);
            QCOMPARE(stats->longest[i].plays, playsByTable[byTime[i]]);
            QCOMPARE(stats->longest[i].displayName, h.table(byTime[i]).name);
        }

        // Makers, whatever their case and blanks, and decades.
        QMap<QString, qint64> byMaker, byDecade;
        for (auto it = secondsByTable.begin(); it != secondsByTable.end(); ++it) {
            const Table& t = h.table(it.key());
            const QString maker =
                t.company.trimmed().isEmpty() ? QStringLiteral("Unknown") : t.company.trimmed().toLower();
            byMaker[maker] += it.value();
            const QString decade = decadeOf(t.year);
            byDecade[decade.isEmpty() ? QStringLiteral("Unknown") : decade] += it.value();
        }
        QCOMPARE(stats->byCompany.size(), byMaker.size());
        for (const PlayStatistics::Group& g : stats->byCompany)
            QCOMPARE(g.seconds, byMaker.value(g.label == QLatin1String("Unknown") ? g.label : g.label.toLower(), -1));
        QCOMPARE(stats->byDecade.size(), byDecade.size());
        QCOMPARE(stats->byDecade.last().label, QStringLiteral("Unknown"));
        for (const PlayStatistics::Group& g : stats->byDecade)
            QCOMPARE(g.seconds, byDecade.value(g.label, -1));

        // Failed starts by the kind of their reason.
        QMap<QString, qint64> byKind;
        for (const Start& s : h.starts)
            if (s.failed)
                ++byKind[failureKindText(failureKind(s.reason))];
        QCOMPARE(stats->failures.size(), byKind.size());
        for (const PlayStatistics::FailureGroup& f : stats->failures)
            QCOMPARE(f.count, byKind.value(f.label, -1));
        QCOMPARE(byKind.value(QStringLiteral("Script errors")) > 0, true);
    }

    // The window shows the same numbers, in its tables and its charts.
    void windowShowsTheSums()
    {
        TestEnvironment env;
        const History h(env);
        frmStatistics window(env.ctx);
        QVERIFY(window.load());
        const PlayStatistics& stats = window.statistics();
        QVERIFY(window.lblTotals->text().startsWith(QStringLiteral("%1 plays").arg(stats.plays)));

        QCOMPARE(window.tables[0]->rowCount(), PlayStatistics::kMonths);
        QCOMPARE(window.tables[0]->item(23, 0)->text(), QStringLiteral("March 2024"));
        QCOMPARE(window.tables[0]->item(23, 1)->text(), QString::number(stats.months.last().plays));

        QCOMPARE(window.tables[1]->rowCount(), PlayStatistics::kLongestTables);
        QCOMPARE(window.tables[1]->item(0, 0)->text(), stats.longest.first().displayName);
        QCOMPARE(window.tables[1]->item(0, 2)->text(), durationText(stats.longest.first().seconds));
        // Horizontal bars: the longest at the top, the last of the set.
        const auto* bars = qobject_cast<QAbstractBarSeries*>(window.charts[1]->chart()->series().first());
        QVERIFY(bars);
        const QBarSet* set = bars->barSets().first();
        QCOMPARE(set->count(), PlayStatistics::kLongestTables);
        QCOMPARE(set->at(PlayStatistics::kLongestTables - 1), hoursOf(stats.longest.first().seconds));

        QCOMPARE(window.tables[2]->rowCount(), stats.byCompany.size());
        QCOMPARE(window.tables[3]->rowCount(), stats.byDecade.size());
        QCOMPARE(window.tables[4]->rowCount(), stats.failures.size());
        QCOMPARE(window.tables[4]->item(0, 1)->text(), QString::number(stats.failures.first().count));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // No history yet: every page opens, empty but for the months.
    void emptyHistory()
    {
        TestEnvironment env;
        frmStatistics window(env.ctx);
        QVERIFY(window.load());
        QCOMPARE(window.statistics().plays, 0);
        QCOMPARE(window.tables[0]->rowCount(), PlayStatistics::kMonths);
        QCOMPARE(window.tables[1]->rowCount(), 0);
        QCOMPARE(window.tables[4]->rowCount(), 0);
        window.show();
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }
};

LUDORA_TEST_MAIN(TestStatistics)
#include "test_statistics.moc"
