#include "support/testenv.h"
#include "catalogue/cataloguesql.h"
#include "support/testmain.h"
#ifndef Q_MOC_RUN // moc needs only the classes of this file
#include "test_vpsfixture.h"
#endif
#include "catalogue/dberror.h"
#include "vps/vpsapply.h"
#include "vps/vpsdatabase.h"

#include <QTest>

using namespace ludora;
using namespace ludora::test;

namespace {

const QStringList kWatched = {QStringLiteral("DisplayName"), QStringLiteral("FileName"),  QStringLiteral("Version"),
                              QStringLiteral("Author"),      QStringLiteral("Company"),   QStringLiteral("Year"),
                              QStringLiteral("ImageFile"),   QStringLiteral("Notes"),     QStringLiteral("CRC"),
                              QStringLiteral("VPSGameID"),   QStringLiteral("VPSTableID")};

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
        const qint64 empty = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("afm")},
                                              {QStringLiteral("FileName"), QStringLiteral("/t/afm.vpx")},
                                              {QStringLiteral("CRC"), QStringLiteral("1234ABCD")},
                                              {QStringLiteral("Author"), QStringLiteral("  ")},
                                              {QStringLiteral("Notes"), QStringLiteral("mine")}});
        const qint64 filled = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("AFM")},
                                               {QStringLiteral("FileName"), QStringLiteral("/t/afm2.vpx")},
                                               {QStringLiteral("Author"), QStringLiteral("Me")},
                                               {QStringLiteral("Company"), QStringLiteral("Midway")},
                                               {QStringLiteral("Year"), QStringLiteral("1996")},
                                               {QStringLiteral("Version"), QStringLiteral("9")}});
        const qint64 gameOnly = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("st")},
                                                 {QStringLiteral("FileName"), QStringLiteral("/t/st.vpx")},
                                                 {QStringLiteral("Version"), QStringLiteral("")}});
        const qint64 untouched = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("other")},
                                                  {QStringLiteral("FileName"), QStringLiteral("/t/o.vpx")}});
        const QVariantMap before = rowOf(env, untouched);
        const QVariantMap filledBefore = rowOf(env, filled);

        DbError error;
        const int changed = applyVpsChoices(*env.db, *m_vps,
                                            {{empty, QStringLiteral("afm"), QStringLiteral("afm3")},
                                             {filled, QStringLiteral("afm"), QStringLiteral("afm2")},
                                             {gameOnly, QStringLiteral("st13"), QStringLiteral("")}},
                                            false, &error);
        QCOMPARE(changed, 3);
        QVERIFY(!error.isError());

        QVariantMap e = rowOf(env, empty);
        QCOMPARE(e[QStringLiteral("VPSGameID")].toString(), QStringLiteral("afm"));
        QCOMPARE(e[QStringLiteral("VPSTableID")].toString(), QStringLiteral("afm3"));
        QCOMPARE(e[QStringLiteral("Company")].toString(), QStringLiteral("Bally"));
        QCOMPARE(e[QStringLiteral("Year")].toString(), QStringLiteral("1995"));
        QCOMPARE(e[QStringLiteral("Author")].toString(), QStringLiteral("JPSalas, Sixtoe"));
        QCOMPARE(e[QStringLiteral("Version")].toString(), QStringLiteral("1.2"));
        QCOMPARE(e[QStringLiteral("Notes")].toString(), QStringLiteral("mine"));
        QCOMPARE(e[QStringLiteral("CRC")].toString(), QStringLiteral("1234ABCD"));
        QCOMPARE(e[QStringLiteral("DisplayName")].toString(), QStringLiteral("afm"));

        QVariantMap f = rowOf(env, filled);
        QCOMPARE(f[QStringLiteral("VPSGameID")].toString(), QStringLiteral("afm"));
        QCOMPARE(f[QStringLiteral("VPSTableID")].toString(), QStringLiteral("afm2"));
        for (const char* c : {"Author", "Company", "Year", "Version", "DisplayName", "FileName"})
            QCOMPARE(f[QLatin1String(c)], filledBefore[QLatin1String(c)]);

        QVariantMap g = rowOf(env, gameOnly);
        QCOMPARE(g[QStringLiteral("VPSGameID")].toString(), QStringLiteral("st13"));
        QVERIFY(g[QStringLiteral("VPSTableID")].isNull());
        QCOMPARE(g[QStringLiteral("Company")].toString(), QStringLiteral("Stern"));
        QCOMPARE(g[QStringLiteral("Year")].toString(), QStringLiteral("2013"));
        QVERIFY(g[QStringLiteral("Author")].isNull()); // no release: no authors to fill
        QCOMPARE(g[QStringLiteral("Version")].toString(), QString());

        QCOMPARE(rowOf(env, untouched), before);

        // The same again changes nothing, so no row counts.
        QCOMPARE(applyVpsChoices(*env.db, *m_vps,
                                 {{empty, QStringLiteral("afm"), QStringLiteral("afm3")},
                                  {gameOnly, QStringLiteral("st13"), QStringLiteral("")}},
                                 false, &error),
                 0);
    }

    void overwritesWhenAsked()
    {
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("AFM")},
                                           {QStringLiteral("FileName"), QStringLiteral("/t/afm.vpx")},
                                           {QStringLiteral("Author"), QStringLiteral("Me")},
                                           {QStringLiteral("Company"), QStringLiteral("Midway")},
                                           {QStringLiteral("Year"), QStringLiteral("1996")},
                                           {QStringLiteral("Version"), QStringLiteral("9")},
                                           {QStringLiteral("Notes"), QStringLiteral("n")}});
        DbError error;
        QCOMPARE(applyVpsChoices(*env.db, *m_vps, {{id, QStringLiteral("afm"), QStringLiteral("afm2")}}, true, &error),
                 1);
        QCOMPARE(env.column(id, QStringLiteral("Author")).toString(), QStringLiteral("VPin Workshop (VPW), Knorr"));
        QCOMPARE(env.column(id, QStringLiteral("Company")).toString(), QStringLiteral("Bally"));
        QCOMPARE(env.column(id, QStringLiteral("Year")).toString(), QStringLiteral("1995"));
        QCOMPARE(env.column(id, QStringLiteral("Version")).toString(), QStringLiteral("2.0"));
        QCOMPARE(env.column(id, QStringLiteral("Notes")).toString(), QStringLiteral("n"));
        QCOMPARE(env.column(id, QStringLiteral("DisplayName")).toString(), QStringLiteral("AFM"));
    }

    // Ids the database does not hold are not written: an unknown game is
    // skipped, a release of another game is no release of this one.
    void writesOnlyWhatTheDatabaseHolds()
    {
        TestEnvironment env;
        const qint64 a = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("a")},
                                          {QStringLiteral("FileName"), QStringLiteral("/t/a.vpx")}});
        const qint64 b = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("b")},
                                          {QStringLiteral("FileName"), QStringLiteral("/t/b.vpx")}});
        DbError error;
        QCOMPARE(applyVpsChoices(*env.db, *m_vps,
                                 {{a, QStringLiteral("nope"), QStringLiteral("")},
                                  {b, QStringLiteral("st13"), QStringLiteral("afm1")},
                                  {9999, QStringLiteral("afm"), QStringLiteral("afm1")}},
                                 false, &error),
                 1);
        QVERIFY(env.column(a, QStringLiteral("VPSGameID")).isNull());
        QCOMPARE(env.column(b, QStringLiteral("VPSGameID")).toString(), QStringLiteral("st13"));
        QVERIFY(env.column(b, QStringLiteral("VPSTableID")).isNull());
        QVERIFY(env.column(b, QStringLiteral("Author")).isNull());
    }

    // One transaction: a failure on the second row leaves the first as it was.
    void aFailureLeavesNothingHalfWritten()
    {
        TestEnvironment env;
        const qint64 first = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("a")},
                                              {QStringLiteral("FileName"), QStringLiteral("/t/a.vpx")}});
        const qint64 second = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("b")},
                                               {QStringLiteral("FileName"), QStringLiteral("/t/b.vpx")}});
        QVERIFY(CatalogueSql::execute(*env.db,
                                      QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tables WHEN NEW.ID = %1 "
                                                     "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END")
                                          .arg(second)));
        DbError error;
        QCOMPARE(applyVpsChoices(*env.db, *m_vps,
                                 {{first, QStringLiteral("afm"), QStringLiteral("afm1")},
                                  {second, QStringLiteral("taf"), QStringLiteral("taf1")}},
                                 false, &error),
                 -1);
        QVERIFY2(error.description.contains(QStringLiteral("the disk is full")), qPrintable(error.description));
        QVERIFY(!env.db->inTransaction());
        for (const char* c : {"VPSGameID", "VPSTableID", "Company", "Year", "Author", "Version"})
            QVERIFY2(env.column(first, QLatin1String(c)).isNull(), c);
    }
};

LUDORA_TEST_MAIN(TestVpsApply)
#include "test_vpsapply.moc"
