#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "support/testenv.h"
#include "support/testmain.h"

using namespace ludora;
using namespace ludora::test;

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRunDefaults()
    {
        TestEnvironment env;
        const UserSettings s = loadUserSettings(*env.settings);
        QCOMPARE(s.windowState, 0);
        QCOMPARE(s.width, 9570.0);
        QCOMPARE(s.height, 6885.0);
        QCOMPARE(s.direction, QStringLiteral("Asc"));
        QCOMPARE(s.orderBy, QStringLiteral("Table Name"));
        QCOMPARE(s.lastPlay, 0);
        QCOMPARE(s.filter, QStringLiteral("All"));
        QCOMPARE(s.sub, QString());
        QCOMPARE(s.op, QStringLiteral("="));
        QCOMPARE(s.sound, false);
        QCOMPARE(s.minimizeOnPlay, false);
        QCOMPARE(s.lastTab, 0);
        QCOMPARE(s.lastPicDir, QString());
    }

    void roundTripInTheUnloadOrder()
    {
        TestEnvironment env;
        UserSettings s;
        s.windowState = 2;
        s.width = 12000;
        s.height = 8000;
        s.scaleHeight = 7000;
        s.direction = QStringLiteral("Desc");
        s.orderBy = QStringLiteral("Times Played");
        s.lastPlay = 16;
        s.filter = QStringLiteral("Author");
        s.sub = QStringLiteral("O'Neill | Co");
        s.op = QStringLiteral("<>");
        s.sound = true;
        s.minimizeOnPlay = true;
        s.lastTab = 4;
        s.lastPicDir = QStringLiteral("/home/me/pictures");
        saveUserSettings(*env.settings, s);

        SettingsStore again(env.settings->fileName());
        QCOMPARE(again.read(QStringLiteral("SOUND")), QStringLiteral("True"));
        QCOMPARE(again.read(QStringLiteral("MIN")), QStringLiteral("True"));
        QCOMPARE(again.read(QStringLiteral("SCALEHEIGHT")), QStringLiteral("7000"));
        const UserSettings r = loadUserSettings(again);
        QCOMPARE(r.windowState, 2);
        QCOMPARE(r.width, 12000.0);
        QCOMPARE(r.height, 8000.0);
        QCOMPARE(r.direction, s.direction);
        QCOMPARE(r.orderBy, s.orderBy);
        QCOMPARE(r.lastPlay, 16);
        QCOMPARE(r.filter, s.filter);
        QCOMPARE(r.sub, s.sub);
        QCOMPARE(r.op, s.op);
        QCOMPARE(r.sound, true);
        QCOMPARE(r.minimizeOnPlay, true);
        QCOMPARE(r.lastTab, 4);
        QCOMPARE(r.lastPicDir, s.lastPicDir);
    }

    void emptyPictureFolderAndUnselectedFilterKeepStoredValues()
    {
        TestEnvironment env;
        env.settings->write(QStringLiteral("LASTPICDIR"), QStringLiteral("/kept"));
        env.settings->write(QStringLiteral("FILTER"), QStringLiteral("Year"));
        UserSettings s;
        s.lastPicDir.clear();
        s.filterSelected = false;
        s.filter = QStringLiteral("All");
        saveUserSettings(*env.settings, s);
        QCOMPARE(env.settings->read(QStringLiteral("LASTPICDIR")), QStringLiteral("/kept"));
        QCOMPARE(env.settings->read(QStringLiteral("FILTER")), QStringLiteral("Year"));
    }

    void badValuesFallBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("width not a number") << "WIDTH"
                                            << "wide";
        QTest::newRow("negative height") << "HEIGHT"
                                         << "-5";
        QTest::newRow("tab of 9") << "LASTTAB"
                                  << "9";
        QTest::newRow("tab not a number") << "LASTTAB"
                                          << "x";
        QTest::newRow("sound word") << "SOUND"
                                    << "Maybe";
        QTest::newRow("operator") << "OPERATOR"
                                  << "LIKE";
        QTest::newRow("direction") << "DIRECTION"
                                   << "Sideways; DROP TABLE Tables";
        QTest::newRow("window state") << "WINDOWSTATE"
                                      << "max";
        QTest::newRow("last play") << "LASTPLAY"
                                   << "-3";
    }
    void badValuesFallBack()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        TestEnvironment env;
        env.settings->write(key, stored);
        const UserSettings s = loadUserSettings(*env.settings);
        const UserSettings d;
        QCOMPARE(s.width, d.width);
        QCOMPARE(s.height, d.height);
        QCOMPARE(s.lastTab, d.lastTab);
        QCOMPARE(s.sound, d.sound);
        QCOMPARE(s.op, d.op);
        QCOMPARE(s.direction, d.direction);
        QCOMPARE(s.windowState, d.windowState);
        QCOMPARE(s.lastPlay, d.lastPlay);
    }

    void booleanForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: not a boolean
        QTest::newRow("True") << "True" << 1;
        QTest::newRow("false lower") << "false" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("minus one") << "-1" << 1;
        QTest::newRow("word") << "yes" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void booleanForms()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto b = settingToBoolean(text);
        QCOMPARE(b.has_value() ? int(*b) : -1, expected);
    }
};

LUDORA_TEST_MAIN(TestSettings)
#include "test_settings.moc"
