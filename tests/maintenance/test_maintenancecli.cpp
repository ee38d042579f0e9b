#include "core/settingsstore.h"
#include "catalogue/cataloguesql.h"
#include "core/usersettings.h"
#include "catalogue/cataloguedatabase.h"
#include "support/testenv.h"
#include "support/ludoraprocess.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>

using namespace ludora;
using namespace ludora::test;

namespace {

// What the program wrote into the settings file, read the way a later run reads it.
QString storedValue(const TestEnvironment& env, const QString& key)
{
    return SettingsStore(env.settings->fileName()).read(key);
}

// The program run from a folder of the test's choice, as a user types a relative path.
LudoraRun runFrom(const QString& folder, const TestEnvironment& env, const QStringList& args,
                  const QString& pathVariable = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!pathVariable.isEmpty())
        environment.insert(QStringLiteral("PATH"), pathVariable);
    return runProgram(QStringLiteral(LUDORA_EXECUTABLE), QStringList{QStringLiteral("--data-dir"), env.root()} + args,
                      environment, 60000, folder);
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
        LudoraRun r = runLudora(env,
                                {QStringLiteral("reset-paths"), QStringLiteral("table"), QStringLiteral("C:\\Tables"),
                                 QStringLiteral("/home/pin/tables")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("1"));
        QCOMPARE(env.column(id, QStringLiteral("FileName")).toString(), QStringLiteral("/home/pin/tables/a b.vpt"));
        QCOMPARE(env.column(id, QStringLiteral("ImageFile")).toString(), QStringLiteral("C:\\Tables\\a b.jpg"));

        r = runLudora(
            env,
            {QStringLiteral("reset-paths"), QStringLiteral("Screenshots"), QStringLiteral("/a"), QStringLiteral("/b")});
        QCOMPARE(r.exitCode, 2);
        r = runLudora(
            env, {QStringLiteral("reset-paths"), QStringLiteral("Picture"), QStringLiteral(" "), QStringLiteral("/b")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QLatin1String("Both EXISTING and NEW paths are required!")));
        r = runLudora(env, {QStringLiteral("reset-paths"), QStringLiteral("Picture")});
        QCOMPARE(r.exitCode, 2);
    }

    // A relative folder would later resolve against wherever the program runs.
    void resetPathsStoresAnAbsoluteFolder()
    {
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/old/a.vpt")}});
        QDir().mkpath(env.path(QStringLiteral("work")));
        const LudoraRun r = runFrom(
            env.path(QStringLiteral("work")), env,
            {QStringLiteral("reset-paths"), QStringLiteral("Table"), QStringLiteral("/old"), QStringLiteral("lt")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(env.column(id, QStringLiteral("FileName")).toString(), env.path(QStringLiteral("work/lt/a.vpt")));
    }

    void setSimulatorStoresAnAbsolutePath_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored"); // relative to the test's folder
        QTest::newRow("dot slash") << "./fakevp"
                                   << "work/fakevp";
        QTest::newRow("parent folder") << "../bin/vpx"
                                       << "bin/vpx";
        QTest::newRow("bare name found in PATH") << "vpx"
                                                 << "bin/vpx";
        // One rule with play --simulator: a bare name is looked up in PATH only.
        QTest::newRow("bare name in the current folder, not in PATH") << "fakevp"
                                                                      << "";
        // A file that is no program is refused as well.
        QTest::newRow("not executable") << "./notes.txt"
                                        << "";
    }
    void setSimulatorStoresAnAbsolutePath()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        TestEnvironment env;
        QFile::setPermissions(env.writeFile(QStringLiteral("work/fakevp"), "elf"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.writeFile(QStringLiteral("work/notes.txt"), "text");
        QFile::setPermissions(env.writeFile(QStringLiteral("bin/vpx"), "elf"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const LudoraRun r = runFrom(env.path(QStringLiteral("work")), env, {QStringLiteral("set-simulator"), given},
                                    env.path(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
        if (stored.isEmpty()) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QStringLiteral("Please select a valid Executable")), qPrintable(r.err));
            QVERIFY(storedValue(env, SettingKeys::VpExe).isEmpty());
            return;
        }
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(storedValue(env, SettingKeys::VpExe), env.path(stored));
        QCOMPARE(r.out.trimmed(), env.path(stored));
    }

    void setSimulatorRefusesATemplateThatCannotPlay_data()
    {
        QTest::addColumn<QString>("argumentTemplate");
        QTest::addColumn<QString>("why");
        QTest::newRow("no table") << "-play"
                                  << "does not name the table";
        QTest::newRow("unbalanced quote") << "\"C:\\VP\\VPinballX.exe -play %WINTABLE%"
                                          << "never closes";
    }
    void setSimulatorRefusesATemplateThatCannotPlay()
    {
        QFETCH(QString, argumentTemplate);
        QFETCH(QString, why);
        TestEnvironment env;
        const QString exe = env.writeFile(QStringLiteral("vp/VPinballX_GL"), "elf");
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const LudoraRun r =
            runLudora(env, {QStringLiteral("set-simulator"), exe, QStringLiteral("--args"), argumentTemplate});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(why), qPrintable(r.err));
        QVERIFY(storedValue(env, SettingKeys::VpExe).isEmpty());
        QVERIFY(storedValue(env, SettingKeys::VpArgs).isEmpty());
    }

    void backup()
    {
        TestEnvironment env;
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Firepower")}});
        const LudoraRun r = runLudora(env, {QStringLiteral("backup")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("Database copied to:") + env.root() + QStringLiteral("/pinball.BU\n")),
                 qPrintable(r.out));
        CatalogueDatabase copy;
        QVERIFY(copy.open(env.path(QStringLiteral("pinball.BU"))));
        QCOMPARE(CatalogueSql::query(copy, QStringLiteral("SELECT DisplayName FROM Tables"))->value(0, 0).toString(),
                 QStringLiteral("Firepower"));
    }

    void setSimulator()
    {
        TestEnvironment env;
        const QString exe = env.writeFile(QStringLiteral("vp/VPinballX_GL"), "elf");
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LudoraRun r = runLudora(
            env, {QStringLiteral("set-simulator"), exe, QStringLiteral("--args"), QStringLiteral("-play %TABLE%")});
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
