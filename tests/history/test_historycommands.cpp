// history, stats and reset-plays from outside, through the real program.

#include "catalogue/historystatements.h"
#include "catalogue/cataloguesql.h"
#include "support/ludoraprocess.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

using namespace ludora;
using namespace ludora::test;

namespace {

// Two tables with starts, one without; a display name that needs escaping.
struct Catalogue {
    explicit Catalogue(TestEnvironment& env)
    {
        taxi = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Taxi \"Lola\"")}});
        gorgar = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Gorgar")}});
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Never started")}});
        add(env, taxi, "2024-03-01 20:00:00", 1200, false);
        add(env, taxi, "2024-03-03 21:00:00", 3, true, QStringLiteral("24_150a.bin NOT FOUND"));
        add(env, taxi, "2024-03-05 19:30:00", 2400, false);
        add(env, gorgar, "2024-03-04 18:00:00", 600, false);
        add(env, gorgar, "2024-03-02 18:00:00", 1, true, QStringLiteral("Script Error at line 2679"));
    }
    static void add(TestEnvironment& env, qint64 table, const char* started, qint64 seconds, bool failed,
                    const QString& reason = {})
    {
        const auto id = history::recordStart(*env.db, table, QString::fromLatin1(started));
        QVERIFY(id);
        QVERIFY(history::finishStart(*env.db, *id, seconds, QString::fromLatin1(failed ? "failed" : "played"), reason));
    }
    qint64 taxi = 0;
    qint64 gorgar = 0;
};

int historyRows(TestEnvironment& env)
{
    return CatalogueSql::query(*env.db, QStringLiteral("SELECT count(*) FROM PlayHistory"))->value(0, 0).toInt();
}

} // namespace

class TestHistoryCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void historyNewestFirst()
    {
        TestEnvironment env;
        const Catalogue c(env);
        const LudoraRun r = runLudora(env, {QStringLiteral("history"), QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        QJsonParseError parsed;
        const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8(), &parsed).array();
        QCOMPARE(parsed.error, QJsonParseError::NoError);
        QCOMPARE(rows.size(), 5);
        QStringList started;
        for (const QJsonValue& v : rows)
            started << v.toObject().value(QStringLiteral("started")).toString();
        QCOMPARE(started,
                 (QStringList{QStringLiteral("2024-03-05 19:30:00"), QStringLiteral("2024-03-04 18:00:00"),
                              QStringLiteral("2024-03-03 21:00:00"), QStringLiteral("2024-03-02 18:00:00"),
                              QStringLiteral("2024-03-01 20:00:00")}));
        const QJsonObject newest = rows[0].toObject();
        QCOMPARE(newest.value(QStringLiteral("ID")).toInteger(), c.taxi);
        QCOMPARE(newest.value(QStringLiteral("DisplayName")).toString(), QStringLiteral("Taxi \"Lola\""));
        QCOMPARE(newest.value(QStringLiteral("seconds")).toInteger(), 2400);
        QCOMPARE(newest.value(QStringLiteral("outcome")).toString(), QStringLiteral("played"));
        QVERIFY(newest.value(QStringLiteral("reason")).isNull());
        const QJsonObject failed = rows[2].toObject();
        QCOMPARE(failed.value(QStringLiteral("outcome")).toString(), QStringLiteral("failed"));
        QCOMPARE(failed.value(QStringLiteral("reason")).toString(), QStringLiteral("24_150a.bin NOT FOUND"));

        // One table's starts; the text form names the reason.
        const LudoraRun one = runLudora(env, {QStringLiteral("history"), QString::number(c.gorgar)});
        QCOMPARE(one.exitCode, 0);
        const QStringList lines = one.out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QLatin1String("2024-03-04 18:00:00")));
        QVERIFY(lines[0].contains(QLatin1String("0:10:00")));
        QVERIFY(lines[1].contains(QLatin1String("(Script Error at line 2679)")));

        const LudoraRun none =
            runLudora(env, {QStringLiteral("history"), QStringLiteral("99"), QStringLiteral("--json")});
        QCOMPARE(none.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(none.out.toUtf8()).array().size(), 0);
    }

    void statsByTable()
    {
        TestEnvironment env;
        const Catalogue c(env);
        const LudoraRun r = runLudora(env, {QStringLiteral("stats"), QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject stats = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(stats.value(QStringLiteral("plays")).toInteger(), 3);
        QCOMPARE(stats.value(QStringLiteral("seconds")).toInteger(), 4200);
        QCOMPARE(stats.value(QStringLiteral("failed")).toInteger(), 2);
        const QJsonArray tables = stats.value(QStringLiteral("tables")).toArray();
        QCOMPARE(tables.size(), 2); // the table never started has no sums
        const QJsonObject taxi = tables[0].toObject();
        QCOMPARE(taxi.value(QStringLiteral("ID")).toInteger(), c.taxi);
        QCOMPARE(taxi.value(QStringLiteral("DisplayName")).toString(), QStringLiteral("Taxi \"Lola\""));
        QCOMPARE(taxi.value(QStringLiteral("plays")).toInteger(), 2);
        QCOMPARE(taxi.value(QStringLiteral("seconds")).toInteger(), 3600);
        QCOMPARE(taxi.value(QStringLiteral("failed")).toInteger(), 1);
        QCOMPARE(taxi.value(QStringLiteral("last")).toString(), QStringLiteral("2024-03-05 19:30:00"));
        const QJsonObject gorgar = tables[1].toObject();
        QCOMPARE(gorgar.value(QStringLiteral("plays")).toInteger(), 1);
        QCOMPARE(gorgar.value(QStringLiteral("seconds")).toInteger(), 600);
        QCOMPARE(gorgar.value(QStringLiteral("failed")).toInteger(), 1);

        const LudoraRun text = runLudora(env, {QStringLiteral("stats")});
        QCOMPARE(text.exitCode, 0);
        QVERIFY(text.out.startsWith(QLatin1String("Plays: 3\nTime played: 1:10:00\nFailed starts: 2\n")));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("history: not an ID") << QStringList{QStringLiteral("history"), QStringLiteral("taxi")};
        QTest::newRow("history: two IDs")
            << QStringList{QStringLiteral("history"), QStringLiteral("1"), QStringLiteral("2")};
        QTest::newRow("stats: an argument") << QStringList{QStringLiteral("stats"), QStringLiteral("1")};
        QTest::newRow("reset-plays: both")
            << QStringList{QStringLiteral("--yes"), QStringLiteral("reset-plays"), QStringLiteral("--history"),
                           QStringLiteral("--keep-history")};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        TestEnvironment env;
        const Catalogue c(env);
        QCOMPARE(runLudora(env, args).exitCode, 2);
        QCOMPARE(historyRows(env), 5);
    }

    // --yes alone keeps the history; --history clears it with the counts.
    void resetPlaysAndTheHistory_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("left");
        QTest::newRow("--yes keeps it") << QStringList{QStringLiteral("--yes"), QStringLiteral("reset-plays")} << 5;
        QTest::newRow("--keep-history") << QStringList{QStringLiteral("--yes"), QStringLiteral("reset-plays"),
                                                       QStringLiteral("--keep-history")}
                                        << 5;
        QTest::newRow("--history") << QStringList{QStringLiteral("--yes"), QStringLiteral("reset-plays"),
                                                  QStringLiteral("--history")}
                                   << 0;
        QTest::newRow("not confirmed") << QStringList{QStringLiteral("reset-plays"), QStringLiteral("--history")} << 5;
    }
    void resetPlaysAndTheHistory()
    {
        QFETCH(QStringList, args);
        QFETCH(int, left);
        TestEnvironment env;
        const Catalogue c(env);
        runLudora(env, args);
        QCOMPARE(historyRows(env), left);
    }

    // On a terminal, without --yes, reset-plays asks about the history after its warning.
    void resetPlaysAsksOnATerminal_data()
    {
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<int>("left");
        QTest::newRow("yes, and the history too") << QByteArray("y\ny\n") << 0;
        QTest::newRow("yes, the history kept") << QByteArray("y\nn\n") << 5;
    }
    void resetPlaysAsksOnATerminal()
    {
        QFETCH(QByteArray, answers);
        QFETCH(int, left);
        const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
        if (script.isEmpty())
            QSKIP("script (util-linux) is needed for a terminal");
        TestEnvironment env;
        const Catalogue c(env);
        QProcess terminal;
        const QString command =
            QStringLiteral("'%1' --data-dir '%2' reset-plays").arg(QStringLiteral(LUDORA_EXECUTABLE), env.root());
        terminal.start(script, {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
        QVERIFY(terminal.waitForStarted());
        terminal.write(answers);
        QVERIFY(terminal.waitForFinished(60000));
        const QString shown = QString::fromUtf8(terminal.readAll());
        QVERIFY2(shown.contains(QLatin1String("Clear the play history too?")), qPrintable(shown));
        QCOMPARE(terminal.exitCode(), 0);
        QCOMPARE(historyRows(env), left);
        QCOMPARE(
            CatalogueSql::query(*env.db, QStringLiteral("SELECT sum(TimesPlayed) FROM Tables"))->value(0, 0).toInt(),
            0);
    }
};

LUDORA_TEST_MAIN(TestHistoryCommands)
#include "test_historycommands.moc"
