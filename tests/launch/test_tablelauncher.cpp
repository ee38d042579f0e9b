#include "core/settingsstore.h"
#include "catalogue/cataloguesql.h"
#include "core/ui/frmsplash.h"
#include "core/usersettings.h"
#include "launch/simulatorrun.h"
#include "launch/ui/playbutton.h"
#include "launch/ui/soundplayer.h"
#include "launch/ui/tablelauncher.h"
#include "launchfixture.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QSignalSpy>

#include <csignal>

using namespace ludora;
using namespace ludora::test;

namespace {

class RecordingSoundPlayer : public SoundPlayer {
public:
    void playToEnd(const QString& path) override { played << path; }
    QStringList played;
};

// One launcher with everything it talks to.
struct Fixture {
    Fixture()
    {
        logs = env.path(QStringLiteral("logs"));
        useLogFolder(logs);
        env.ctx.simulatorPath = fakeSimulator();
        main.mainWidget()->resize(400, 300);
        main.mainWidget()->show();
        launcher.setSoundPlayer(&sounds);
        launcher.setWatchedDisplay(QString());
    }

    qint64 addTable(const QString& path, const QString& name, const QStringList& script, QVariant played = 3)
    {
        writeTable(path, script);
        return env.insertTable({{QStringLiteral("DisplayName"), name},
                                {QStringLiteral("FileName"), path},
                                {QStringLiteral("TimesPlayed"), played}});
    }

    bool waitForEnd(QSignalSpy& ended, int count = 1)
    {
        while (ended.count() < count)
            if (!ended.wait(20000))
                return false;
        return true;
    }

