// What collectors' real file names taught the matcher (see the labelled set in
// tests/vps/data/realnames.tsv and bench/vps/vps_eval), one case per lesson,
// and the one rule for repeated game ids shared by matching and applying.

#include "support/testenv.h"
#include "support/testmain.h"
#ifndef Q_MOC_RUN // moc needs only the classes of this file
#include "test_vpsevidencefixture.h"
#endif
#include "catalogue/statements.h"
#include "vps/vpsapply.h"
#include "vps/vpsdatabase.h"
#include "vps/vpsmatcher.h"

#include "../../bench/vps/vpsrealnames.h"

#include <QTest>

using namespace ludora;
using namespace ludora::test;

Q_DECLARE_METATYPE(ludora::VpsVerdict)

class TestVpsMatcherEvidence : public QObject {
    Q_OBJECT
private:
    std::optional<VpsDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = VpsDatabase::fromJson(evidenceFixtureJson());
        QVERIFY(m_db);
    }

    void readsWhatCollectorsWrite_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<VpsVerdict>("verdict");
        QTest::addColumn<QString>("gameId");
        QTest::addColumn<QString>("tableFileId");
        QTest::newRow("VPW for VPin Workshop outweighs another's release of the same version")
            << "Lethal Weapon 3 (Data East 1992) VPW 2.0.vpx" << VpsVerdict::Sure << "lw3"
            << "lw3vpw";
        QTest::newRow("Bigus for Bigus1")
            << "Lethal Weapon 3 (Data East 1992)_Bigus(MOD)2.0.vpx" << VpsVerdict::Sure << "lw3"
            << "lw3bigus";
        QTest::newRow("an author who made none of the releases: game only")
            << "Defender (Williams 1982) VPW v1.0.vpx" << VpsVerdict::Likely << "def"
            << "";
        QTest::newRow("HF for HauntFreaks") << "Nip-It (Bally 1973) HF mod 1.1.vpx" << VpsVerdict::Sure << "nip"
                                            << "niphf";
        QTest::newRow("iDig for iDigStuff") << "Led Zeppelin iDig 2.5.vpx" << VpsVerdict::Sure << "lz"
                                            << "lzidig";
        QTest::newRow("a version glued to the name") << "ABBAv2.0.vpx" << VpsVerdict::Sure << "abba"
                                                     << "abba2";
        QTest::newRow("words glued together") << "jurassicparklimitededition.vpx" << VpsVerdict::Likely << "jple"
                                              << "jplea";
        QTest::newRow("LE for Limited Edition") << "Jurassic Park LE (Stern 2019).vpx" << VpsVerdict::Sure << "jple"
                                                << "jplea";
        QTest::newRow("the database's name has words after a comma")
            << "Avatar (Stern 2010).vpx" << VpsVerdict::Sure << "avatar"
            << "ava1";
        QTest::newRow("the database's name ends in Pinball")
            << "Big Lebowski (Original 2020).vpx" << VpsVerdict::Sure << "lebowski"
            << "leb1";
        QTest::newRow("one game well ahead is no ambiguity, even a year off")
            << "Power Play (Bally 1977).vpx" << VpsVerdict::Sure << "pp"
            << "pp1";
        QTest::newRow("the only candidate, with a word of its own")
            << "Cybernaut darkmod.vpx" << VpsVerdict::Likely << "cyb"
            << "cyb1";
        QTest::newRow("EM tells namesakes apart")
            << "Joker Poker EM (Gottlieb 1978).vpx" << VpsVerdict::Likely << "jkem"
            << "jkem1";
        QTest::newRow("the version of one namesake's release")
            << "Joker Poker (Gottlieb 1978) 1.1.vpx" << VpsVerdict::Likely << "jkss"
            << "jkss1";
        QTest::newRow("releases with the same version and nothing to choose by")
            << "Same Versions (Bally 1980) 1.0.vpx" << VpsVerdict::Sure << "tie"
            << "";
    }

    void readsWhatCollectorsWrite()
    {
        QFETCH(QString, fileName);
        QFETCH(VpsVerdict, verdict);
        QFETCH(QString, gameId);
        QFETCH(QString, tableFileId);
        const VpsMatcher matcher(*m_db);
        VpsEvidence e;
        e.fileName = QStringLiteral("/tables/") + fileName;
        const VpsMatch m = matcher.match(e);
        QCOMPARE(m.gameId, gameId);
        QCOMPARE(vpsVerdictText(m.verdict), vpsVerdictText(verdict));
        QCOMPARE(m.tableFileId, tableFileId);
    }

    // Two games "D1": the reader keeps the first, so the matcher scores and the
    // apply writes the same game.
    void aRepeatedGameIdIsSkippedByMatchingAndApplyingAlike()
    {
        QCOMPARE(m_db->game(QStringLiteral("D1"))->name, QStringLiteral("Attack from Mars"));
        qsizetype d1 = 0;
        for (const VpsGame& g : m_db->games())
            d1 += g.id == QLatin1String("D1") ? 1 : 0;
        QCOMPARE(d1, 1);
        QVERIFY(!m_db->tableFile(QStringLiteral("zac1")));

        const VpsMatcher matcher(*m_db);
        VpsEvidence zac;
        zac.fileName = QStringLiteral("/t/Mystery Zac (Zaccaria 1979).vpx");
        QCOMPARE(matcher.match(zac).gameId, QString()); // the skipped game is nobody's match

        TestEnvironment env;
        const qint64 row = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Attack from Mars")},
                                            {QStringLiteral("FileName"), QStringLiteral("/t/afm.vpx")}});
        VpsEvidence afm;
        afm.id = row;
        afm.fileName = QStringLiteral("/t/Attack from Mars (Bally 1995).vpx");
        const VpsMatch m = matcher.match(afm);
        QCOMPARE(m.verdict, VpsVerdict::Sure);
        QCOMPARE(applyVpsChoices(*env.db, *m_db, {{row, m.gameId, m.tableFileId}}, false), 1);
        const auto fields = statements::vpsFieldsById(*env.db, row);
        QVERIFY(fields && fields->size() == 1);
        QCOMPARE(fields->first().text(TableColumn::Company), QStringLiteral("Bally"));
        QCOMPARE(fields->first().text(TableColumn::Year), QStringLiteral("1995"));
    }

    // The labelled real names: no wrong "sure", none for a game the database lacks.
    void noWrongSureOnTheRealNames()
    {
        QString error;
        const QList<bench::RealName> names =
            bench::readRealNames(QStringLiteral(LUDORA_TEST_SOURCE_DIR "/vps/data/realnames.tsv"), &error);
        QVERIFY2(names.size() >= 300, qPrintable(error));
        const auto db = VpsDatabase::load(QStringLiteral(LUDORA_TEST_SOURCE_DIR "/../../shared/vps/vpsdb.json"));
        if (!db)
            QSKIP("the shared VPS database is not beside the worktree");
        const VpsMatcher matcher(*db);
        QStringList wrong;
        for (const bench::RealName& n : names) {
            VpsEvidence e;
            e.fileName = n.fileName;
            const VpsMatch m = matcher.match(e);
            if (bench::judge(n, m).wrongSure)
                wrong << n.fileName + QStringLiteral(" -> ") + m.gameId;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }
};

LUDORA_TEST_MAIN(TestVpsMatcherEvidence)
#include "test_vpsmatcher_evidence.moc"
