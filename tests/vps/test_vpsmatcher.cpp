#include "support/testmain.h"
#ifndef Q_MOC_RUN // moc needs only the classes of this file
#include "test_vpsfixture.h"
#endif
#include "vps/vpsdatabase.h"
#include "vps/vpsmatcher.h"
#include "vps/vpsnames.h"

#ifndef Q_MOC_RUN
#include "../../bench/vps/vpsevalset.h"
#endif

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace ludora;
using namespace ludora::test;

Q_DECLARE_METATYPE(ludora::VpsVerdict)

class TestVpsMatcher : public QObject {
    Q_OBJECT
private:
    std::optional<VpsDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = VpsDatabase::fromJson(vpsFixtureJson());
        QVERIFY(m_db);
    }

    void readsNamesTheWayCollectorsWriteThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("region");
        QTest::addColumn<QStringList>("tail");
        QTest::addColumn<QStringList>("bracket");
        QTest::addColumn<QList<int>>("years");
        QTest::addColumn<QStringList>("versions");
        QTest::newRow("canonical") << QStringLiteral("Attack from Mars (Bally 1995) JPSalas v1.2")
                                   << QStringList{QStringLiteral("attack"), QStringLiteral("from"),
                                                  QStringLiteral("mars")}
                                   << QStringList{QStringLiteral("jp"), QStringLiteral("salas")}
                                   << QStringList{QStringLiteral("bally"), QStringLiteral("1995")} << QList<int>{1995}
                                   << QStringList{QStringLiteral("1.2")};
        QTest::newRow("underscores and camel case")
            << QStringLiteral("BALLY_BlackRose_1992_v1.0.3")
            << QStringList{QStringLiteral("bally"), QStringLiteral("black"), QStringLiteral("rose")} << QStringList{}
            << QStringList{} << QList<int>{1992} << QStringList{QStringLiteral("1.0.3")};
        QTest::newRow("dots") << QStringLiteral("Black.Knight.2000.Williams.1989.1.1")
                              << QStringList{QStringLiteral("black"), QStringLiteral("knight")}
                              << QStringList{QStringLiteral("williams")} << QStringList{} << QList<int>{2000, 1989}
                              << QStringList{QStringLiteral("1.1")};
        QTest::newRow("a name that opens with a year")
            << QStringLiteral("2001 (Gottlieb 1971)") << QStringList{QStringLiteral("2001")} << QStringList{}
            << QStringList{QStringLiteral("gottlieb"), QStringLiteral("1971")} << QList<int>{1971} << QStringList{};
        QTest::newRow("moved The, apostrophe")
            << QStringLiteral("Addams Family, The - JP's mod")
            << QStringList{QStringLiteral("addams"), QStringLiteral("family"), QStringLiteral("the"),
                           QStringLiteral("jps"), QStringLiteral("mod")}
            << QStringList{} << QStringList{} << QList<int>{} << QStringList{};
    }

    void readsNamesTheWayCollectorsWriteThem()
    {
        QFETCH(QString, text);
        const VpsParsedName n = vpsParseName(text);
        QTEST(n.region, "region");
        QTEST(n.tail, "tail");
        QTEST(n.bracket, "bracket");
        QTEST(n.years, "years");
        QTEST(n.versions, "versions");
    }

    void keepsTheYearOfANameSuchAsBlackKnight2000()
    {
        const VpsParsedName n = vpsParseName(QStringLiteral("Black Knight 2000 JPSalas"));
        QCOMPARE(n.region, (QStringList{QStringLiteral("black"), QStringLiteral("knight")}));
        QCOMPARE(n.regionYears,
                 (QStringList{QStringLiteral("black"), QStringLiteral("knight"), QStringLiteral("2000")}));
    }

    void givesVerdicts_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("displayName"); // empty: the scan's, the file's base name
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("version");
        QTest::addColumn<VpsVerdict>("verdict");
        QTest::addColumn<QString>("gameId");
        QTest::addColumn<QString>("tableFileId");

        QTest::newRow("machine and release named") << "Star Trek (Bally 1979) Rothbauerw 2.1.1.vpx"
                                                   << ""
                                                   << ""
                                                   << "" << VpsVerdict::Sure << "st79"
                                                   << "st79a";
        QTest::newRow("one name, told by manufacturer and year") << "Star Trek (Stern 2013).vpx"
                                                                 << ""
                                                                 << ""
                                                                 << "" << VpsVerdict::Sure << "st13"
                                                                 << "";
        QTest::newRow("one name, told by the year alone") << "Star_Trek_(1971).vpx"
                                                          << ""
                                                          << ""
                                                          << "" << VpsVerdict::Sure << "st71"
                                                          << "st71a";
        QTest::newRow("one name, told by the author") << "star trek - borgdog.vpx"
                                                      << ""
                                                      << ""
                                                      << "" << VpsVerdict::Sure << "st71"
                                                      << "st71a";
        QTest::newRow("told by an author written as two words") << "Star Trek - Bigus1.vpx"
                                                                << ""
                                                                << ""
                                                                << "" << VpsVerdict::Sure << "st13"
                                                                << "st13b";
        // Both authors and the version of one release: enough to be sure.
        QTest::newRow("one name, told by the TableInfo authors") << "startrek.vpx"
                                                                 << "Star Trek"
                                                                 << "Bigus1, Arngrim"
                                                                 << "2.1" << VpsVerdict::Sure << "st13"
                                                                 << "st13b";
        QTest::newRow("one name, nothing to tell them apart") << "Star Trek.vpx"
                                                              << ""
                                                              << ""
                                                              << "" << VpsVerdict::Ambiguous << ""
                                                              << "";
        QTest::newRow("a longer name that holds the shorter") << "Star Trek The Next Generation (Williams 1993) VPW.vpx"
                                                              << ""
                                                              << ""
                                                              << "" << VpsVerdict::Sure << "tng"
                                                              << "tnga";
        QTest::newRow("moved The") << "Addams Family, The (Bally 1992).vpx"
                                   << ""
                                   << ""
                                   << "" << VpsVerdict::Sure << "taf"
                                   << "taf1";
        QTest::newRow("a VPX file is no Zen table") << "El Dorado.vpx"
                                                    << ""
                                                    << ""
                                                    << "" << VpsVerdict::Likely << "eldg"
                                                    << "eldg1";
        QTest::newRow("a year that is part of the name") << "Black Knight 2000 (Williams 1989).vpx"
                                                         << ""
                                                         << ""
                                                         << "" << VpsVerdict::Sure << "bk2k"
                                                         << "bk2k1";
        QTest::newRow("the shorter name") << "Black Knight (Williams 1980).vpx"
                                          << ""
                                          << ""
                                          << "" << VpsVerdict::Sure << "bk"
                                          << "bk1";
        QTest::newRow("dots, author and version") << "attack.from.mars.jpsalas.v1.2.vpx"
                                                  << ""
                                                  << ""
                                                  << "" << VpsVerdict::Sure << "afm"
                                                  << "afm3";
        QTest::newRow("release by the TableInfo") << "AFM.vpx"
                                                  << "Attack from Mars"
                                                  << "VPin Workshop, Knorr"
                                                  << "2.0" << VpsVerdict::Sure << "afm"
                                                  << "afm2";
        QTest::newRow("several releases, none named") << "Attack From Mars.vpx"
                                                      << ""
                                                      << ""
                                                      << "" << VpsVerdict::Likely << "afm"
                                                      << "";
        QTest::newRow("a game the database lacks") << "Medieval Madness (Williams 1997).vpx"
                                                   << ""
                                                   << ""
                                                   << "" << VpsVerdict::None << ""
                                                   << "";
        QTest::newRow("nothing to go by") << ""
                                          << ""
                                          << ""
                                          << "" << VpsVerdict::None << ""
                                          << "";
    }

    void givesVerdicts()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, displayName);
        QFETCH(QString, author);
        QFETCH(QString, version);
        QFETCH(VpsVerdict, verdict);
        QFETCH(QString, gameId);
        QFETCH(QString, tableFileId);
        VpsEvidence e;
        e.id = 7;
        e.fileName = fileName.isEmpty() ? QString() : QStringLiteral("/tables/") + fileName;
        e.displayName = displayName.isEmpty() ? vpsFileBaseName(fileName) : displayName;
        e.author = author;
        e.version = version;
        const VpsMatcher matcher(*m_db);
        const VpsMatch m = matcher.match(e);
        QCOMPARE(m.id, qint64(7));
        QCOMPARE(vpsVerdictText(m.verdict), vpsVerdictText(verdict));
        QVERIFY(m.candidates.size() <= VpsMatcher::maxCandidates);
        for (int i = 1; i < m.candidates.size(); ++i)
            QVERIFY(m.candidates[i - 1].score >= m.candidates[i].score);
        if (verdict == VpsVerdict::Ambiguous) {
            QVERIFY(m.candidates.size() >= 3); // the three machines named Star Trek, for the user to choose
            QStringList ids;
            for (const VpsCandidate& c : m.candidates)
                ids << c.gameId;
            QVERIFY(ids.contains(QStringLiteral("st79")) && ids.contains(QStringLiteral("st13"))
                    && ids.contains(QStringLiteral("st71")));
            return;
        }
        QCOMPARE(m.gameId, gameId);
        QCOMPARE(m.tableFileId, tableFileId);
        if (verdict != VpsVerdict::None) {
            QCOMPARE(m.candidates.first().gameId, gameId);
            QVERIFY(m.score > 0 && m.score <= 1);
        }
    }

    void matchesAllRowsInOrderAndStopsWhenAsked()
    {
        QList<VpsEvidence> rows;
        for (int i = 0; i < 120; ++i) {
            VpsEvidence e;
            e.id = 1000 - i; // any order: the given one is kept
            e.fileName =
                i % 2 ? QStringLiteral("/t/Black Knight (Williams 1980).vpx") : QStringLiteral("/t/Nothing.vpx");
            rows << e;
        }
        const VpsMatcher matcher(*m_db);
        int calls = 0;
        const QList<VpsMatch> all = matcher.matchAll(rows, [&](int done, int total) {
            ++calls;
            return done <= total;
        });
        QCOMPARE(all.size(), rows.size());
        QVERIFY(calls >= 2);
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(all[i].id, rows[i].id);
            QCOMPARE(all[i].gameId, i % 2 ? QStringLiteral("bk") : QString());
        }
        // Cancelled at the first report after 50 rows: the rows matched by then
        // (on several threads: at least those 50) in their order, and no report after.
        bool stopped = false;
        int reportsAfterStop = 0;
        const QList<VpsMatch> part = matcher.matchAll(rows, [&](int done, int) {
            reportsAfterStop += stopped ? 1 : 0;
            stopped = stopped || done >= 50;
            return !stopped;
        });
        QVERIFY(part.size() >= 50);
        for (int i = 0; i < part.size(); ++i)
            QCOMPARE(part[i].id, rows[i].id);
        QCOMPARE(reportsAfterStop, 0);
        // Cancelled before the first row: nothing.
        QVERIFY(matcher.matchAll(rows, [](int, int) { return false; }).isEmpty());
    }

    // The evaluation's kinds of names on the fixture, with "Black Knight" held
    // out of the database: no wrong "sure" (above all not "Black Knight 2000"
    // for a Black Knight), and every row whose evidence tells its game gets that
    // game, surely or likely.
    void namesMadeFromTheGamesOwnFields()
    {
        QJsonArray kept;
        for (const QJsonValue& v : QJsonDocument::fromJson(vpsFixtureJson()).array())
            if (v.toObject().value(QStringLiteral("id")).toString() != QLatin1String("bk"))
                kept.append(v);
        const auto db = VpsDatabase::fromJson(QJsonDocument(kept).toJson());
        QVERIFY(db);
        const QList<bench::EvalRow> rows = bench::makeEvalRows(*db, {*m_db->game(QStringLiteral("bk"))}, 12, 3);
        QVERIFY(rows.size() > 100);
        const VpsMatcher matcher(*db);
        int absent = 0;
        for (const bench::EvalRow& r : rows) {
            const VpsMatch m = matcher.match(r.evidence);
            const QString what = r.kind + QStringLiteral(": ") + r.evidence.fileName + QStringLiteral(" -> ")
                + vpsVerdictText(m.verdict) + QLatin1Char(' ') + m.gameId;
            if (m.verdict == VpsVerdict::Sure)
                QVERIFY2(m.gameId == r.gameId, qPrintable(what));
            if (r.gameId.isEmpty())
                ++absent;
            else if (r.resolvable)
                QVERIFY2((m.verdict == VpsVerdict::Sure || m.verdict == VpsVerdict::Likely) && m.gameId == r.gameId,
                         qPrintable(what));
        }
        QVERIFY(absent > 0);
    }
};

LUDORA_TEST_MAIN(TestVpsMatcher)
#include "test_vpsmatcher.moc"
