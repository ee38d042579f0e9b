#include "catalogue/historystatements.h"
#include "catalogue/cataloguesql.h"
#include "launchfixture.h"
#include "support/ludoraprocess.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace ludora;
using namespace ludora::test;

namespace {

// Runs "ludora --data-dir <sandbox> ARGS" without an X display, or on the given one.
LudoraRun runLudora(TestEnvironment& env, const QStringList& args, const QString& display = {})
{
    QProcessEnvironment extra;
    if (!display.isEmpty())
        extra.insert(QStringLiteral("DISPLAY"), display);
    return ludora::test::runLudora(QStringList{QStringLiteral("--data-dir"), env.root()} + args, extra, 60000,
                                   {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("DISPLAY")});
}

} // namespace

class TestLaunchCli : public QObject {
    Q_OBJECT
private Q_SLOTS:

    // The history survives a front end that is killed while a table is played: the
    // old rows as they were, the start under way recorded, the catalogue sound.
    void historyKeptAcrossAKilledProgram()
    {
        TestEnvironment env;
        const QString logs = env.path(QStringLiteral("logs"));
        useLogFolder(logs);
        const QString table =
            writeTable(env.path(QStringLiteral("t/Taxi.vpt")),
                       {QStringLiteral("hold"), QStringLiteral("out still here"), QStringLiteral("exit 0")});
        const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Taxi")},
                                           {QStringLiteral("FileName"), table},
                                           {QStringLiteral("TimesPlayed"), 2}});
        for (int day = 1; day <= 2; ++day) {
            const auto start = history::recordStart(*env.db, id, QStringLiteral("2024-03-0%1 20:00:00").arg(day));
            QVERIFY(start);
            QVERIFY(history::finishStart(*env.db, *start, 600 * day, QStringLiteral("played"), QString()));
        }
        const auto before = CatalogueSql::query(*env.db, QStringLiteral("SELECT * FROM PlayHistory ORDER BY ID"));
        QVERIFY(makeHold(logs, QStringLiteral("Taxi")));

        QProcess ludora;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        ludora.setProcessEnvironment(environment);
        ludora.setStandardInputFile(QProcess::nullDevice());
        ludora.start(QStringLiteral(LUDORA_EXECUTABLE),
                     {QStringLiteral("--data-dir"), env.root(), QStringLiteral("play"), QString::number(id),
                      QStringLiteral("--simulator"), fakeSimulator()});
        QVERIFY(ludora.waitForStarted());
        // The stand-in holds once it reads its FIFO: we keep the other end open.
        const QByteArray fifo = (logs + QStringLiteral("/Taxi.hold")).toLocal8Bit();
        int held = -1;
        for (int i = 0; i < 1500 && held < 0 && ludora.state() == QProcess::Running; ++i) {
            held = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (held < 0)
                ludora.waitForFinished(20); // the stand-in has not come to its FIFO yet
        }
        QVERIFY2(held >= 0, "the simulator never came to play");
        ludora.kill();
        QVERIFY(ludora.waitForFinished());
        ::close(held); // the game ends after its front end

        const auto after = CatalogueSql::query(*env.db, QStringLiteral("SELECT * FROM PlayHistory ORDER BY ID"));
        QCOMPARE(after->rowCount(), before->rowCount() + 1);
        for (int r = 0; r < before->rowCount(); ++r)
            for (const QString& column : {QStringLiteral("TableID"), QStringLiteral("Started"),
                                          QStringLiteral("Seconds"), QStringLiteral("Outcome")})
                QCOMPARE(after->value(r, column), before->value(r, column));
        const int added = before->rowCount();
        QCOMPARE(after->value(added, QStringLiteral("TableID")).toLongLong(), id);
        QCOMPARE(after->value(added, QStringLiteral("Outcome")).toString(), QStringLiteral("played"));
        QCOMPARE(env.column(id, QStringLiteral("TimesPlayed")).toInt(), 3);
        QCOMPARE(CatalogueSql::query(*env.db, QStringLiteral("PRAGMA integrity_check"))->value(0, 0).toString(),
                 QStringLiteral("ok"));
    }

    // play tells the reason of a failed start and ends with a failure.
    void aFailedStartIsReported()
    {
        TestEnvironment env;
        useLogFolder(env.path(QStringLiteral("logs")));
        const QString table = writeTable(
            env.path(QStringLiteral("t/Taxi.vpt")),
            {QStringLiteral("out 2025-02-12 09:05:04.406 ERROR [15539] [VPinMAMEController::OnLogMessage@134] "
                            "display_rom_load_results():"),
             QStringLiteral("out taxi_l4.bin  NOT FOUND"), QStringLiteral("exit 0")});
        const qint64 id = env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("Taxi")}, {QStringLiteral("FileName"), table}});
        const LudoraRun r = runLudora(
            env, {QStringLiteral("play"), QString::number(id), QStringLiteral("--simulator"), fakeSimulator()});
        QCOMPARE(r.exitCode, 1);
        // Still shown on the terminal, and told as the reason.
        QVERIFY2(r.out.contains(QLatin1String("taxi_l4.bin  NOT FOUND")), qPrintable(r.out));
        QVERIFY2(r.err.contains(QLatin1String("the start failed: taxi_l4.bin NOT FOUND")), qPrintable(r.err));
        const LudoraRun listed =
            runLudora(env, {QStringLiteral("history"), QString::number(id), QStringLiteral("--json")});
        QCOMPARE(listed.exitCode, 0);
        const QJsonArray rows = QJsonDocument::fromJson(listed.out.toUtf8()).array();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("failed"));
        QCOMPARE(rows[0].toObject().value(QStringLiteral("reason")).toString(),
                 QStringLiteral("taxi_l4.bin NOT FOUND"));
    }
    void playsAndExitsWithTheSimulatorsStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("success") << 0;
        QTest::newRow("failure status") << 7;
    }
    void playsAndExitsWithTheSimulatorsStatus()
    {
        QFETCH(int, status);
        TestEnvironment env;
        const QString logs = env.path(QStringLiteral("logs"));
        useLogFolder(logs);
        const QString table =
            writeTable(env.path(QStringLiteral("My Tables/Eight Ball.vpt")), {QStringLiteral("exit %1").arg(status)});
        const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Eight Ball")},
                                           {QStringLiteral("FileName"), table},
                                           {QStringLiteral("TimesPlayed"), 1}});

        const LudoraRun r = runLudora(
            env, {QStringLiteral("play"), QString::number(id), QStringLiteral("--simulator"), fakeSimulator()});
        QCOMPARE(r.exitCode, status);
        QCOMPARE(readLog(logs, QStringLiteral("Eight Ball")).mid(1), (QStringList{QStringLiteral("-play"), table}));
        QCOMPARE(env.column(id, QStringLiteral("TimesPlayed")).toInt(), 2);
        QVERIFY(!env.column(id, QStringLiteral("LastPlayed")).isNull());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("simulator"); // "*": the stand-in
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<QString>("message");
        QTest::newRow("no simulator set") << "" << true << true << "Please Set the location of the VP executable";
        QTest::newRow("simulator folder missing")
            << "/no/such/folder/vpx" << true << true << "The Visual Pinball Executable Could not Be Found!!";
        QTest::newRow("table file missing") << "*" << false << false << "the table's file is missing";
    }
    void failures()
    {
        QFETCH(QString, simulator);
        QFETCH(bool, fileThere);
        QFETCH(bool, counted);
        QFETCH(QString, message);
        TestEnvironment env;
        useLogFolder(env.path(QStringLiteral("logs")));
        QStringList args{QStringLiteral("play"), QString()};
        if (!simulator.isEmpty())
            args << QStringLiteral("--simulator") << (simulator == QLatin1String("*") ? fakeSimulator() : simulator);
        const QString table = env.path(QStringLiteral("t/Gorgar.vpt"));
        if (fileThere)
            writeTable(table, {});
        const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Gorgar")},
                                           {QStringLiteral("FileName"), table},
                                           {QStringLiteral("TimesPlayed"), 5}});

        args[1] = QString::number(id);
        const LudoraRun r = runLudora(env, args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(env.column(id, QStringLiteral("TimesPlayed")).toInt(), counted ? 6 : 5);
    }

    // A simulator that is no program, or a bare name not in PATH, is named in the
    // message; the play still counts, as with every launch failure.
    void aSimulatorThatCannotStartIsNamed_data()
    {
        QTest::addColumn<QString>("simulator");
        QTest::addColumn<QString>("message");
        QTest::newRow("not executable") << "vp/notes.txt"
                                        << "vp/notes.txt' is not executable";
        QTest::newRow("bare name not in PATH") << "no-such-simulator-here"
                                               << "no program named 'no-such-simulator-here' in PATH";
    }
    void aSimulatorThatCannotStartIsNamed()
    {
        QFETCH(QString, simulator);
        QFETCH(QString, message);
        TestEnvironment env;
        useLogFolder(env.path(QStringLiteral("logs")));
        const QString notes = env.writeFile(QStringLiteral("vp/notes.txt"), "text");
        const QString table = env.path(QStringLiteral("t/Gorgar.vpt"));
        writeTable(table, {});
        const qint64 id = env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("Gorgar")}, {QStringLiteral("FileName"), table}});
        const QString given = simulator.contains(QLatin1Char('/')) ? env.path(simulator) : simulator;
        const LudoraRun r =
            runLudora(env, {QStringLiteral("play"), QString::number(id), QStringLiteral("--simulator"), given});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(QFileInfo::exists(notes));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no ID") << QStringList{QStringLiteral("play")} << 2;
        QTest::newRow("not a number") << QStringList{QStringLiteral("play"), QStringLiteral("seven")} << 2;
        QTest::newRow("two IDs") << QStringList{QStringLiteral("play"), QStringLiteral("1"), QStringLiteral("2")} << 2;
        QTest::newRow("simulator option without a path")
            << QStringList{QStringLiteral("play"), QStringLiteral("1"), QStringLiteral("--simulator")} << 2;
        QTest::newRow("no such table") << QStringList{QStringLiteral("play"), QStringLiteral("999")} << 1;
    }
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        TestEnvironment env;
        const qint64 id =
            env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("A")}, {QStringLiteral("TimesPlayed"), 0}});
        const LudoraRun r = runLudora(env, args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(env.column(id, QStringLiteral("TimesPlayed")).toInt(), 0);
    }

    void playsUnderX11AndClosesTheTablesWindow()
    {
        if (!OwnXServer::available())
            QSKIP("Xvfb is not installed");
        OwnXServer server;
        const QString display = server.start();
        QVERIFY(!display.isEmpty());
        TestEnvironment env;
        const QString logs = env.path(QStringLiteral("logs"));
        useLogFolder(logs);
        const QString table =
            writeTable(env.path(QStringLiteral("t/Xenon.vpt")), {QStringLiteral("x11"), QStringLiteral("exit 4")});
        const qint64 id = env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("Xenon")}, {QStringLiteral("FileName"), table}});
        // The stand-in is held until its FIFO is opened: a thread of ours lets it go
        // once the command watches its window.
        QVERIFY(makeHold(logs, QStringLiteral("Xenon")));
        std::thread releaser([&] { releaseWhenWatched(logs, QStringLiteral("Xenon"), display); });
        const LudoraRun r = runLudora(
            env, {QStringLiteral("play"), QString::number(id), QStringLiteral("--simulator"), fakeSimulator()},
            display);
        releaser.join();
        QCOMPARE(r.exitCode, 4);
        QCOMPARE(readLog(logs, QStringLiteral("Xenon")).last(), QStringLiteral("closed"));
    }
};

LUDORA_TEST_MAIN(TestLaunchCli)
#include "test_launchcli.moc"