    TestEnvironment env;
    FakeMainWindow main;
    RecordingSoundPlayer sounds;
    TableLauncher launcher{env.ctx, main};
    QString logs;
};

QByteArray wavBytes(int milliseconds)
{
    const quint32 rate = 8000;
    const quint32 samples = rate * quint32(milliseconds) / 1000;
    QByteArray data(int(samples), char(0x80));
    QByteArray out;
    auto u32 = [&](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    out += "RIFF";
    u32(36 + samples);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    out += "data";
    u32(samples);
    out += data;
    return out;
}

} // namespace

class TestTableLauncher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsTheSimulatorWithItsArguments_data()
    {
        QTest::addColumn<QString>("simulatorName");
        QTest::addColumn<QString>("argTemplate");
        QTest::addColumn<QStringList>("expected"); // %T: the table's path, %W: as Wine sees it
        QTest::newRow("linux build") << QStringLiteral("VPinballX_GL") << QStringLiteral("")
                                     << QStringList{QStringLiteral("-play"), QStringLiteral("%T")};
        QTest::newRow("windows build") << QStringLiteral("VPinball.exe") << QStringLiteral("")
                                       << QStringList{QStringLiteral("/Play"), QStringLiteral("-%T")};
        QTest::newRow("template") << "VPinballX_GL"
                                  << "-Minimized -play %TABLE%"
                                  << QStringList{QStringLiteral("-Minimized"), QStringLiteral("-play"),
                                                 QStringLiteral("%T")};
        QTest::newRow("wine template") << "wine"
                                       << "C:\\VP\\VPinballX.exe -play %WINTABLE%"
                                       << QStringList{QStringLiteral("C:\\VP\\VPinballX.exe"), QStringLiteral("-play"),
                                                      QStringLiteral("%W")};
    }
    void startsTheSimulatorWithItsArguments()
    {
        QFETCH(QString, simulatorName);
        QFETCH(QString, argTemplate);
        QFETCH(QStringList, expected);
        Fixture f;
        // The stand-in under the simulator's name, in a folder with blanks.
        const QString simulator = f.env.path(QStringLiteral("Visual Pinball/") + simulatorName);
        QDir().mkpath(QFileInfo(simulator).absolutePath());
        QVERIFY(QFile::link(fakeSimulator(), simulator));
        f.env.ctx.simulatorPath = simulator;
        f.env.settings->write(SettingKeys::VpArgs, argTemplate);
        const QString table = f.env.path(QStringLiteral("My Tables/Black Knight 2000.vpt"));
        const qint64 id = f.addTable(table, QStringLiteral("Black Knight 2000"), {QStringLiteral("exit 0")});

        QSignalSpy ended(&f.launcher, &TableLauncher::launchEnded);
        QVERIFY(f.launcher.PlayTable(table, QStringLiteral("Black Knight 2000"), id));
        QVERIFY(f.waitForEnd(ended));
        QCOMPARE(ended.first().first().toLongLong(), id);

        const QString winTable = QStringLiteral("Z:") + QString(table).replace(QLatin1Char('/'), QLatin1Char('\\'));
        QStringList args;
        for (QString a : expected)
            args << a.replace(QStringLiteral("%T"), table).replace(QStringLiteral("%W"), winTable);
        const QStringList log = readLog(f.logs, QStringLiteral("Black Knight 2000"));
        QVERIFY2(!log.isEmpty(), "the simulator did not run");
        QCOMPARE(log.mid(1), args);
        // Started in the table's folder.
        QCOMPARE(log.first(), QDir(f.env.path(QStringLiteral("My Tables"))).canonicalPath());
        QCOMPARE(f.env.column(id, QStringLiteral("TimesPlayed")).toInt(), 4);
        QCOMPARE(f.env.column(id, QStringLiteral("LastPlayed")).toString(), QStringLiteral("2024-03-15 14:30:00"));
        QVERIFY(!f.launcher.busyWindow()->isVisible());
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void noSimulatorSet()
    {
        Fixture f;
        f.env.ctx.simulatorPath.clear();
        f.env.ctx.minimizeOnPlay = true;
        f.main.mainWidget()->setWindowState(Qt::WindowMaximized);
        const QString table = f.env.path(QStringLiteral("t/Gorgar.vpt"));
        const qint64 id = f.addTable(table, QStringLiteral("Gorgar"), {}, QVariant());
        f.env.prompts.answerMessage(PromptAnswer::Ok);

        QVERIFY(!f.launcher.PlayTable(table, QStringLiteral("Gorgar"), id));
        QCOMPARE(f.env.prompts.count(), 1);
        QCOMPARE(f.env.prompts.last().text, QStringLiteral("Please Set the location of the VP executable"));
        QCOMPARE(f.env.prompts.last().title, QStringLiteral("Ludora"));
        QCOMPARE(f.env.prompts.last().icon, PromptIcon::Information);
        QCOMPARE(f.env.prompts.last().buttons, PromptButtons::Ok);
        QCOMPARE(f.main.settingsShown, 1);
        // Counted all the same; a null count stays null but the time is set.
        QVERIFY(f.env.column(id, QStringLiteral("TimesPlayed")).isNull());
        QCOMPARE(f.env.column(id, QStringLiteral("LastPlayed")).toString(), QStringLiteral("2024-03-15 14:30:00"));
        QCOMPARE(f.main.mainWidget()->windowState(), Qt::WindowMaximized);
        QCOMPARE(f.launcher.waitingCount(), 0);
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void failuresAreShownAndThePlayStaysCounted_data()
    {
        QTest::addColumn<QString>("simulator"); // relative to the sandbox; "*" the stand-in
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("soundBeforeFailure");
        QTest::newRow("table folder missing") << "*"
                                              << "gone/Gorgar.vpt"
                                              << "The Visual Pinball Executable Could not Be Found!!" << false;
        QTest::newRow("simulator folder missing") << "no such folder/VPinballX_GL"
                                                  << "t/Gorgar.vpt"
                                                  << "The Visual Pinball Executable Could not Be Found!!" << true;
        QTest::newRow("executable missing") << "sim/VPinballX_GL"
                                            << "t/Gorgar.vpt"
                                            << "No such file or directory" << true;
        QTest::newRow("not executable") << "sim/readme.txt"
                                        << "t/Gorgar.vpt"
                                        << "Permission denied" << true;
    }
    void failuresAreShownAndThePlayStaysCounted()
    {
        QFETCH(QString, simulator);
        QFETCH(QString, table);
        QFETCH(QString, message);
        QFETCH(bool, soundBeforeFailure);
        Fixture f;
        f.env.writeFile(QStringLiteral("sim/readme.txt"), "not a program");
        f.env.writeFile(QStringLiteral("Pinball.wav"), wavBytes(50));
        f.env.ctx.soundOn = true;
        f.env.ctx.minimizeOnPlay = true;
        f.env.ctx.simulatorPath = simulator == QLatin1String("*") ? fakeSimulator() : f.env.path(simulator);
        const QString tablePath = f.env.path(table);
        writeTable(f.env.path(QStringLiteral("t/Gorgar.vpt")), {});
        const qint64 id = f.env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Gorgar")},
                                             {QStringLiteral("FileName"), tablePath},
                                             {QStringLiteral("TimesPlayed"), 9}});
        f.env.prompts.answerMessage(PromptAnswer::Ok);

        QVERIFY(!f.launcher.PlayTable(tablePath, QStringLiteral("Gorgar"), id));
        QCOMPARE(f.env.prompts.count(), 1);
        QCOMPARE(f.env.prompts.last().text, message);
        QCOMPARE(f.env.prompts.last().title, QStringLiteral("Ludora"));
        QCOMPARE(f.env.prompts.last().icon, PromptIcon::Critical);
        QCOMPARE(f.env.column(id, QStringLiteral("TimesPlayed")).toInt(), 10);
        QCOMPARE(f.main.mainWidget()->windowState(), Qt::WindowNoState);
        QVERIFY(!f.launcher.busyWindow() || !f.launcher.busyWindow()->isVisible());
        QCOMPARE(f.sounds.played.size(), soundBeforeFailure ? 1 : 0);
        QCOMPARE(f.launcher.waitingCount(), 0);
        QCOMPARE(f.main.settingsShown, 0);
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void aFailedCountLaunchesNothing()
    {
        Fixture f;
        const QString table = f.env.path(QStringLiteral("t/Gorgar.vpt"));
        f.addTable(table, QStringLiteral("Gorgar"), {});
        QVERIFY(CatalogueSql::execute(*f.env.db, QStringLiteral("DROP TABLE Tables")));
        QVERIFY(!f.launcher.PlayTable(table, QStringLiteral("Gorgar"), 1));
        QVERIFY(readLog(f.logs, QStringLiteral("Gorgar")).isEmpty());
        QCOMPARE(f.env.prompts.count(), 0); // the caller drops it silently
    }

    void minimizesWhilePlayedAndRestores_data()
    {
        QTest::addColumn<bool>("minimizeOnPlay");
        QTest::addColumn<int>("noted");
        QTest::newRow("normal") << true << int(Qt::WindowNoState);
        QTest::newRow("maximized") << true << int(Qt::WindowMaximized);
        QTest::newRow("already minimized (Enter)") << true << int(Qt::WindowMinimized);
        QTest::newRow("not asked to minimize") << false << int(Qt::WindowMaximized);
    }
    void minimizesWhilePlayedAndRestores()
    {
        QFETCH(bool, minimizeOnPlay);
        QFETCH(int, noted);
        Fixture f;
        f.env.ctx.minimizeOnPlay = minimizeOnPlay;
        const auto state = Qt::WindowStates::fromInt(static_cast<Qt::WindowStates::Int>(noted));
        f.main.mainWidget()->setWindowState(state);
        const QString table = f.env.path(QStringLiteral("t/Firepower.vpt"));
        const qint64 id = f.addTable(table, QStringLiteral("Firepower"), {QStringLiteral("hold")});
        QVERIFY(makeHold(f.logs, QStringLiteral("Firepower")));

        QSignalSpy ended(&f.launcher, &TableLauncher::launchEnded);
        QVERIFY(f.launcher.PlayTable(table, QStringLiteral("Firepower"), id));
        QCOMPARE(f.launcher.waitingCount(), 1);
        QVERIFY(!f.launcher.busyWindow()->isVisible());
        QCOMPARE(f.launcher.busyWindow()->status(), QStringLiteral("Firepower"));
        QCOMPARE(bool(f.main.mainWidget()->windowState() & Qt::WindowMinimized),
                 minimizeOnPlay || (state & Qt::WindowMinimized));
        // The wait lets the program go on: events are handled until the stand-in
        // holds, and nothing has ended.
        HeldStandIn held(f.logs, QStringLiteral("Firepower"));
        QVERIFY(held.wait());
        QCOMPARE(ended.count(), 0);

        held.release();
        QVERIFY(f.waitForEnd(ended));
        QCOMPARE(f.main.mainWidget()->windowState(), state & ~Qt::WindowMinimized); // never left minimized
        QCOMPARE(f.launcher.waitingCount(), 0);
        LUDORA_VERIFY_PROMPTS(f.env.prompts);
    }

    void twoLaunchesWaitEachOnTheirOwn()
    {
        Fixture f;
        f.env.ctx.minimizeOnPlay = true;
        const QString first = f.env.path(QStringLiteral("t/First.vpt"));
        const QString second = f.env.path(QStringLiteral("u/Second.vpt"));
        const qint64 id1 = f.addTable(first, QStringLiteral("First"), {QStringLiteral("hold")});
        const qint64 id2 = f.addTable(second, QStringLiteral("Second"), {QStringLiteral("hold")});
        QVERIFY(makeHold(f.logs, QStringLiteral("First")));
        QVERIFY(makeHold(f.logs, QStringLiteral("Second")));
        QSignalSpy ended(&f.launcher, &TableLauncher::launchEnded);

        // The first notes a normal window; the second, started while minimized, notes minimized.
        QVERIFY(f.launcher.PlayTable(first, QStringLiteral("First"), id1));
        QVERIFY(f.main.mainWidget()->windowState() & Qt::WindowMinimized);
        QVERIFY(f.launcher.PlayTable(second, QStringLiteral("Second"), id2));
        QCOMPARE(f.launcher.waitingCount(), 2);
        QCOMPARE(f.launcher.runs().size(), 2);
        QVERIFY(f.launcher.runs()[0]->processId() != f.launcher.runs()[1]->processId());

        release(f.logs, QStringLiteral("Second"));
        QVERIFY(f.waitForEnd(ended));
        QCOMPARE(ended.last().first().toLongLong(), id2);
        QCOMPARE(f.launcher.waitingCount(), 1);
        QVERIFY(f.launcher.runs().first()->isRunning()); // the first table is still played
        QVERIFY(f.main.mainWidget()->windowState() & Qt::WindowMinimized);

        release(f.logs, QStringLiteral("First"));
        QVERIFY(f.waitForEnd(ended, 2));
        QCOMPARE(ended.last().first().toLongLong(), id1);
        QCOMPARE(f.main.mainWidget()->windowState(), Qt::WindowNoState);
        QCOMPARE(f.launcher.waitingCount(), 0);
        QCOMPARE(f.env.column(id1, QStringLiteral("TimesPlayed")).toInt(), 4);
        QCOMPARE(f.env.column(id2, QStringLiteral("TimesPlayed")).toInt(), 4);
        QCOMPARE(readLog(f.logs, QStringLiteral("First")).value(1), QStringLiteral("-play"));
        QCOMPARE(readLog(f.logs, QStringLiteral("Second")).value(2), second);
    }

    void closingTheProgramLeavesTheGameRunning()
    {
        Fixture f;
        const QString table = f.env.path(QStringLiteral("t/Long Game.vpt"));
        const qint64 id = f.addTable(table, QStringLiteral("Long Game"), {QStringLiteral("hold")});
        QVERIFY(makeHold(f.logs, QStringLiteral("Long Game")));
        auto* launcher = new TableLauncher(f.env.ctx, f.main);
        launcher->setSoundPlayer(&f.sounds);
        launcher->setWatchedDisplay(QString());
        QVERIFY(launcher->PlayTable(table, QStringLiteral("Long Game"), id));
        const auto pid = pid_t(launcher->runs().first()->processId());
        QVERIFY(pid > 0);
        delete launcher;
        QCOMPARE(::kill(pid, 0), 0); // still playing
        release(f.logs, QStringLiteral("Long Game"));
        // It ends when the player is done, and is not left behind as a zombie.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 20000);
    }

    void startSound_data()
    {
        QTest::addColumn<bool>("soundOn");
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("on") << true << true;
        QTest::newRow("off") << false << true;
        QTest::newRow("on, file missing") << true << false;
    }
    void startSound()
    {
        QFETCH(bool, soundOn);
        QFETCH(bool, fileThere);
        Fixture f;
        f.env.ctx.soundOn = soundOn;
        if (fileThere)
            f.env.writeFile(QStringLiteral("Pinball.wav"), wavBytes(40));
        const QString table = f.env.path(QStringLiteral("t/Gorgar.vpt"));
        const qint64 id = f.addTable(table, QStringLiteral("Gorgar"), {});
        QSignalSpy ended(&f.launcher, &TableLauncher::launchEnded);
        QVERIFY(f.launcher.PlayTable(table, QStringLiteral("Gorgar"), id));
        QVERIFY(f.waitForEnd(ended));
        if (soundOn && fileThere)
            QCOMPARE(f.sounds.played, QStringList{f.env.path(QStringLiteral("Pinball.wav"))});
        else if (!soundOn)
            QVERIFY(f.sounds.played.isEmpty());
        else // only an installed copy may play in its place
            QVERIFY(!f.sounds.played.contains(f.env.path(QStringLiteral("Pinball.wav"))));
    }

    void playButtonLooks()
    {
        TestEnvironment env;
        PlayButton button(env.ctx);
        QCOMPARE(button.objectName(), QStringLiteral("cmdPlay"));
        QCOMPARE(button.text(), QStringLiteral("Play  Start"));
        QCOMPARE(button.colourPosition(), 0);
        const QList<QColor> cycle = {QColor(255, 255, 0), QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0)};
        for (const QColor& c : cycle) {
            button.hoverStep();
            QCOMPARE(button.captionColour(), c);
        }
        QCOMPARE(button.colourPosition(), 1);
    }

