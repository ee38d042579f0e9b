#include "support/testenv.h"
#include "support/testmain.h"
#ifndef Q_MOC_RUN   // moc needs only the classes of this file
#include "test_vpsfixture.h"
#endif
#include "catalogue/dberror.h"
#include "vps/vpsapply.h"
#include "vps/vpsdatabase.h"

#include <QTest>

using namespace ludora;
using namespace ludora::test;

namespace {

const QStringList kWatched = {"DisplayName", "FileName", "Version", "Author", "Company", "Year", "ImageFile",
                              "Notes", "CRC", "VPSGameID", "VPSTableID"};

QVariantMap rowOf(const TestEnvironment& env, qint64 id)
{
    QVariantMap m;
    for (const QString& c : kWatched)
        m.insert(c, env.column(id, c));
    return m;
}

} // namespace

class TestVpsApply : public QObject {
    Q_OBJECT
private:
    std::optional<VpsDatabase> m_vps;

private Q_SLOTS:
    void initTestCase()
    {
        m_vps = VpsDatabase::fromJson(vpsFixtureJson());
        QVERIFY(m_vps);
    }

    // Company, Year, Author and Version are filled only where they are empty
    // (null or blanks); the ids always; nothing else moves.
    void fillsOnlyEmptyFields()
    {
        TestEnvironment env;
        const qint64 empty = env.insertTable({{"DisplayName", "afm"}, {"FileName", "/t/afm.vpx"}, {"CRC", "1234ABCD"},
                                              {"Author", "  "}, {"Notes", "mine"}});
        const qint64 filled = env.insertTable({{"DisplayName", "AFM"}, {"FileName", "/t/afm2.vpx"}, {"Author", "Me"},
                                               {"Company", "Midway"}, {"Year", "1996"}, {"Version", "9"}});
        const qint64 gameOnly = env.insertTable({{"DisplayName", "st"}, {"FileName", "/t/st.vpx"}, {"Version", ""}});
        const qint64 untouched = env.insertTable({{"DisplayName", "other"}, {"FileName", "/t/o.vpx"}});
        const QVariantMap before = rowOf(env, untouched);
        const QVariantMap filledBefore = rowOf(env, filled);

        DbError error;
        const int changed = applyVpsChoices(*env.db, *m_vps,
                                            {{empty, "afm", "afm3"}, {filled, "afm", "afm2"}, {gameOnly, "st13", ""}},
                                            false, &error);
        QCOMPARE(changed, 3);
        QVERIFY(!error.isError());

        QVariantMap e = rowOf(env, empty);
        QCOMPARE(e["VPSGameID"].toString(), QStringLiteral("afm"));
        QCOMPARE(e["VPSTableID"].toString(), QStringLiteral("afm3"));
        QCOMPARE(e["Company"].toString(), QStringLiteral("Bally"));
        QCOMPARE(e["Year"].toString(), QStringLiteral("1995"));
        QCOMPARE(e["Author"].toString(), QStringLiteral("JPSalas, Sixtoe"));
        QCOMPARE(e["Version"].toString(), QStringLiteral("1.2"));
        QCOMPARE(e["Notes"].toString(), QStringLiteral("mine"));
        QCOMPARE(e["CRC"].toString(), QStringLiteral("1234ABCD"));
        QCOMPARE(e["DisplayName"].toString(), QStringLiteral("afm"));

        QVariantMap f = rowOf(env, filled);
        QCOMPARE(f["VPSGameID"].toString(), QStringLiteral("afm"));
        QCOMPARE(f["VPSTableID"].toString(), QStringLiteral("afm2"));
        for (const char* c : {"Author", "Company", "Year", "Version", "DisplayName", "FileName"})
            QCOMPARE(f[QLatin1String(c)], filledBefore[QLatin1String(c)]);

        QVariantMap g = rowOf(env, gameOnly);
        QCOMPARE(g["VPSGameID"].toString(), QStringLiteral("st13"));
        QVERIFY(g["VPSTableID"].isNull());
        QCOMPARE(g["Company"].toString(), QStringLiteral("Stern"));
        QCOMPARE(g["Year"].toString(), QStringLiteral("2013"));
        QVERIFY(g["Author"].isNull());         // no release: no authors to fill
        QCOMPARE(g["Version"].toString(), QString());

        QCOMPARE(rowOf(env, untouched), before);

        // The same again changes nothing, so no row counts.
        QCOMPARE(applyVpsChoices(*env.db, *m_vps, {{empty, "afm", "afm3"}, {gameOnly, "st13", ""}}, false, &error), 0);
    }

