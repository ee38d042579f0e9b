#include "support/testenv.h"
#include "support/testmain.h"
#ifndef Q_MOC_RUN // moc needs only the classes of this file
#include "test_vpsupdatesfixture.h"
#endif
#include "vps/vpsdatabase.h"
#include "vps/vpsupdates.h"

#include <QTest>

using namespace ludora;
using namespace ludora::test;

namespace { } // namespace

class TestVpsUpdates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void comparesVersionsByTheirNumbers_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // -1, 0, 1; 2: cannot be ordered
        QTest::newRow("1.15 after 1.2") << "1.15"
                                        << "1.2" << 1;
        QTest::newRow("trailing zeros") << "2.0.0"
                                        << "v2" << 0;
        QTest::newRow("a letter after the number") << "1.0a"
                                                   << "1.0" << 1;
        QTest::newRow("lower") << "1.0.9"
                               << "1.1" << -1;
        QTest::newRow("a range of two versions") << "1.0-2.6"
                                                 << "1.0" << 2;
        QTest::newRow("words") << "Real Final"
                               << "1.0" << 2;
        QTest::newRow("a date") << "20161122"
                                << "1.0" << 2;
    }

    void comparesVersionsByTheirNumbers()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const auto c = compareVpsVersions(a, b);
        QCOMPARE(c.has_value(), order != 2);
        if (c)
            QCOMPARE(*c, order);
    }

    // One game with a release line by Rothbauerw and what others made of it.
    void offersOnlyHigherVersionsOfTheSameAuthorsRelease_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("offered"); // empty: no update
        QTest::newRow("same authors, higher version") << "r10"
                                                      << "r115";
        QTest::newRow("the highest of them, by numbers") << "r12"
                                                         << "r115";
        QTest::newRow("nothing higher") << "r115"
                                        << "";
        QTest::newRow("a mod by a larger author list is no update") << "m10"
                                                                    << "";
        QTest::newRow("a lower version is none") << "low"
                                                 << "";
        QTest::newRow("an equal version released again is none") << "again"
                                                                 << "";
        QTest::newRow("an own version that cannot be ordered") << "odd"
                                                               << "";
        QTest::newRow("a VR release is no update of a desktop one") << "d10"
                                                                    << "";
        QTest::newRow("a VR release updates a VR release") << "vr10"
                                                           << "vr20";
        QTest::newRow("another format is none") << "fp10"
                                                << "";
        QTest::newRow("the release is not the game's") << "nope"
                                                       << "";
        QTest::newRow("an unknown release") << "gone"
                                            << "";
    }

    void offersOnlyHigherVersionsOfTheSameAuthorsRelease()
    {
        QFETCH(QString, own);
        QFETCH(QString, offered);
        const auto vps = VpsDatabase::fromJson(releaseLine());
        QVERIFY(vps);
        const auto u = findVpsUpdate(*vps, QStringLiteral("g"), own);
        QCOMPARE(u ? u->tableFileId : QString(), offered);
    }

    void listsTheCataloguesTablesWithUpdates()
    {
        const auto vps = VpsDatabase::fromJson(releaseLine());
        QVERIFY(vps);
        TestEnvironment env;
        const qint64 old = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Game 1.0")},
                                            {QStringLiteral("FileName"), QStringLiteral("/t/g10.vpx")},
                                            {QStringLiteral("VPSGameID"), QStringLiteral("g")},
                                            {QStringLiteral("VPSTableID"), QStringLiteral("r10")}});
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Game 1.15")},
                         {QStringLiteral("FileName"), QStringLiteral("/t/g115.vpx")},
                         {QStringLiteral("VPSGameID"), QStringLiteral("g")},
                         {QStringLiteral("VPSTableID"), QStringLiteral("r115")}});
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Unidentified")},
                         {QStringLiteral("FileName"), QStringLiteral("/t/u.vpx")}});
        const auto updates = findVpsUpdates(*env.db, *vps);
        QVERIFY(updates);
        QCOMPARE(updates->size(), 1);
        QCOMPARE(updates->at(0).rowId, old);
        QCOMPARE(updates->at(0).displayName, QStringLiteral("Game 1.0"));
        QCOMPARE(updates->at(0).fileName, QStringLiteral("/t/g10.vpx"));
        QCOMPARE(updates->at(0).tableFileId, QStringLiteral("r115"));
        QCOMPARE(updates->at(0).message(), QStringLiteral("Update available: 1.15 by Rothbauerw, Bord"));
        QCOMPARE(updates->at(0).url, QStringLiteral("https://example.org/r115"));
    }
};

LUDORA_TEST_MAIN(TestVpsUpdates)
#include "test_vpsupdates.moc"