    void playButtonPressAndRelease_data()
    {
        QTest::addColumn<bool>("soundOn");
        QTest::newRow("sound on") << true;
        QTest::newRow("sound off") << false;
    }
    void playButtonPressAndRelease()
    {
        QFETCH(bool, soundOn);
        TestEnvironment env;
        env.ctx.soundOn = soundOn;
        env.writeFile(QStringLiteral("slingshot.wav"), wavBytes(30));
        RecordingSoundPlayer sounds;
        PlayButton button(env.ctx);
        button.setSoundPlayer(&sounds);
        button.resize(160, 40);
        button.show();
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QColor whilePressed;
        connect(&button, &QPushButton::pressed, this, [&] { whilePressed = button.captionColour(); });
        QColor atClick;
        connect(&button, &QPushButton::clicked, this, [&] { atClick = button.captionColour(); });

        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(whilePressed, QColor(255, 0, 0));
        QCOMPARE(atClick, QColor(255, 255, 0));
        QCOMPARE(button.captionColour(), QColor(255, 255, 0));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(sounds.played, soundOn ? QStringList{env.path(QStringLiteral("slingshot.wav"))} : QStringList{});
    }

    void soundFilesAreMeasured_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("duration");
        QTest::newRow("half a second") << wavBytes(500) << 500;
        QTest::newRow("short") << wavBytes(40) << 40;
        QTest::newRow("not a sound") << QByteArray("hello, this is text, not RIFF") << 0;
        QTest::newRow("cut short") << wavBytes(100).left(30) << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void soundFilesAreMeasured()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, duration);
        TestEnvironment env;
        const QString file = env.writeFile(QStringLiteral("s.wav"), bytes);
        QCOMPARE(wavDurationMs(file), duration);
        // Whatever the file and whether or not the machine has sound, playing returns.
        EffectSoundPlayer player;
        player.playToEnd(file);
        player.playToEnd(env.path(QStringLiteral("missing.wav")));
    }

    void shippedSoundsAreShortWavFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("start") << "Pinball.wav";
        QTest::newRow("slingshot") << "slingshot.wav";
    }
    void shippedSoundsAreShortWavFiles()
    {
        QFETCH(QString, name);
        const QString file = QStringLiteral(LUDORA_TEST_SOURCE_DIR "/../resources/sounds/") + name;
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        QVERIFY(QFileInfo(file).size() < 100 * 1024);
        const int ms = wavDurationMs(file);
        QVERIFY(ms > 50 && ms < 3000);
    }
};

LUDORA_TEST_MAIN(TestTableLauncher)
#include "test_tablelauncher.moc"
