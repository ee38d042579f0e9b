#include "core/settingsstore.h"
#include "catalogue/cataloguesql.h"
#include "core/usersettings.h"
#include "launch/launchplan.h"
#include "launch/pinsubs.h"
#include "launch/simulatorcommand.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDir>

using namespace ludora;
using namespace ludora::test;

class TestPinSubs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void baseNameAndTitles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("table") << "/t/Space Shuttle.vpt"
                               << "Space Shuttle";
        QTest::newRow("windows") << "C:\\VP\\Tables\\Gorgar.vpt"
                                 << "Gorgar";
        // The last four characters go whatever they are; a dot in the folder does not matter.
        QTest::newRow("dotted folder") << "/t/v1.2/Flash.vpx"
                                       << "Flash";
        QTest::newRow("backslash in a linux name") << "/t/back\\slash.vpt"
                                                   << "back\\slash";
        QTest::newRow("empty") << ""
                               << "";
    }
    void baseNameAndTitles()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, baseName);
        QCOMPARE(tableBaseName(fileName), baseName);
        QCOMPARE(busyWindowTitle(baseName), QStringLiteral("Visual Pinball - [") + baseName + QStringLiteral("*]"));
        QCOMPARE(tableWindowTitle(baseName), QStringLiteral("Visual Pinball - [") + baseName + QStringLiteral("]"));
    }

    void arguments_data()
    {
        QTest::addColumn<QString>("simulator");
        QTest::addColumn<QString>("argTemplate");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("arguments");
        const QString table = QStringLiteral("/home/pin/My Tables/Black Knight 2000.vpt");
        QTest::newRow("linux build") << QStringLiteral("/opt/vpx/VPinballX_GL") << QStringLiteral("") << table
                                     << QStringList{QStringLiteral("-play"), table};
        QTest::newRow("windows build") << "/opt/vp/VPinball.exe"
                                       << "" << table
                                       << QStringList{QStringLiteral("/Play"), QStringLiteral("-") + table};
        QTest::newRow("windows build, upper case")
            << "/opt/vp/VPINBALL.EXE"
            << "" << table << QStringList{QStringLiteral("/Play"), QStringLiteral("-") + table};
        QTest::newRow("exe only at the end") << "/opt/vp.exe.d/vpinball"
                                             << "" << table << QStringList{QStringLiteral("-play"), table};
        QTest::newRow("blank template is no template")
            << "/opt/vp/VPinball.exe"
            << "   " << table << QStringList{QStringLiteral("/Play"), QStringLiteral("-") + table};
        QTest::newRow("standalone template") << "/opt/vpx/VPinballX_GL"
                                             << "-play %TABLE%" << table << QStringList{QStringLiteral("-play"), table};
        QTest::newRow("wine template") << QStringLiteral("wine")
                                       << QStringLiteral("C:\\VPinball\\VPinballX.exe -play %WINTABLE%") << table
                                       << QStringList{
                                              QStringLiteral("C:\\VPinball\\VPinballX.exe"), QStringLiteral("-play"),
                                              QStringLiteral("Z:\\home\\pin\\My Tables\\Black Knight 2000.vpt")};
        QTest::newRow("quoted part with blanks")
            << "wine"
            << "\"C:\\Program Files\\VPinball\\VPinballX.exe\"  -play %WINTABLE%"
            << "/t/a.vpt"
            << QStringList{QStringLiteral("C:\\Program Files\\VPinball\\VPinballX.exe"), QStringLiteral("-play"),
                           QStringLiteral("Z:\\t\\a.vpt")};
        QTest::newRow("marker inside a part")
            << "/opt/vpx/vp"
            << "--table=%TABLE% -Exit" << table
            << QStringList{QStringLiteral("--table=") + table, QStringLiteral("-Exit")};
        QTest::newRow("both markers") << "/opt/vpx/vp"
                                      << "%TABLE% %WINTABLE%"
                                      << "/t/b.vpt"
                                      << QStringList{QStringLiteral("/t/b.vpt"), QStringLiteral("Z:\\t\\b.vpt")};
        QTest::newRow("path holding a marker is not substituted again")
            << QStringLiteral("/opt/vpx/vp") << QStringLiteral("-play %TABLE%") << QStringLiteral("/t/%WINTABLE%.vpt")
            << QStringList{QStringLiteral("-play"), QStringLiteral("/t/%WINTABLE%.vpt")};
        QTest::newRow("windows path stays for wine")
            << "wine"
            << "x.exe %WINTABLE%"
            << "C:\\Tables\\c.vpt" << QStringList{QStringLiteral("x.exe"), QStringLiteral("C:\\Tables\\c.vpt")};
    }
    void arguments()
    {
        QFETCH(QString, simulator);
        QFETCH(QString, argTemplate);
        QFETCH(QString, table);
        QFETCH(QStringList, arguments);
        const SimulatorCommand c = simulatorCommand(simulator, table, argTemplate);
        QCOMPARE(c.program, simulator);
        QCOMPARE(c.arguments, arguments);
    }

    void planReadsTheTemplateSetting()
    {
        TestEnvironment env;
        env.ctx.simulatorPath = QStringLiteral("wine");
        env.settings->write(SettingKeys::VpArgs, QStringLiteral("C:\\vp\\VPinballX.exe -play %WINTABLE%"));
        const LaunchPlan plan = planLaunch(env.ctx, QStringLiteral("/t/x/Gorgar.vpt"));
        QCOMPARE(plan.command.program, QStringLiteral("wine"));
        QCOMPARE(plan.command.arguments,
                 (QStringList{QStringLiteral("C:\\vp\\VPinballX.exe"), QStringLiteral("-play"),
                              QStringLiteral("Z:\\t\\x\\Gorgar.vpt")}));
        QCOMPARE(plan.baseName, QStringLiteral("Gorgar"));
        QCOMPARE(plan.workingDirectory, QStringLiteral("/t/x/"));
        QVERIFY(plan.simulatorFolder.isEmpty()); // found through PATH

        env.ctx.simulatorPath = QStringLiteral("/opt/vpx/VPinballX_GL");
        QCOMPARE(planLaunch(env.ctx, QStringLiteral("/t/a.vpt")).simulatorFolder, QStringLiteral("/opt/vpx/"));
    }

    // A relative name beginning with "-" would reach the simulator as an option:
    // the table goes as an absolute path, the arguments otherwise as before.
    void relativeTableGoesAsAnAbsolutePath_data()
    {
        QTest::addColumn<QString>("simulator");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("arguments"); // %1: the current folder
        QTest::newRow("windows build") << QStringLiteral("/opt/vp/VPinball.exe") << QStringLiteral("-x.vpt")
                                       << QStringList{QStringLiteral("/Play"), QStringLiteral("-%1/-x.vpt")};
        QTest::newRow("linux build") << QStringLiteral("/opt/vpx/VPinballX_GL") << QStringLiteral("-x.vpt")
                                     << QStringList{QStringLiteral("-play"), QStringLiteral("%1/-x.vpt")};
        QTest::newRow("relative folder") << QStringLiteral("/opt/vpx/VPinballX_GL") << QStringLiteral("t/-x.vpt")
                                         << QStringList{QStringLiteral("-play"), QStringLiteral("%1/t/-x.vpt")};
        QTest::newRow("absolute stays") << QStringLiteral("/opt/vpx/VPinballX_GL") << QStringLiteral("/t/-x.vpt")
                                        << QStringList{QStringLiteral("-play"), QStringLiteral("/t/-x.vpt")};
        QTest::newRow("windows path stays")
            << "/opt/vp/VPinball.exe"
            << "C:\\t\\x.vpt" << QStringList{QStringLiteral("/Play"), QStringLiteral("-C:\\t\\x.vpt")};
    }
    void relativeTableGoesAsAnAbsolutePath()
    {
        QFETCH(QString, simulator);
        QFETCH(QString, fileName);
        QFETCH(QStringList, arguments);
        TestEnvironment env;
        env.ctx.simulatorPath = simulator;
        for (QString& a : arguments)
            a.replace(QLatin1String("%1"), QDir::currentPath());
        const LaunchPlan plan = planLaunch(env.ctx, fileName);
        QCOMPARE(plan.command.arguments, arguments);
        QCOMPARE(plan.baseName, tableBaseName(fileName));
    }

    void countPlay_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        QTest::newRow("counted") << QVariant(4) << QVariant(5);
        QTest::newRow("first play") << QVariant(0) << QVariant(1);
        QTest::newRow("null stays null") << QVariant() << QVariant();
    }
    void countPlay()
    {
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        TestEnvironment env;
        const qint64 id = env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("A")}, {QStringLiteral("TimesPlayed"), before}});
        const qint64 other = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("B")},
                                              {QStringLiteral("TimesPlayed"), 7},
                                              {QStringLiteral("LastPlayed"), QStringLiteral("2020-01-01 10:00:00")}});
        QVERIFY(CountPlay(env.ctx, id));
        const QVariant played = env.column(id, QStringLiteral("TimesPlayed"));
        QCOMPARE(played.isNull(), after.isNull());
        if (!after.isNull())
            QCOMPARE(played.toInt(), after.toInt());
        QCOMPARE(env.column(id, QStringLiteral("LastPlayed")).toString(), QStringLiteral("2024-03-15 14:30:00"));
        // Only the row with that ID.
        QCOMPARE(env.column(other, QStringLiteral("TimesPlayed")).toInt(), 7);
        QCOMPARE(env.column(other, QStringLiteral("LastPlayed")).toString(), QStringLiteral("2020-01-01 10:00:00"));
    }

    void countPlayReportsFailure()
    {
        TestEnvironment env;
        QVERIFY(CatalogueSql::execute(*env.db, QStringLiteral("DROP TABLE Tables")));
        DbError error;
        QVERIFY(!CountPlay(env.ctx, 1, &error));
        QVERIFY(error.isError());
    }
};

LUDORA_TEST_MAIN(TestPinSubs)
#include "test_pinsubs.moc"
