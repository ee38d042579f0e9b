// Every start of the launcher goes into the play history, judged by how the stand-in
// simulator ends and what it prints (the standalone build's own message forms). Time
// is the test's clock, moved while the stand-in holds: nothing here sleeps.

#include "catalogue/historystatements.h"
#include "launch/launchplan.h"
#include "launch/starthistory.h"
#include "launch/simulatorrun.h"
#include "launch/ui/tablelauncher.h"
#include "launchfixture.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QSignalSpy>

using namespace ludora;
using namespace ludora::test;

namespace {

const QString kInfo = QStringLiteral("2024-01-12 11:19:35.000 INFO  [890856] [PinTable::Play@2612] Compiling script");
const QString kCompileHeader = QStringLiteral(
    "2024-01-12 11:19:35.094 ERROR [890856] [CodeViewer::OnScriptError@1180] Script Error at line 2679 : ");
const QString kCompileDetail =
    QStringLiteral("2024-01-12 11:19:35.094 ERROR [890856] [CodeViewer::AppendLastErrorTextW@3992] Compile error: "
                   "Line: 2679, Character: 20, Description unavailable");
const QString kRuntime = QStringLiteral("2023-11-25 15:01:11.938 ERROR [280714] [CodeViewer::OnScriptError@1180] "
                                        "Script Error at line 4028 : VBSE_OLE_NO_PROP_OR_METHOD");
const QString kRomHeader = QStringLiteral(
    "2025-02-12 09:05:04.406 ERROR [15539] [VPinMAMEController::OnLogMessage@134] display_rom_load_results():");

struct Fixture {
    Fixture()
    {
        logs = env.path(QStringLiteral("logs"));
        useLogFolder(logs);
        env.ctx.simulatorPath = fakeSimulator();
        main.mainWidget()->resize(400, 300);
        main.mainWidget()->show();
        launcher.setWatchedDisplay(QString());
    }

    qint64 addTable(const QString& name, const QStringList& script, QString* path)
    {
        *path = writeTable(env.path(QStringLiteral("t/") + name + QStringLiteral(".vpt")), script);
        return env.insertTable({{QStringLiteral("DisplayName"), name},
                                {QStringLiteral("FileName"), *path},
                                {QStringLiteral("TimesPlayed"), 1}});
    }

    QList<history::PlayStart> starts(std::optional<qint64> id = std::nullopt)
    {
        QList<history::PlayStart> all;
        history::forEachStart(*env.db, id, [&](const history::PlayStart& s) {
            all << s;
            return true;
        });
        return all;
    }

    static bool waitFor(QSignalSpy& spy, int count = 1)
    {
        while (spy.count() < count)
            if (!spy.wait(20000))
                return false;
        return true;
    }

    TestEnvironment env;
    FakeMainWindow main;
    TableLauncher launcher{env.ctx, main};
    QString logs;
};

} // namespace

class TestStartHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:

    // While the game goes on its seconds so far are kept, for a front end that is stopped.
    void secondsAreKeptWhileItRuns()
    {
        Fixture f;
        QString table;
        const qint64 id =
            f.addTable(QStringLiteral("Taxi"), {QStringLiteral("hold"), QStringLiteral("exit 0")}, &table);
        QVERIFY(makeHold(f.logs, QStringLiteral("Taxi")));
        const auto startId = StartHistory::begin(f.env.ctx, id);
        QVERIFY(startId);
        SimulatorRun run;
        run.setClock(&f.env.clock);
        run.setProgressInterval(1);
        StartHistory::follow(f.env.ctx, startId, run);
        QSignalSpy progress(&run, &SimulatorRun::stillRunning);
        QSignalSpy over(&run, &SimulatorRun::runOver);
        const LaunchPlan plan = planLaunch(f.env.ctx, table);
        QVERIFY(run.start(plan.command, plan.workingDirectory, nullptr));
        f.env.clock.set(f.env.clock.now().addSecs(95));
        QVERIFY(Fixture::waitFor(progress));
        QCOMPARE(f.starts(id).first().seconds, 95);
        QCOMPARE(f.starts(id).first().outcome, QStringLiteral("played"));
        f.env.clock.set(f.env.clock.now().addSecs(30));
        release(f.logs, QStringLiteral("Taxi"));
        QVERIFY(Fixture::waitFor(over));
        QCOMPARE(f.starts(id).first().seconds, 125);
    }
    void eachStartIsJudged_data()
    {
        QTest::addColumn<QStringList>("script"); // "hold": the clock moves on while it holds
        QTest::addColumn<int>("heldSeconds");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("status 0 after a long run")
            << QStringList{QStringLiteral("out ") + kInfo, QStringLiteral("hold"), QStringLiteral("exit 0")} << 1800
            << false << QString();
        QTest::newRow("failure status within seconds")
            << QStringList{QStringLiteral("err ") + kCompileHeader, QStringLiteral("err ") + kCompileDetail,
                           QStringLiteral("exit 1")}
            << 0 << true << "Script Error at line 2679";
        QTest::newRow("a signal") << QStringList{QStringLiteral("out ") + kInfo, QStringLiteral("signal 11")} << 0
                                  << true << "Ended by signal 11 (Segmentation fault)";
        QTest::newRow("quick exit 0 with an error line")
            << QStringList{QStringLiteral("out ") + kRomHeader, QStringLiteral("out 24_150a.bin  NOT FOUND"),
                           QStringLiteral("out ERROR: required files are missing, the game cannot be run."),
                           QStringLiteral("exit 0")}
            << 0 << true << "24_150a.bin NOT FOUND";
        QTest::newRow("never ends until asked")
            << QStringList{QStringLiteral("err ") + kRuntime, QStringLiteral("hold"), QStringLiteral("exit 0")}
            << 3 * 3600 << false << QString();
    }
    void eachStartIsJudged()
    {
        QFETCH(QStringList, script);
        QFETCH(int, heldSeconds);
        QFETCH(bool, failed);
        QFETCH(QString, reason);
        Fixture f;
        QString table;
        const qint64 id = f.addTable(QStringLiteral("Taxi"), script, &table);
        const bool holds = script.contains(QStringLiteral("hold"));
        if (holds)
            QVERIFY(makeHold(f.logs, QStringLiteral("Taxi")));
        if (failed)
            f.env.prompts.answerMessage(PromptAnswer::Ok);
        QSignalSpy judged(&f.launcher, &TableLauncher::startJudged);

        QVERIFY(f.launcher.PlayTable(table, QStringLiteral("Taxi"), id));
        if (holds) {
            // Under way: recorded as played so far.
            QCOMPARE(f.starts().size(), 1);
            QCOMPARE(f.starts().first().outcome, QStringLiteral("played"));
            f.env.clock.set(f.env.clock.now().addSecs(heldSeconds));
            release(f.logs, QStringLiteral("Taxi"));
        }
        QVERIFY(Fixture::waitFor(judged));
        QCOMPARE(judged.first().at(0).toLongLong(), id);
        QCOMPARE(judged.first().at(1).toBool(), failed);

        const QList<history::PlayStart> starts = f.starts(id);
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().started, QStringLiteral("2024-03-15 14:30:00"));
        QCOMPARE(starts.first().seconds, qint64(heldSeconds));
        QCOMPARE(starts.first().outcome, QString::fromLatin1(failed ? "failed" : "played"));
        QCOMPARE(starts.first().reason, reason);
        QCOMPARE(starts.first().reason.isNull(), !failed);
        // The count keeps its meaning: every start.
        QCOMPARE(f.env.column(id, QStringLiteral("TimesPlayed")).toInt(), 2);
        if (failed) {
            QCOMPARE(f.env.prompts.count(), 1);
            QVERIFY(
                f.env.prompts.last().text.startsWith(QStringLiteral("Visual Pinball could not play Taxi:\r") + reason));
            QVERIFY2(f.env.prompts.last().text.contains(QLatin1String("The simulator's last lines:")),
                     qPrintable(f.env.prompts.last().text));
            QCOMPARE(f.env.prompts.last().icon, PromptIcon::Critical);
        }
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    // A start that never reached the simulator is a failed start with the launcher's message.
    void aStartWithoutSimulatorIsFailed()
    {
        Fixture f;
        f.env.ctx.simulatorPath = f.env.path(QStringLiteral("no such folder/VPinballX_GL"));
        QString table;
        const qint64 id = f.addTable(QStringLiteral("Taxi"), {}, &table);
        f.env.prompts.answerMessage(PromptAnswer::Ok);
        QVERIFY(!f.launcher.PlayTable(table, QStringLiteral("Taxi"), id));
        const QList<history::PlayStart> starts = f.starts(id);
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().outcome, QStringLiteral("failed"));
        QCOMPARE(starts.first().reason, QStringLiteral("The Visual Pinball Executable Could not Be Found!!"));
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    // A failed start's message waits while another table is being played.
    void theMessageNeverCoversAGame()
    {
        Fixture f;
        QString played;
        QString broken;
        const qint64 playedId = f.addTable(QStringLiteral("Firepower"), {QStringLiteral("hold")}, &played);
        const qint64 brokenId = f.addTable(
            QStringLiteral("Gorgar"), {QStringLiteral("err ") + kCompileHeader, QStringLiteral("exit 1")}, &broken);
        QVERIFY(makeHold(f.logs, QStringLiteral("Firepower")));
        QSignalSpy judged(&f.launcher, &TableLauncher::startJudged);

        QVERIFY(f.launcher.PlayTable(played, QStringLiteral("Firepower"), playedId));
        QVERIFY(f.launcher.PlayTable(broken, QStringLiteral("Gorgar"), brokenId));
        QVERIFY(Fixture::waitFor(judged));
        QCOMPARE(judged.first().at(0).toLongLong(), brokenId);
        QCOMPARE(f.launcher.waitingCount(), 1);
        QCOMPARE(f.env.prompts.count(), 0); // Firepower is still played

        f.env.prompts.answerMessage(PromptAnswer::Ok);
        release(f.logs, QStringLiteral("Firepower"));
        QVERIFY(Fixture::waitFor(judged, 2));
        QCOMPARE(f.env.prompts.count(), 1);
        QVERIFY(f.env.prompts.last().text.startsWith(QLatin1String("Visual Pinball could not play Gorgar:")));
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    // A wrapper that ends at once leaves the simulator running: its output still
    // comes (the pipes stay open in it) and the run is over only when it ends.
    void aWrappersSimulatorIsHeardToItsEnd()
    {
        Fixture f;
        QString table;
        const qint64 id = f.addTable(QStringLiteral("Taxi"),
                                     {QStringLiteral("wrap"), QStringLiteral("hold"),
                                      QStringLiteral("err ") + kCompileHeader, QStringLiteral("exit 2")},
                                     &table);
        QVERIFY(makeHold(f.logs, QStringLiteral("Taxi")));
        f.env.prompts.answerMessage(PromptAnswer::Ok);
        QSignalSpy judged(&f.launcher, &TableLauncher::startJudged);
        QVERIFY(f.launcher.PlayTable(table, QStringLiteral("Taxi"), id));
        release(f.logs, QStringLiteral("Taxi"));
        QVERIFY(Fixture::waitFor(judged));
        // The wrapper's status (0) and the simulator's words: an error within seconds.
        QCOMPARE(f.starts(id).first().outcome, QStringLiteral("failed"));
        QCOMPARE(f.starts(id).first().reason, QStringLiteral("Script Error at line 2679"));
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }
};

LUDORA_TEST_MAIN(TestStartHistory)
#include "test_starthistory.moc"
