#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "app/startup.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/schema.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QFile>
#include <QSqlRecord>

using namespace ludora;
using namespace ludora::test;

namespace {

QStringList columnsOf(CatalogueDatabase& db)
{
    const auto rows = db.query(QStringLiteral("PRAGMA table_info(Tables)"));
    QStringList names;
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        names << rows->value(r, QStringLiteral("name")).toString();
    return names;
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
            CatalogueDatabase setup(QStringLiteral("setup"));
            QVERIFY(setup.open(file, nullptr, true));
            QVERIFY(createInstalledCatalogue(setup));
            QVERIFY(setup.execute(QStringLiteral("INSERT INTO Tables (DisplayName, FileName, Author) VALUES (?,?,?)"),
                                  {QStringLiteral("Firepower"), QStringLiteral("/t/fp.vpt"), QStringLiteral("Sam")}));
            QVERIFY(setup.execute(QStringLiteral("INSERT INTO Tables (DisplayName) VALUES ('Gorgar')")));
        }
        CatalogueDatabase db(QStringLiteral("upgrade"));
        StartupFailure failure;
        QVERIFY2(runStartup(env.ctx, db, *env.settings, false, &failure), qPrintable(failure.message));
        QCOMPARE(columnsOf(db), tablesColumns());

        const auto rows = db.query(QStringLiteral("SELECT * FROM Tables ORDER BY ID"));
        QVERIFY(rows);
        QCOMPARE(rows->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(rows->value(r, QStringLiteral("DateAdded")).toString(), QStringLiteral("2024-03-15 00:00:00"));
            QCOMPARE(rows->value(r, QStringLiteral("TimesPlayed")).toInt(), 0);
        }
        QCOMPARE(rows->value(0, QStringLiteral("Author")).toString(), QStringLiteral("Sam"));
        QCOMPARE(rows->value(0, QStringLiteral("FileName")).toString(), QStringLiteral("/t/fp.vpt"));

        // A later insert that names no count gets 0; the yes/no columns are false.
        QVERIFY(db.execute(QStringLiteral("INSERT INTO Tables (DisplayName) VALUES ('New')")));
        const auto added = db.query(QStringLiteral("SELECT TimesPlayed, PinMame, Favorite FROM Tables WHERE DisplayName = 'New'"));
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
        CatalogueDatabase db(QStringLiteral("current"));
        StartupFailure failure;
        QVERIFY(runStartup(env.ctx, db, *env.settings, false, &failure));
        QVERIFY(failure.message.isEmpty());
        QCOMPARE(columnsOf(db), tablesColumns());
        const auto rows = db.query(QStringLiteral("SELECT DateAdded FROM Tables"));
        QCOMPARE(rows->value(0, 0).toString(), QStringLiteral("2001-01-01 00:00:00"));
    }

    void firstRunInTheDefaultFolderProvidesACatalogue()
    {
        TestEnvironment env(false);
        env.ctx.dataFolder = env.path(QStringLiteral("data/ludora"));
        CatalogueDatabase db(QStringLiteral("first"));
        StartupFailure failure;
        QVERIFY2(runStartup(env.ctx, db, *env.settings, true, &failure), qPrintable(failure.message));
        QVERIFY(QFile::exists(env.path(QStringLiteral("data/ludora/pinball.mdb"))));
        QCOMPARE(columnsOf(db), tablesColumns());
    }

    void refusesWhatIsNotACatalogue_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expectedPart");
        QTest::newRow("missing folder") << "missing-folder" << "Could not find the data folder";
        QTest::newRow("missing file") << "missing-file" << "Could not find file";
        QTest::newRow("corrupt file") << "corrupt" << "not a database";
        QTest::newRow("access file") << "access" << "Microsoft Access database";
        QTest::newRow("sqlite without Tables") << "empty-sqlite" << "no table named Tables";
        QTest::newRow("zero-byte file") << "zero-bytes" << "is empty";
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
            CatalogueDatabase other(QStringLiteral("other"));
            QVERIFY(other.open(env.path(QStringLiteral("pinball.mdb")), nullptr, true));
            QVERIFY(other.execute(QStringLiteral("CREATE TABLE Something (x)")));
        }

        CatalogueDatabase db(QStringLiteral("refuse"));
        StartupFailure failure;
        QVERIFY(!runStartup(env.ctx, db, *env.settings, false, &failure));
        QVERIFY2(failure.message.contains(expectedPart), qPrintable(failure.message));
        QVERIFY(!db.isOpen());
        if (!original.isEmpty() || setup == QLatin1String("zero-bytes")) {
            QFile f(env.path(QStringLiteral("pinball.mdb")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), original);   // nothing was written to it
        }
    }

    void sharedStateIsFilled()
    {
        TestEnvironment env;
        env.settings->write(QStringLiteral("VPEXE"), QStringLiteral("/opt/vpx/VPinballX"));
        env.db->close();
        CatalogueDatabase db(QStringLiteral("state"));
        QVERIFY(runStartup(env.ctx, db, *env.settings, false, nullptr));
        QCOMPARE(env.ctx.simulatorPath, QStringLiteral("/opt/vpx/VPinballX"));
        QCOMPARE(env.ctx.playColours[1], QColor(255, 255, 0));
        QCOMPARE(env.ctx.playColours[2], QColor(255, 0, 0));
        QCOMPARE(env.ctx.playColours[3], QColor(0, 255, 0));
        QCOMPARE(env.ctx.infoStreamNames[2], QStringLiteral("Screenshot"));
        QCOMPARE(env.ctx.infoStreamNames[9], QStringLiteral("TableDescription"));
    }
};

LUDORA_TEST_MAIN(TestStartup)
#include "test_startup.moc"
