#include "support/testenv.h"
#include "support/testmain.h"
#ifndef Q_MOC_RUN // moc needs only the classes of this file
#include "test_vpsfixture.h"
#endif
#include "vps/vpsdatabase.h"

#include <QTest>

using namespace ludora;
using namespace ludora::test;

class TestVpsDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Odd values are read as empty, never as a failure of the whole file.
    void readsOddFieldsTolerantly()
    {
        const QByteArray json = vpsOddJson();
        QString error;
        const auto db = VpsDatabase::fromJson(json, &error);
        QVERIFY2(db, qPrintable(error));
        QCOMPARE(db->games().size(), 2); // entries without an id or a name are left out

        const VpsGame* g = db->game(QStringLiteral("g1"));
        QVERIFY(g);
        QCOMPARE(g->name, QStringLiteral("Odd Game"));
        QCOMPARE(g->manufacturer, QStringLiteral("42"));
        QCOMPARE(g->year, 0);
        QCOMPARE(g->players, 0);
        QCOMPARE(g->theme, QStringList{QStringLiteral("Space")});
        QCOMPARE(g->designers, QStringList{QStringLiteral("Steve Ritchie")});
        QVERIFY(g->ipdbUrl.isEmpty());
        QCOMPARE(g->updatedAt, Q_INT64_C(1700000000000));
        QCOMPARE(g->title(), QStringLiteral("Odd Game (42)"));

        QCOMPARE(g->tableFiles.size(), 2);
        const VpsTableFile& t = g->tableFiles.first();
        QCOMPARE(t.authors, QStringList{QStringLiteral("Solo Author")});
        QCOMPARE(t.version, QStringLiteral("2"));
        QCOMPARE(t.tableFormat, QStringLiteral("VPX"));
        QCOMPARE(t.urls.size(), 1);
        QCOMPARE(t.urls.first().url, QStringLiteral("https://example.org/t1"));
        QCOMPARE(t.urls.first().broken, false);
        QVERIFY(t.imgUrl.isEmpty());
        QCOMPARE(t.createdAt, Q_INT64_C(0));
        QCOMPARE(t.updatedAt, Q_INT64_C(1700000000000));
        QCOMPARE(t.firstUrl(), QStringLiteral("https://example.org/t1"));
        QVERIFY(g->tableFiles[1].authors.isEmpty());
        QCOMPARE(g->b2sFiles.size(), 1);
        QCOMPARE(g->b2sFiles.first().urls.first().url, QStringLiteral("http://example.org/b1"));
        QCOMPARE(g->romFiles.first().version, QStringLiteral("afm_113b"));
        QVERIFY(g->wheelArtFiles.isEmpty());

        const VpsGame* g2 = db->game(QStringLiteral("g2"));
        QVERIFY(g2);
        QCOMPARE(g2->year, 1991);
        QCOMPARE(g2->title(), QStringLiteral("Year As Text (1991)"));
        QVERIFY(g2->tableFiles.isEmpty());
    }

    // What strangers can write longer than any real entry is cut: a name, an
    // author, the list of a release's authors (real ones: 162 characters, 34 names).
    void cutsTextsAndListsLongerThanAnyRealOne()
    {
        QByteArray authors;
        for (int i = 0; i < 2000; ++i)
            authors += "\"Au" + QByteArray::number(i) + "\",";
        authors += '"' + QByteArray(5000, 'a') + '"';
        const QByteArray json = "[{\"id\":\"g\",\"name\":\"" + QByteArray(100000, 'x')
            + "\",\"tableFiles\":[{\"id\":\"t\",\"authors\":[" + authors + "]}]},"
            + "{\"id\":\"r\",\"name\":\"Real Game\",\"tableFiles\":[{\"id\":\"u\",\"authors\":[\"One\",\"Two\"]}]}]";
        QString error;
        const auto db = VpsDatabase::fromJson(json, &error);
        QVERIFY2(db, qPrintable(error));
        const VpsGame* hostile = db->game(QStringLiteral("g"));
        QVERIFY(hostile);
        QCOMPARE(hostile->name, QString(2000, QLatin1Char('x')));
        QCOMPARE(hostile->tableFiles.first().authors.size(), 500);
        QCOMPARE(hostile->tableFiles.first().authors.first(), QStringLiteral("Au0"));
        const VpsGame* real = db->game(QStringLiteral("r"));
        QVERIFY(real);
        QCOMPARE(real->name, QStringLiteral("Real Game"));
        QCOMPARE(real->tableFiles.first().authors, (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    }

    void refusesWhatIsNoDatabase_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("at byte");
        QTest::newRow("cut off") << vpsFixtureJson().left(700) << QStringLiteral("at byte");
        QTest::newRow("an object") << QByteArray("{\"id\": \"x\", \"name\": \"Y\"}")
                                   << QStringLiteral("no list of games");
        QTest::newRow("an empty list") << QByteArray("[]") << QStringLiteral("no games");
        QTest::newRow("no usable game") << QByteArray("[{\"name\": \"no id\"}, 3, \"x\"]")
                                        << QStringLiteral("no games");
        QTest::newRow("an HTML page") << QByteArray("<html><body>404</body></html>") << QStringLiteral("at byte");
    }

    void refusesWhatIsNoDatabase()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, messagePart);
        QString error;
        QVERIFY(!VpsDatabase::validate(bytes, &error));
        QVERIFY2(error.contains(messagePart), qPrintable(error));

        TestEnvironment env(false);
        const QString path = env.writeFile(QStringLiteral("vpsdb.json"), bytes);
        QVERIFY(!VpsDatabase::load(path, &error));
        QVERIFY2(error.startsWith(path + QStringLiteral(" is not a VPS database: ")), qPrintable(error));
    }

    void reportsAFileThatCannotBeRead()
    {
        QString error;
        QVERIFY(!VpsDatabase::load(QStringLiteral("/nonexistent/vpsdb.json"), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Cannot read the VPS database /nonexistent/vpsdb.json")),
                 qPrintable(error));
    }

    void findsGamesAndReleasesById()
    {
        QVERIFY(VpsDatabase::validate(vpsFixtureJson()));
        TestEnvironment env(false);
        const auto db = VpsDatabase::load(env.writeFile(QStringLiteral("vpsdb.json"), vpsFixtureJson()));
        QVERIFY(db);
        QCOMPARE(db->games().size(), 10);
        QCOMPARE(db->tableFileCount(), 16);
        const VpsGame* owner = nullptr;
        const VpsTableFile* t = db->tableFile(QStringLiteral("afm3"), &owner);
        QVERIFY(t && owner);
        QCOMPARE(owner->id, QStringLiteral("afm"));
        QCOMPARE(t->authorsText(), QStringLiteral("JPSalas, Sixtoe"));
        QCOMPARE(t->firstUrl(), QStringLiteral("https://example.org/afm3")); // the broken one is passed over
        QCOMPARE(db->tableFile(QStringLiteral("afm1"))->firstUrl(), QStringLiteral("https://example.org/afm1"));
        QVERIFY(!db->tableFile(QStringLiteral("nope")));
        QVERIFY(!db->game(QStringLiteral("afm1"))); // a release id is no game id
        QCOMPARE(db->game(QStringLiteral("st79"))->title(), QStringLiteral("Star Trek (Bally 1979)"));
        QCOMPARE(vpsGamePageUrl(QStringLiteral("afm"), QStringLiteral("afm3")),
                 QStringLiteral("https://virtualpinballspreadsheet.github.io/?game=afm&fileType=table#afm3"));
        QCOMPARE(vpsGamePageUrl(QStringLiteral("a&b c")),
                 QStringLiteral("https://virtualpinballspreadsheet.github.io/?game=a%26b%20c&fileType=table"));
    }
};

LUDORA_TEST_MAIN(TestVpsDatabase)
#include "test_vpsdatabase.moc"