    void overwritesWhenAsked()
    {
        TestEnvironment env;
        const qint64 id = env.insertTable({{"DisplayName", "AFM"}, {"FileName", "/t/afm.vpx"}, {"Author", "Me"},
                                           {"Company", "Midway"}, {"Year", "1996"}, {"Version", "9"}, {"Notes", "n"}});
        DbError error;
        QCOMPARE(applyVpsChoices(*env.db, *m_vps, {{id, "afm", "afm2"}}, true, &error), 1);
        QCOMPARE(env.column(id, "Author").toString(), QStringLiteral("VPin Workshop (VPW), Knorr"));
        QCOMPARE(env.column(id, "Company").toString(), QStringLiteral("Bally"));
        QCOMPARE(env.column(id, "Year").toString(), QStringLiteral("1995"));
        QCOMPARE(env.column(id, "Version").toString(), QStringLiteral("2.0"));
        QCOMPARE(env.column(id, "Notes").toString(), QStringLiteral("n"));
        QCOMPARE(env.column(id, "DisplayName").toString(), QStringLiteral("AFM"));
    }

    // Ids the database does not hold are not written: an unknown game is
    // skipped, a release of another game is no release of this one.
    void writesOnlyWhatTheDatabaseHolds()
    {
        TestEnvironment env;
        const qint64 a = env.insertTable({{"DisplayName", "a"}, {"FileName", "/t/a.vpx"}});
        const qint64 b = env.insertTable({{"DisplayName", "b"}, {"FileName", "/t/b.vpx"}});
        DbError error;
        QCOMPARE(applyVpsChoices(*env.db, *m_vps, {{a, "nope", ""}, {b, "st13", "afm1"}, {9999, "afm", "afm1"}}, false,
                                 &error),
                 1);
        QVERIFY(env.column(a, "VPSGameID").isNull());
        QCOMPARE(env.column(b, "VPSGameID").toString(), QStringLiteral("st13"));
        QVERIFY(env.column(b, "VPSTableID").isNull());
        QVERIFY(env.column(b, "Author").isNull());
    }

    // One transaction: a failure on the second row leaves the first as it was.
    void aFailureLeavesNothingHalfWritten()
    {
        TestEnvironment env;
        const qint64 first = env.insertTable({{"DisplayName", "a"}, {"FileName", "/t/a.vpx"}});
        const qint64 second = env.insertTable({{"DisplayName", "b"}, {"FileName", "/t/b.vpx"}});
        QVERIFY(env.db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tables WHEN NEW.ID = %1 "
                                               "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END")
                                    .arg(second)));
        DbError error;
        QCOMPARE(applyVpsChoices(*env.db, *m_vps, {{first, "afm", "afm1"}, {second, "taf", "taf1"}}, false, &error), -1);
        QVERIFY2(error.description.contains(QStringLiteral("the disk is full")), qPrintable(error.description));
        QVERIFY(!env.db->inTransaction());
        for (const char* c : {"VPSGameID", "VPSTableID", "Company", "Year", "Author", "Version"})
            QVERIFY2(env.column(first, QLatin1String(c)).isNull(), c);
    }
};

LUDORA_TEST_MAIN(TestVpsApply)
#include "test_vpsapply.moc"
