#include "app/commandlists.h"
#include "core/appcontext.h"
#include "core/cli.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "support/ludoraprocess.h"
#include "support/testmain.h"

#include "support/ownxserver.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <QDir>
#include <QFile>

using namespace ludora;
using namespace ludora::test;

namespace {

QString toolsProgram()
{
    return QFileInfo(QStringLiteral(LUDORA_EXECUTABLE)).absolutePath() + QStringLiteral("/ludora-tools");
}

LudoraRun runLudora(const QStringList& args, const QString& configHome)
{
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    extra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return ludora::test::runLudora(args, extra);
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionAndHelp()
    {
        TestEnvironment env;
        const LudoraRun v = runLudora({QStringLiteral("--version")}, env.path(QStringLiteral("config")));
        QCOMPARE(v.exitCode, 0);
        QCOMPARE(v.out.trimmed(), QStringLiteral("ludora 1.6.2"));
        const LudoraRun h = runLudora({QStringLiteral("--help")}, env.path(QStringLiteral("config")));
        QCOMPARE(h.exitCode, 0);
        QVERIFY(h.out.contains(QStringLiteral("--data-dir DIR")));
        QVERIFY(h.out.contains(QStringLiteral("list [--filter KEY]")));
    }

    void usageAndStartupFailures()
    {
        TestEnvironment env;
        const QString config = env.path(QStringLiteral("config"));
        QCOMPARE(runLudora({QStringLiteral("frobnicate")}, config).exitCode, 2);
        QCOMPARE(runLudora({QStringLiteral("--data-dir")}, config).exitCode, 2);
        QCOMPARE(runLudora({QStringLiteral("--json"), QStringLiteral("list")}, config).exitCode, 2);
        const LudoraRun missing = runLudora(
            {QStringLiteral("--data-dir"), env.path(QStringLiteral("nowhere")), QStringLiteral("list")}, config);
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("Could not find the data folder")), qPrintable(missing.err));
        const LudoraRun badFilter = runLudora({QStringLiteral("--data-dir"), env.root(), QStringLiteral("list"),
                                               QStringLiteral("--filter"), QStringLiteral("Colour")},
                                              config);
        QCOMPARE(badFilter.exitCode, 2);
        const LudoraRun badDate =
            runLudora({QStringLiteral("--data-dir"), env.root(), QStringLiteral("list"), QStringLiteral("--filter"),
                       QStringLiteral("FileDate"), QStringLiteral("--value"), QStringLiteral("soon")},
                      config);
        QCOMPARE(badDate.exitCode, 2);
        QVERIFY(badDate.err.contains(QStringLiteral("Please enter a valid date")));
    }

    // A second catalogue (the cabinet's): init makes a new empty one in the
    // folder named, which the other commands then use; a second init is refused
    // and leaves the catalogue as it was.
    void initCreatesANewEmptyCatalogue()
    {
        TestEnvironment env;
        const QString config = env.path(QStringLiteral("config"));
        const QString cab = env.path(QStringLiteral("cab"));
        QVERIFY(QDir().mkpath(cab));
        const LudoraRun before = runLudora({QStringLiteral("--data-dir"), cab, QStringLiteral("list")}, config);
        QCOMPARE(before.exitCode, 1);
        QVERIFY2(before.err.contains(QStringLiteral("init' makes a new empty one there")), qPrintable(before.err));
        const LudoraRun made = runLudora({QStringLiteral("--data-dir"), cab, QStringLiteral("init")}, config);
        QCOMPARE(made.exitCode, 0);
        const QString file = QDir(cab).filePath(QStringLiteral("pinball.mdb"));
        QCOMPARE(made.out.trimmed(), file);
        const LudoraRun list =
            runLudora({QStringLiteral("--data-dir"), cab, QStringLiteral("list"), QStringLiteral("--json")}, config);
        QCOMPARE(list.exitCode, 0);
        QVERIFY(QJsonDocument::fromJson(list.out.toUtf8()).isArray());
        QVERIFY(QJsonDocument::fromJson(list.out.toUtf8()).array().isEmpty());
        const QByteArray kept = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const LudoraRun again = runLudora({QStringLiteral("--data-dir"), cab, QStringLiteral("init")}, config);
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(file + QStringLiteral("' already exists")), qPrintable(again.err));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), kept);
        QCOMPARE(runLudora({QStringLiteral("--data-dir"), cab, QStringLiteral("init"), QStringLiteral("x")}, config)
                     .exitCode,
                 2);
    }

    void listPrintsTheTreesRowsAsJson()
    {
        TestEnvironment env;
        QVariantMap a;
        a.insert(QStringLiteral("DisplayName"), QStringLiteral("Zeta"));
        a.insert(QStringLiteral("Author"), QStringLiteral("O'Neill | \"Q\""));
        a.insert(QStringLiteral("TimesPlayed"), 4);
        a.insert(QStringLiteral("Favorite"), true);
        env.insertTable(a);
        QVariantMap b;
        b.insert(QStringLiteral("DisplayName"), QStringLiteral("Alpha"));
        b.insert(QStringLiteral("TimesPlayed"), 9);
        env.insertTable(b);
        env.db->close();

        const LudoraRun r =
            runLudora({QStringLiteral("--data-dir"), env.root(), QStringLiteral("list"), QStringLiteral("--order"),
                       QStringLiteral("Times Played"), QStringLiteral("--desc"), QStringLiteral("--json")},
                      env.path(QStringLiteral("config")));
        QCOMPARE(r.exitCode, 0);
        const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toObject().value(QStringLiteral("DisplayName")).toString(), QStringLiteral("Alpha"));
        const QJsonObject zeta = rows[1].toObject();
        QCOMPARE(zeta.value(QStringLiteral("Author")).toString(), QStringLiteral("O'Neill | \"Q\""));
        QCOMPARE(zeta.value(QStringLiteral("Favorite")).toBool(), true);
        QCOMPARE(zeta.value(QStringLiteral("PinMame")).toBool(), false);
        QVERIFY(zeta.value(QStringLiteral("LastPlayed")).isNull());
        QCOMPARE(zeta.keys().size(), 19);

        const LudoraRun byAuthor =
            runLudora({QStringLiteral("--data-dir"), env.root(), QStringLiteral("list"), QStringLiteral("--filter"),
                       QStringLiteral("Author"), QStringLiteral("--value"), QStringLiteral("O'Neill | \"Q\""),
                       QStringLiteral("--json")},
                      env.path(QStringLiteral("config")));
        QCOMPARE(QJsonDocument::fromJson(byAuthor.out.toUtf8()).array().size(), 1);
    }

    // `ludora` runs its commands with Qt Core, SQLite and small C libraries:
    // neither the program (its DT_NEEDED list) nor what it loads at start (ldd)
    // names the window, sound, picture, network, table file or X libraries.
    // ludora-tools links those the commands it runs need.
    void theCommandLineStartsWithoutHeavyLibraries_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("inTools");
        for (const char* library : {"libQt6Widgets", "libQt6Multimedia", "libQt6OpenGLWidgets"})
            QTest::newRow(library) << QString::fromLatin1(library) << false;
        for (const char* library : {"libQt6Gui", "libQt6Network", "libgsf", "libgobject", "libxcb"})
            QTest::newRow(library) << QString::fromLatin1(library) << true;
        QTest::newRow("libX11") << QStringLiteral("libX11") << false;
    }
    void theCommandLineStartsWithoutHeavyLibraries()
    {
        QFETCH(QString, library);
        QFETCH(bool, inTools);
        const auto output = [](const QString& program, const QStringList& args) {
            QProcess p;
            p.start(program, args);
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                return QString();
            return QString::fromLocal8Bit(p.readAllStandardOutput());
        };
        const QString needed =
            output(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(LUDORA_EXECUTABLE)});
        const QString loaded = output(QStringLiteral("ldd"), {QStringLiteral(LUDORA_EXECUTABLE)});
        QVERIFY2(needed.contains(QLatin1String("[libQt6Core.so")),
                 "readelf -d lists no libQt6Core (binutils missing?)");
        QVERIFY2(needed.contains(QLatin1String("[libsqlite3.so")), qPrintable(needed));
        QVERIFY2(loaded.contains(QLatin1String("libQt6Core.so")), qPrintable(loaded));
        QVERIFY2(!needed.contains(QLatin1Char('[') + library), qPrintable(needed));
        QVERIFY2(!loaded.contains(library), qPrintable(loaded));

        const QString toolsNeeded = output(QStringLiteral("readelf"), {QStringLiteral("-d"), toolsProgram()});
        QVERIFY2(toolsNeeded.contains(QLatin1String("[libQt6Core.so")), qPrintable(toolsProgram()));
        QCOMPARE(toolsNeeded.contains(QLatin1Char('[') + library), inTools);
    }

    // Every command has one program, and `ludora --help` lists those of both
    // without starting ludora-tools.
    void everyCommandHasOneProgram()
    {
        CliRegistry light;
        registerLudoraCommands(light);
        CliRegistry tools;
        registerToolsCommands(tools);
        QVERIFY(!light.commands().isEmpty());
        QVERIFY(!tools.commands().isEmpty());
        for (const CliCommand& c : tools.commands()) {
            QVERIFY2(!light.find(c.name), qPrintable(c.name));
            QVERIFY(c.run);
        }

        TestEnvironment env;
        // With ludora-tools out of reach, --help still lists its commands.
        const QString alone = env.path(QStringLiteral("alone/ludora"));
        QVERIFY(QDir().mkpath(QFileInfo(alone).path()));
        QVERIFY(QFile::copy(QStringLiteral(LUDORA_EXECUTABLE), alone));
        QVERIFY(QFile::setPermissions(alone, QFile::permissions(alone) | QFileDevice::ExeOwner));
        const LudoraRun help = runProgram(alone, {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        for (const CliRegistry* registry : {&light, &tools})
            for (const CliCommand& c : registry->commands())
                QVERIFY2(help.out.contains(QStringLiteral("  ") + c.usage), qPrintable(c.usage));
        // ... and a command of ludora-tools says what is missing.
        const LudoraRun info = runProgram(alone, {QStringLiteral("info"), env.path(QStringLiteral("none.vpt"))});
        QCOMPARE(info.exitCode, 1);
        QVERIFY2(info.err.contains(QLatin1String("ludora-tools")), qPrintable(info.err));

        // Started on its own, ludora-tools reads no options.
        QCOMPARE(runProgram(toolsProgram(), {QStringLiteral("--help")}).exitCode, 2);
        QCOMPARE(runProgram(toolsProgram(), {QStringLiteral("list")}).exitCode, 2);
    }

    // ... and a command of ludora-tools works through `ludora`: info reads the
    // file with libgsf and decodes its screenshot with Qt Gui.
    void aToolsCommandRunsThroughLudora()
    {
        TestEnvironment env;
        const QString file = env.path(QStringLiteral("shot.vpt"));
        QVERIFY(TableFileWriter()
                    .info(QStringLiteral("TableName"), QStringLiteral("Fireball"))
                    .screenshot(pictureFile("PNG", QSize(64, 48), Qt::darkGreen))
                    .write(file));
        const LudoraRun r =
            runLudora({QStringLiteral("info"), file, QStringLiteral("--json")}, env.path(QStringLiteral("config")));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o[QStringLiteral("TableName")].toString(), QStringLiteral("Fireball"));
        const QJsonObject shot = o[QStringLiteral("screenshot")].toObject();
        QCOMPARE(shot[QStringLiteral("format")].toString(), QStringLiteral("png"));
        QCOMPARE(shot[QStringLiteral("width")].toInt(), 64);
        QCOMPARE(shot[QStringLiteral("height")].toInt(), 48);
    }

    // A portable install: the catalogue beside the program the user started,
    // found with no --data-dir, whatever folder the command runs in.
    void aCatalogueBesideTheProgramIsUsed()
    {
        TestEnvironment env;
        QVariantMap a;
        a.insert(QStringLiteral("DisplayName"), QStringLiteral("Beside The Program"));
        env.insertTable(a);
        env.db->close();
        const QString copy = env.path(QStringLiteral("ludora"));
        QVERIFY(QFile::copy(QStringLiteral(LUDORA_EXECUTABLE), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner));
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("LUDORA_HOME"));
        e.insert(QStringLiteral("XDG_DATA_HOME"), env.path(QStringLiteral("elsewhere")));
        const LudoraRun r = runProgram(copy, {QStringLiteral("list"), QStringLiteral("--json")}, e);
        QCOMPARE(r.exitCode, 0);
        const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].toObject().value(QStringLiteral("DisplayName")).toString(),
                 QStringLiteral("Beside The Program"));
    }

    // Without a display the window's program is not started: the user is told
    // what to do instead. Started on its own, the window's program reads no command.
    void theWindowNeedsADisplay()
    {
        TestEnvironment env;
        const LudoraRun r = ludora::test::runLudora(
            {QStringLiteral("--data-dir"), env.root()}, {}, 60000,
            {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("the main window needs a display")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());

        const QString window =
            QFileInfo(QStringLiteral(LUDORA_EXECUTABLE)).absolutePath() + QStringLiteral("/ludora-window");
        const LudoraRun direct = runProgram(window, {QStringLiteral("list")});
        QCOMPARE(direct.exitCode, 2);
        QVERIFY2(direct.err.contains(QLatin1String("read by ludora")), qPrintable(direct.err));
    }

    void theWindowStartsOnACatalogue()
    {
        if (!OwnXServer::available() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("Xvfb or xdotool is not installed");
        TestEnvironment env;
        QVariantMap a;
        a.insert(QStringLiteral("DisplayName"), QStringLiteral("Zeta"));
        env.insertTable(a);
        env.db->close();
        env.settings->write(QStringLiteral("VPEXE"), QStringLiteral("/bin/true"));
        env.settings->sync();
        OwnXServer x;
        const QString display = x.start(QStringLiteral("800x600x24"));
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");

        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), env.path(QStringLiteral("config")));
        e.insert(QStringLiteral("DISPLAY"), display);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(LUDORA_EXECUTABLE), {QStringLiteral("--data-dir"), env.root()});
        QVERIFY(p.waitForStarted());
        // The main window is on the screen once its load step is over: no crash
        // and no message box before it. xdotool waits until the window is mapped.
        QProcess find;
        QProcessEnvironment fe = QProcessEnvironment::systemEnvironment();
        fe.insert(QStringLiteral("DISPLAY"), display);
        find.setProcessEnvironment(fe);
        find.start(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QRegularExpression::escape(mainWindowTitle())});
        connect(&p, &QProcess::finished, &find, [&find] { find.kill(); }); // it will not come
        QVERIFY(find.waitForFinished(120000));
        QVERIFY2(find.exitStatus() == QProcess::NormalExit && find.exitCode() == 0,
                 qPrintable(QString::fromUtf8(p.readAllStandardError())));
        QVERIFY(!find.readAllStandardOutput().trimmed().isEmpty());
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        p.waitForFinished(5000);
    }
};

LUDORA_TEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
