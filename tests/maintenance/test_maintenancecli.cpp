#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "catalogue/cataloguedatabase.h"
#include "support/testenv.h"
#include "support/ludoraprocess.h"
#include "support/testmain.h"

#include <QFile>
#include <QProcess>
#include <QUuid>

using namespace ludora;
using namespace ludora::test;

namespace {


// What the program wrote into the settings file, read the way a later run reads it.
QString storedValue(const TestEnvironment& env, const QString& key)
{
    return SettingsStore(env.settings->fileName()).read(key);
}

} // namespace

class TestMaintenanceCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The commands the window asks about change nothing without --yes.
    void confirmationNeeded_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("purge") << "purge";
        QTest::newRow("refresh-dates") << "refresh-dates";
        QTest::newRow("reset-plays") << "reset-plays";
    }
    void confirmationNeeded()
    {
        QFETCH(QString, command);
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("FileName"), env.writeFile(QStringLiteral("t/a.vpt"), "a")},
                                           {QStringLiteral("TimesPlayed"), 5}});
        env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/nowhere/b.vpt")}});
        const LudoraRun r = runLudora(env, {command});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("--yes")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QCOMPARE(env.rowCount(), 2);
        QCOMPARE(env.column(id, QStringLiteral("TimesPlayed")).toInt(), 5);
        QVERIFY(env.column(id, QStringLiteral("FileDate")).isNull());
    }

    void commandsWithYes()
    {
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("FileName"), env.writeFile(QStringLiteral("t/a.vpt"), "a")},
                                           {QStringLiteral("TimesPlayed"), 5}});
        env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/nowhere/b.vpt")}});

        LudoraRun r = runLudora(env, {QStringLiteral("refresh-dates"), QStringLiteral("--yes")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("1"));
        QVERIFY(!env.column(id, QStringLiteral("FileDate")).isNull());

        r = runLudora(env, {QStringLiteral("purge"), QStringLiteral("--yes")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("1"));
        QCOMPARE(env.rowCount(), 1);

        r = runLudora(env, {QStringLiteral("--yes"), QStringLiteral("reset-plays")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("1"));
        QCOMPARE(env.column(id, QStringLiteral("TimesPlayed")).toInt(), 0);
    }

    void resetPaths()
    {
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("FileName"), QStringLiteral("C:\\Tables\\a b.vpt")},
                                           {QStringLiteral("ImageFile"), QStringLiteral("C:\\Tables\\a b.jpg")}});
        LudoraRun r = runLudora(env, {QStringLiteral("reset-paths"), QStringLiteral("table"), QStringLiteral("C:\\Tables"),
                             QStringLiteral("/home/pin/tables")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("1"));
        QCOMPARE(env.column(id, QStringLiteral("FileName")).toString(), QStringLiteral("/home/pin/tables/a b.vpt"));
        QCOMPARE(env.column(id, QStringLiteral("ImageFile")).toString(), QStringLiteral("C:\\Tables\\a b.jpg"));

        r = runLudora(env, {QStringLiteral("reset-paths"), QStringLiteral("Screenshots"), QStringLiteral("/a"),
                         QStringLiteral("/b")});
        QCOMPARE(r.exitCode, 2);
        r = runLudora(env, {QStringLiteral("reset-paths"), QStringLiteral("Picture"), QStringLiteral(" "),
                         QStringLiteral("/b")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QLatin1String("Both EXISTING and NEW paths are required!")));
        r = runLudora(env, {QStringLiteral("reset-paths"), QStringLiteral("Picture")});
        QCOMPARE(r.exitCode, 2);
    }

    void backup()
    {
        TestEnvironment env;
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Firepower")}});
        const LudoraRun r = runLudora(env, {QStringLiteral("backup")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("Database copied to:") + env.root() + QStringLiteral("/pinball.BU\n")),
                 qPrintable(r.out));
        CatalogueDatabase copy(QStringLiteral("copy-") + QUuid::createUuid().toString());
        QVERIFY(copy.open(env.path(QStringLiteral("pinball.BU"))));
        QCOMPARE(copy.query(QStringLiteral("SELECT DisplayName FROM Tables"))->value(0, 0).toString(),
                 QStringLiteral("Firepower"));
    }

    void setSimulator()
    {
        TestEnvironment env;
        const QString exe = env.writeFile(QStringLiteral("vp/VPinballX_GL"), "elf");
        LudoraRun r = runLudora(env, {QStringLiteral("set-simulator"), exe, QStringLiteral("--args"), QStringLiteral("-play %TABLE%")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(storedValue(env, SettingKeys::VpExe), exe);
        QCOMPARE(storedValue(env, SettingKeys::VpArgs), QStringLiteral("-play %TABLE%"));

        // Without --args the template stays; a path that is no file is refused.
        r = runLudora(env, {QStringLiteral("set-simulator"), env.path(QStringLiteral("vp"))});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QLatin1String("Please select a valid Executable")));
        r = runLudora(env, {QStringLiteral("set-simulator"), exe});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(storedValue(env, SettingKeys::VpExe), exe);
        QCOMPARE(storedValue(env, SettingKeys::VpArgs), QStringLiteral("-play %TABLE%"));
    }
};

LUDORA_TEST_MAIN(TestMaintenanceCli)
#include "test_maintenancecli.moc"
