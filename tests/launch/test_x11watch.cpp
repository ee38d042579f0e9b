#include "launch/pinsubs.h"
#include "launch/simulatorrun.h"
#include "launch/ui/tablelauncher.h"
#include "launch/x11titlewatch.h"
#include "launchfixture.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QPointer>
#include <QSignalSpy>

using namespace ludora;
using namespace ludora::test;

// The title watch against a real X server (Xvfb) and a stand-in simulator that
// shows the table's two windows and closes when asked.
class TestX11Watch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!OwnXServer::available())
            QSKIP("Xvfb is not installed");
        m_display = m_server.start();
        QVERIFY2(!m_display.isEmpty(), "Xvfb did not start");
        // The stand-in simulator shows its windows there.
        qputenv("DISPLAY", m_display.toLocal8Bit());
    }

    void unreachableDisplayIsNoWatch()
    {
        X11TitleWatch watch(QStringLiteral(":4711"), busyWindowTitle("A"), tableWindowTitle("A"));
        QVERIFY(!watch.isConnected());
        SimulatorRun run;
        QVERIFY(!run.watchTitles(QStringLiteral(":4711"), QStringLiteral("A")));
    }

    void waitsOutThePlayedTableThenAsksItsWindowToClose_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("a window of its own while played") << "x11";
        QTest::newRow("one window, renamed") << "x11one";
    }
    void waitsOutThePlayedTableThenAsksItsWindowToClose()
    {
        QFETCH(QString, mode);
        TestEnvironment env;
        FakeMainWindow main;
        main.mainWidget()->show();
        const QString logs = env.path(QStringLiteral("logs"));
        useLogFolder(logs);
        env.ctx.simulatorPath = fakeSimulator();
        env.ctx.minimizeOnPlay = true;
        TableLauncher launcher(env.ctx, main);
        launcher.setWatchedDisplay(m_display);
        const QString table = writeTable(env.path(QStringLiteral("t/Space Station.vpt")),
                                         {mode, QStringLiteral("exit 3")});
        const qint64 id = env.insertTable({{"DisplayName", "Space Station"}, {"FileName", table}});
        QVERIFY(makeHold(logs, QStringLiteral("Space Station")));

        // A second watch of our own shows when the table is on screen.
        X11TitleWatch observer(m_display, busyWindowTitle(QStringLiteral("Space Station")),
                               tableWindowTitle(QStringLiteral("Space Station")));
        QVERIFY(observer.isConnected());
        QSignalSpy appeared(&observer, &X11TitleWatch::busyWindowAppeared);
        QSignalSpy ended(&launcher, &TableLauncher::launchEnded);

        QVERIFY(launcher.PlayTable(table, QStringLiteral("Space Station"), id));
        QCOMPARE(launcher.runs().size(), 1);
        QPointer<SimulatorRun> run = launcher.runs().first();
        QSignalSpy processEnded(run.data(), &SimulatorRun::processEnded);
        QVERIFY(appeared.count() > 0 || appeared.wait(20000));
        QVERIFY(observer.windowTitles().contains(QStringLiteral("Visual Pinball - [Space Station*]")));
        // While the table is played the launch waits, the main window minimized.
        QCOMPARE(ended.count(), 0);
        QCOMPARE(launcher.waitingCount(), 1);
        QVERIFY(main.mainWidget()->windowState() & Qt::WindowMinimized);

        // The table ends: its window goes, the editor's window is asked to close.
        release(logs, QStringLiteral("Space Station"));
        QVERIFY(ended.count() > 0 || ended.wait(20000));
        QCOMPARE(main.mainWidget()->windowState(), Qt::WindowNoState);
        QVERIFY(processEnded.count() > 0 || processEnded.wait(20000));
        QCOMPARE(processEnded.first().at(0).toInt(), 3);
        QCOMPARE(readLog(logs, QStringLiteral("Space Station")).last(), QStringLiteral("closed"));
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    void aWindowOfAnotherTableIsLeftAlone()
    {
        TestEnvironment env;
        const QString logs = env.path(QStringLiteral("logs"));
        useLogFolder(logs);
        const QString table = writeTable(env.path(QStringLiteral("t/Gorgar.vpt")), {QStringLiteral("x11")});
        QVERIFY(makeHold(logs, QStringLiteral("Gorgar")));

        // Watching for another table: the stand-in's windows do not end this wait.
        SimulatorRun run;
        QVERIFY(run.watchTitles(m_display, QStringLiteral("Gorgar 2")));
        X11TitleWatch observer(m_display, busyWindowTitle(QStringLiteral("Gorgar")),
                               tableWindowTitle(QStringLiteral("Gorgar")));
        QSignalSpy appeared(&observer, &X11TitleWatch::busyWindowAppeared);
        QString error;
        QVERIFY(run.start(simulatorCommand(fakeSimulator(), table, {}), QString(), &error));
        QVERIFY(appeared.count() > 0 || appeared.wait(20000));
        release(logs, QStringLiteral("Gorgar"));
        // The run's watch leaves these windows alone; the observer, watching this
        // table, asks the editor's window to close, and the stand-in ends.
        QSignalSpy waitEnded(&run, &SimulatorRun::waitEnded);
        QSignalSpy gone(&observer, &X11TitleWatch::finished);
        QVERIFY(gone.wait(20000));   // the played table's window went away
        QCOMPARE(gone.first().first().toBool(), true);
        QVERIFY(waitEnded.count() > 0 || waitEnded.wait(20000));
        QVERIFY(!run.closeRequested());   // the run's end came from the process, not its watch
        QVERIFY(run.hasEnded());
    }

private:
    OwnXServer m_server;
    QString m_display;
};

LUDORA_TEST_MAIN(TestX11Watch)
#include "test_x11watch.moc"
