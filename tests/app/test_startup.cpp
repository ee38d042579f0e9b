#include "core/appcontext.h"
#include "catalogue/cataloguesql.h"
#include "core/settingsstore.h"
#include "app/startup.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/schema.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include "support/ludoraprocess.h"
#include "support/plainconnection.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

using namespace ludora;
using namespace ludora::test;

namespace {

QStringList columnsOf(CatalogueDatabase& db)
{
    const auto rows = CatalogueSql::query(db, QStringLiteral("PRAGMA table_info(Tables)"));
    QStringList names;
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        names << rows->value(r, QStringLiteral("name")).toString();
    return names;
}

// The twelve installed columns and one row, as the Windows program was installed.
bool writeInstalledCatalogue(const QString& file)
{
    CatalogueDatabase setup;
    return setup.open(file, nullptr, true) && createInstalledCatalogue(setup)
        && CatalogueSql::execute(
               setup, QStringLiteral("INSERT INTO Tables (DisplayName, FileName) VALUES ('Gorgar', '/t/g.vpt')"));
}

// SQLite's header says WAL (2) or the rollback journal (1) in bytes 18 and 19.
int journalFormat(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = f.read(20);
    return head.size() == 20 ? int(head[18]) : -1;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void upgradesAnInstalledCatalogue()
    {
        TestEnvironment env(false);
        const QString file = env.path(QStringLiteral("pinball.mdb"));
        {
            CatalogueDatabase setup;
            QVERIFY(setup.open(file, nullptr, true));
            QVERIFY(createInstalledCatalogue(setup));
            QVERIFY(CatalogueSql::execute(
                setup, QStringLiteral("INSERT INTO Tables (DisplayName, FileName, Author) VALUES (?,?,?)"),
                {QStringLiteral("Firepower"), QStringLiteral("/t/fp.vpt"), QStringLiteral("Sam")}));
            QVERIFY(CatalogueSql::execute(setup, QStringLiteral("INSERT INTO Tables (DisplayName) VALUES ('Gorgar')")));
        }
        CatalogueDatabase db;
        StartupFailure failure;
        QVERIFY2(runStartup(env.ctx, db, *env.settings, false, &failure), qPrintable(failure.message));
        QCOMPARE(columnsOf(db), tablesColumns());

        const auto rows = CatalogueSql::query(db, QStringLiteral("SELECT * FROM Tables ORDER BY ID"));
        QVERIFY(rows);
        QCOMPARE(rows->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(rows->value(r, QStringLiteral("DateAdded")).toString(), QStringLiteral("2024-03-15 00:00:00"));
            QCOMPARE(rows->value(r, QStringLiteral("TimesPlayed")).toInt(), 0);
        }
        QCOMPARE(rows->value(0, QStringLiteral("Author")).toString(), QStringLiteral("Sam"));
        QCOMPARE(rows->value(0, QStringLiteral("FileName")).toString(), QStringLiteral("/t/fp.vpt"));

        // A later insert that names no count gets 0; the yes/no columns are false.
        QVERIFY(CatalogueSql::execute(db, QStringLiteral("INSERT INTO Tables (DisplayName) VALUES ('New')")));
        const auto added = CatalogueSql::query(
            db, QStringLiteral("SELECT TimesPlayed, PinMame, Favorite FROM Tables WHERE DisplayName = 'New'"));
        QCOMPARE(added->value(0, 0).toInt(), 0);
        QCOMPARE(added->value(0, 1).toInt(), 0);
        QCOMPARE(added->value(0, 2).toInt(), 0);
    }

    void currentCatalogueStartsQuietly()
    {
        TestEnvironment env;
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("A")},
                         {QStringLiteral("DateAdded"), QStringLiteral("2001-01-01 00:00:00")}});
        env.db->close();
        CatalogueDatabase db;
        StartupFailure failure;
        QVERIFY(runStartup(env.ctx, db, *env.settings, false, &failure));
        QVERIFY(failure.message.isEmpty());
        QCOMPARE(columnsOf(db), tablesColumns());
        const auto rows = CatalogueSql::query(db, QStringLiteral("SELECT DateAdded FROM Tables"));
        QCOMPARE(rows->value(0, 0).toString(), QStringLiteral("2001-01-01 00:00:00"));
    }

    void firstRunInTheDefaultFolderProvidesACatalogue()
    {
        TestEnvironment env(false);
        env.ctx.dataFolder = env.path(QStringLiteral("data/ludora"));
        CatalogueDatabase db;
        StartupFailure failure;
        QVERIFY2(runStartup(env.ctx, db, *env.settings, true, &failure), qPrintable(failure.message));
        QVERIFY(QFile::exists(env.path(QStringLiteral("data/ludora/pinball.mdb"))));
        QCOMPARE(columnsOf(db), tablesColumns());
    }

    void refusesWhatIsNotACatalogue_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expectedPart");
        QTest::newRow("missing folder") << "missing-folder"
                                        << "Could not find the data folder";
        QTest::newRow("missing file") << "missing-file"
                                      << "Could not find file";
        QTest::newRow("corrupt file") << "corrupt"
                                      << "not a database";
        QTest::newRow("access file") << "access"
                                     << "Microsoft Access database";
        QTest::newRow("sqlite without Tables") << "empty-sqlite"
                                               << "no table named Tables";
        QTest::newRow("zero-byte file") << "zero-bytes"
                                        << "is empty";
    }
    void refusesWhatIsNotACatalogue()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expectedPart);
        TestEnvironment env(false);
        QByteArray original;
        if (setup == QLatin1String("missing-folder")) {
            env.ctx.dataFolder = env.path(QStringLiteral("nowhere"));
        } else if (setup == QLatin1String("corrupt")) {
            original = QByteArray(4096, 'x');
        } else if (setup == QLatin1String("access")) {
            original = QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2048, '\0');
        }
        if (!original.isEmpty() || setup == QLatin1String("zero-bytes"))
            env.writeFile(QStringLiteral("pinball.mdb"), original);
        if (setup == QLatin1String("empty-sqlite")) {
            CatalogueDatabase other;
            QVERIFY(other.open(env.path(QStringLiteral("pinball.mdb")), nullptr, true));
            QVERIFY(CatalogueSql::execute(other, QStringLiteral("CREATE TABLE Something (x)")));
            QVERIFY(CatalogueSql::execute(other,
                                          QStringLiteral("PRAGMA journal_mode=DELETE"))); // as another program left it
        }

        CatalogueDatabase db;
        StartupFailure failure;
        QVERIFY(!runStartup(env.ctx, db, *env.settings, false, &failure));
        QVERIFY2(failure.message.contains(expectedPart), qPrintable(failure.message));
        QVERIFY(!db.isOpen());
        if (setup == QLatin1String("empty-sqlite")) // checked before anything changed: still no WAL
            QCOMPARE(journalFormat(env.path(QStringLiteral("pinball.mdb"))), 1);
        if (!original.isEmpty() || setup == QLatin1String("zero-bytes")) {
            QFile f(env.path(QStringLiteral("pinball.mdb")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), original); // nothing was written to it
        }
    }

    // Every row whose DateAdded is no date gets one, in the stored form only.
    void backfillsWhatIsNoDate_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QVariant() << "2024-03-15 00:00:00";
        QTest::newRow("empty") << QVariant(QString()) << "2024-03-15 00:00:00";
        QTest::newRow("blanks") << QVariant(QStringLiteral("   ")) << "2024-03-15 00:00:00";
        QTest::newRow("garbage") << QVariant(QStringLiteral("garbage")) << "2024-03-15 00:00:00";
        QTest::newRow("old engine's US text")
            << QVariant(QStringLiteral("04/06/2002 10:11:12")) << "2002-04-06 10:11:12";
        QTest::newRow("US date alone") << QVariant(QStringLiteral("4/6/2002")) << "2002-04-06 00:00:00";
        QTest::newRow("stored form stays") << QVariant(QStringLiteral("2001-01-01 08:00:00")) << "2001-01-01 08:00:00";
        QTest::newRow("date alone stays") << QVariant(QStringLiteral("2001-01-01")) << "2001-01-01";
    }
    void backfillsWhatIsNoDate()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("A")}});
        QVERIFY(CatalogueSql::execute(*env.db, QStringLiteral("UPDATE Tables SET DateAdded = ? WHERE ID = ?"),
                                      {stored, id}));
        env.db->close();
        CatalogueDatabase db;
        QVERIFY(runStartup(env.ctx, db, *env.settings, false, nullptr));
        const auto rows = CatalogueSql::query(db, QStringLiteral("SELECT DateAdded FROM Tables WHERE ID = ?"), {id});
        QCOMPARE(rows->value(0, 0).toString(), expected);
    }

    // Another copy holds the write lock: an upgrade that must write says so and waits
    // for it rather than going on without the columns. A catalogue still in the old
    // journal mode is read as it is meanwhile.
    void upgradeWaitsForAnotherCopysWrite_data()
    {
        QTest::addColumn<QString>("journalMode");
        QTest::newRow("wal") << "WAL";
        QTest::newRow("rollback journal") << "DELETE";
    }
    void upgradeWaitsForAnotherCopysWrite()
    {
        QFETCH(QString, journalMode);
        TestEnvironment env(false);
        const QString file = env.path(QStringLiteral("pinball.mdb"));
        QVERIFY(writeInstalledCatalogue(file));
        {
            // Another program's connection: plain SQLite, no switch of its own.
            PlainConnection q(file);
            QVERIFY(q.isOpen());
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=") + journalMode));
            QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Tables (DisplayName) VALUES ('Meanwhile')")));

            QProcess ludora;
            ludora.setProgram(QStringLiteral(LUDORA_EXECUTABLE));
            ludora.setArguments({QStringLiteral("--data-dir"), env.root(), QStringLiteral("list")});
            ludora.setStandardInputFile(QProcess::nullDevice());
            ludora.setReadChannel(QProcess::StandardError);
            ludora.start();
            QByteArray err;
            while (!err.contains("waiting") && ludora.waitForReadyRead(60000))
                err += ludora.readAllStandardError();
            QVERIFY2(err.contains("Another copy of Ludora is writing"), err.constData());
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
            QVERIFY(ludora.waitForFinished(60000));
            err += ludora.readAllStandardError();
            QVERIFY2(ludora.exitCode() == 0, err.constData());
            const QString out = QString::fromUtf8(ludora.readAllStandardOutput());
            QVERIFY2(out.contains(QLatin1String("Gorgar")) && out.contains(QLatin1String("Meanwhile")),
                     qPrintable(out));
            q.close();
        }
        CatalogueDatabase db;
        QVERIFY(db.open(file));
        QCOMPARE(columnsOf(db), tablesColumns());
    }

    // The window's start shows the wait and keeps its events going: it is told until
    // the lock is free (here the test lets it go at the first word).
    void waitIsToldToTheWindow()
    {
        TestEnvironment env(false);
        const QString file = env.path(QStringLiteral("pinball.mdb"));
        QVERIFY(writeInstalledCatalogue(file));
        CatalogueDatabase other;
        QVERIFY(other.open(file));
        QVERIFY(other.beginTransaction());
        QVERIFY(CatalogueSql::execute(other, QStringLiteral("INSERT INTO Tables (DisplayName) VALUES ('Meanwhile')")));
        QStringList told;
        CatalogueDatabase db;
        StartupFailure failure;
        QVERIFY(runStartup(env.ctx, db, *env.settings, false, &failure, [&](const QString& message) {
            told << message;
            if (other.inTransaction())
                QVERIFY(other.commit());
        }));
        QVERIFY(!told.isEmpty());
        QVERIFY2(told.first().startsWith(QLatin1String("Another copy of Ludora is writing to the catalogue")),
                 qPrintable(told.first()));
        QCOMPARE(columnsOf(db), tablesColumns());
        const auto rows = CatalogueSql::query(
            db, QStringLiteral("SELECT count(*) FROM Tables WHERE datetime(DateAdded) IS NOT NULL"));
        QCOMPARE(rows->value(0, 0).toInt(), 2);
    }

    // An up-to-date catalogue is only read at start: a second copy lists at once
    // while another one holds the write lock (the test never lets it go).
    void upToDateCatalogueNeedsNoWriteLock()
    {
        TestEnvironment env;
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Firepower")},
                         {QStringLiteral("DateAdded"), QStringLiteral("2001-01-01 00:00:00")}});
        QVERIFY(env.db->beginTransaction());
        QVERIFY(CatalogueSql::execute(*env.db, QStringLiteral("UPDATE Tables SET TimesPlayed = 9")));
        const LudoraRun r = runLudora(env, {QStringLiteral("list")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QLatin1String("Firepower")), qPrintable(r.out));
        QVERIFY2(!r.err.contains(QLatin1String("Another copy")), qPrintable(r.err));
        QVERIFY(env.db->rollback());
    }

    // A catalogue the user cannot write (another user's file, a read-only folder):
    // browsing works, writing says why it cannot.
    void readOnlyCatalogueOpensForReading()
    {
        TestEnvironment env(false);
        const QString folder = env.path(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeInstalledCatalogue(folder + QStringLiteral("/pinball.mdb")));
        {
            // Bring it up to date first, as the owner's own start would.
            TestEnvironment owner(false);
            owner.ctx.dataFolder = folder;
            CatalogueDatabase db;
            QVERIFY(runStartup(owner.ctx, db, *owner.settings, false, nullptr));
        }
        QFile::remove(folder + QStringLiteral("/pinball.mdb-wal"));
        QFile::remove(folder + QStringLiteral("/pinball.mdb-shm"));
        const QFileDevice::Permissions readable =
            QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const QFileDevice::Permissions enterable =
            readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(folder + QStringLiteral("/pinball.mdb"), readable));
        QVERIFY(QFile::setPermissions(folder, enterable));
        QFile::setPermissions(env.root(), enterable | QFileDevice::WriteOwner);

        // Root may write anything: run the program as another user instead.
        QStringList prefix;
        if (::geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                QSKIP("running as root without setpriv");
            prefix = {setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                      QStringLiteral("--clear-groups")};
        }
        auto run = [&](const QStringList& args) {
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/nonexistent"));
            e.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
            const QStringList all =
                prefix + QStringList{QStringLiteral(LUDORA_EXECUTABLE), QStringLiteral("--data-dir"), folder} + args;
            return runProgram(all.first(), all.mid(1), e);
        };
        const LudoraRun list = run({QStringLiteral("list"), QStringLiteral("--json")});
        QVERIFY2(list.exitCode == 0, qPrintable(list.err));
        QVERIFY2(list.out.contains(QLatin1String("Gorgar")), qPrintable(list.out));
        const LudoraRun write = run({QStringLiteral("reset-plays"), QStringLiteral("--yes")});
        QCOMPARE(write.exitCode, 1);
        QVERIFY2(write.err.contains(QLatin1String("is read-only")), qPrintable(write.err));
        QFile::setPermissions(folder, enterable | QFileDevice::WriteOwner);
    }

    // For timing the start as a whole process, the window can end itself once
    // it has painted: it does, and the catalogue is as it was.
    void windowCanEndAfterItsFirstPaint()
    {
        TestEnvironment env(false);
        const QString folder = env.path(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeInstalledCatalogue(folder + QStringLiteral("/pinball.mdb")));
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), env.path(QStringLiteral("config")));
        const QStringList data{QStringLiteral("--data-dir"), folder};
        // A simulator set, so that the start asks for nothing.
        QCOMPARE(runProgram(QStringLiteral(LUDORA_EXECUTABLE),
                            data + QStringList{QStringLiteral("set-simulator"), QStringLiteral("/bin/true")}, e)
                     .exitCode,
                 0);
        e.insert(QStringLiteral("LUDORA_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        const LudoraRun window = runProgram(QStringLiteral(LUDORA_EXECUTABLE), data, e);
        QVERIFY2(window.finished && window.exitCode == 0, qPrintable(window.err));
        const LudoraRun list = runProgram(QStringLiteral(LUDORA_EXECUTABLE),
                                          data + QStringList{QStringLiteral("list"), QStringLiteral("--json")}, e);
        QVERIFY2(list.out.contains(QLatin1String("Gorgar")), qPrintable(list.out));
    }

    void sharedStateIsFilled()
    {
        TestEnvironment env;
        env.settings->write(QStringLiteral("VPEXE"), QStringLiteral("/opt/vpx/VPinballX"));
        env.db->close();
        CatalogueDatabase db;
        QVERIFY(runStartup(env.ctx, db, *env.settings, false, nullptr));
        QCOMPARE(env.ctx.simulatorPath, QStringLiteral("/opt/vpx/VPinballX"));
        QCOMPARE(env.ctx.playColours[1], (Rgb{255, 255, 0}));
        QCOMPARE(env.ctx.playColours[2], (Rgb{255, 0, 0}));
        QCOMPARE(env.ctx.playColours[3], (Rgb{0, 255, 0}));
        QCOMPARE(env.ctx.infoStreamNames[2], QStringLiteral("Screenshot"));
        QCOMPARE(env.ctx.infoStreamNames[9], QStringLiteral("TableDescription"));
    }
};

LUDORA_TEST_MAIN(TestStartup)
#include "test_startup.moc"
