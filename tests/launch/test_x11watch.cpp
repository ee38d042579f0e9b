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

#include <xcb/xcb.h>

#include <cstring>
#include <unistd.h>

namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    free(r);
    return a;
}

// Another program's window that happens to carry a table's title (an image viewer
// showing "Visual Pinball - [Decoy]"): it takes WM_DELETE_WINDOW and tells its process.
class DecoyWindow {
public:
    DecoyWindow(const QString& display, const QByteArray& title)
    {
        m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, s->root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(title.size()), title.constData());
        const uint32_t pid = uint32_t(getpid());
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, internAtom(m_c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                            1, &pid);
        m_protocols = internAtom(m_c, "WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = internAtom(m_c, "WM_DELETE_WINDOW");
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, m_protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
        xcb_map_window(m_c, m_window);
        // Hears the window manager's close request too, as a manager would pass it on.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, s->root, XCB_CW_EVENT_MASK, &mask);
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    ~DecoyWindow() { xcb_disconnect(m_c); }

    // Whether anything asked this window to close (after a round trip, so every
    // request the server handled before is in).
    bool askedToClose()
    {
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        bool asked = false;
        while (xcb_generic_event_t* ev = xcb_poll_for_event(m_c)) {
            if ((ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                asked = asked || reinterpret_cast<xcb_client_message_event_t*>(ev)->window == m_window;
            free(ev);
        }
        return asked;
    }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_protocols = XCB_NONE;
};

} // namespace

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
        X11TitleWatch watch(QStringLiteral(":4711"), busyWindowTitle(QStringLiteral("A")),
                            tableWindowTitle(QStringLiteral("A")));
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
        const QString table =
            writeTable(env.path(QStringLiteral("t/Space Station.vpt")), {mode, QStringLiteral("exit 3")});
        const qint64 id = env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("Space Station")}, {QStringLiteral("FileName"), table}});
        QVERIFY(makeHold(logs, QStringLiteral("Space Station")));
        env.prompts.answerMessage(PromptAnswer::Ok);

        // A second watch of our own shows when the table is on screen.
        X11TitleWatch observer(m_display, busyWindowTitle(QStringLiteral("Space Station")),
                               tableWindowTitle(QStringLiteral("Space Station")));
        QVERIFY(observer.isConnected());
        QSignalSpy appeared(&observer, &X11TitleWatch::busyWindowAppeared);
        QSignalSpy ended(&launcher, &TableLauncher::launchEnded);
        QSignalSpy judged(&launcher, &TableLauncher::startJudged);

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
        // Its failure status makes it a failed start, told once the game is over.
        QVERIFY(judged.count() > 0 || judged.wait(20000));
        QCOMPARE(judged.first().at(1).toBool(), true);
        QCOMPARE(env.prompts.count(), 1);
        QVERIFY(env.prompts.last().text.contains(QLatin1String("Ended with status 3")));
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
        QVERIFY(gone.wait(20000)); // the played table's window went away
        QCOMPARE(gone.first().first().toBool(), true);
        QVERIFY(waitEnded.count() > 0 || waitEnded.wait(20000));
        QVERIFY(!run.closeRequested()); // the run's end came from the process, not its watch
        QVERIFY(run.hasEnded());
    }

    // A cabinet often runs no window manager: the close request must reach the
    // window itself. A window that takes no WM_DELETE_WINDOW gets the EWMH request.
    void closesTheTablesWindow_data()
    {
        QTest::addColumn<QString>("options");
        QTest::newRow("no window manager") << "kiosk";
        QTest::newRow("no WM_DELETE_WINDOW: the manager's request") << "nodelete";
        QTest::newRow("no _NET_WM_PID: the X client's process") << "kiosk nopid";
    }
    void closesTheTablesWindow()
    {
        QFETCH(QString, options);
        TestEnvironment env;
        const QString logs = env.path(QStringLiteral("logs"));
        useLogFolder(logs);
        const QString table = writeTable(env.path(QStringLiteral("t/Kiosk.vpt")), {QStringLiteral("x11 ") + options});
        QVERIFY(makeHold(logs, QStringLiteral("Kiosk")));
        SimulatorRun run;
        QVERIFY(run.watchTitles(m_display, QStringLiteral("Kiosk")));
        QSignalSpy appeared(&run, &SimulatorRun::tableShown); // the run's own watch saw the table
        QSignalSpy waitEnded(&run, &SimulatorRun::waitEnded);
        QString error;
        QVERIFY(run.start(simulatorCommand(fakeSimulator(), table, {}), QString(), &error));
        QVERIFY(appeared.count() > 0 || appeared.wait(20000));
        release(logs, QStringLiteral("Kiosk"));
        QVERIFY(waitEnded.count() > 0 || waitEnded.wait(20000));
        QVERIFY(run.closeRequested());
        run.waitForProcessEnd();
        QCOMPARE(readLog(logs, QStringLiteral("Kiosk")).last(), QStringLiteral("closed"));
    }

    // Only the launch's own windows count: another program's window with the same
    // title is neither waited for nor closed.
    void anotherProgramsWindowIsLeftAlone()
    {
        TestEnvironment env;
        const QString logs = env.path(QStringLiteral("logs"));
        useLogFolder(logs);
        DecoyWindow decoy(m_display, "Visual Pinball - [Decoy]");
        const QString table = writeTable(env.path(QStringLiteral("t/Decoy.vpt")), {QStringLiteral("x11")});
        QVERIFY(makeHold(logs, QStringLiteral("Decoy")));
        SimulatorRun run;
        QVERIFY(run.watchTitles(m_display, QStringLiteral("Decoy")));
        QSignalSpy appeared(&run, &SimulatorRun::tableShown); // the run's own watch saw the table
        QSignalSpy waitEnded(&run, &SimulatorRun::waitEnded);
        QString error;
        QVERIFY(run.start(simulatorCommand(fakeSimulator(), table, {}), QString(), &error));
        QVERIFY(appeared.count() > 0 || appeared.wait(20000));
        release(logs, QStringLiteral("Decoy"));
        QVERIFY(waitEnded.count() > 0 || waitEnded.wait(20000));
        QVERIFY(run.closeRequested());
        QVERIFY(!decoy.askedToClose());
        run.waitForProcessEnd();
        QCOMPARE(readLog(logs, QStringLiteral("Decoy")).last(), QStringLiteral("closed"));
    }

    // A wrapper script starts the simulator and exits: the wait goes on while the
    // table is played, and the table's window is still asked to close.
    void aWrapperThatExitsKeepsTheWaitGoing()
    {
        TestEnvironment env;
        const QString logs = env.path(QStringLiteral("logs"));
        useLogFolder(logs);
        const QString table = writeTable(env.path(QStringLiteral("t/Wrapped.vpt")),
                                         {QStringLiteral("wrap"), QStringLiteral("x11 kiosk")});
        QVERIFY(makeHold(logs, QStringLiteral("Wrapped")));
        SimulatorRun run;
        QVERIFY(run.watchTitles(m_display, QStringLiteral("Wrapped")));
        QSignalSpy appeared(&run, &SimulatorRun::tableShown); // the run's own watch saw the table
        QSignalSpy processEnded(&run, &SimulatorRun::processEnded);
        QSignalSpy waitEnded(&run, &SimulatorRun::waitEnded);
        QString error;
        QVERIFY(run.start(simulatorCommand(fakeSimulator(), table, {}), QString(), &error));
        QVERIFY(processEnded.count() > 0 || processEnded.wait(20000)); // the wrapper is gone
        QVERIFY(appeared.count() > 0 || appeared.wait(20000));
        QVERIFY(run.isWaiting());
        QCOMPARE(waitEnded.count(), 0);
        release(logs, QStringLiteral("Wrapped"));
        QVERIFY(waitEnded.count() > 0 || waitEnded.wait(20000));
        QVERIFY(run.closeRequested());
    }

private:
    OwnXServer m_server;
    QString m_display;
};

LUDORA_TEST_MAIN(TestX11Watch)
#include "test_x11watch.moc"
