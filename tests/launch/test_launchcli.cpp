#include "launchfixture.h"
#include "support/ludoraprocess.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <thread>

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
        // while the command waits.
        QVERIFY(makeHold(logs, QStringLiteral("Xenon")));
        std::thread releaser([&] { releaseWhenHeld(logs, QStringLiteral("Xenon")); });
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
