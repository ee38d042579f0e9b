#include "support/testenv.h"
#include "support/testmain.h"
#ifndef Q_MOC_RUN // moc needs only the classes of this file
#include "test_vpsfixture.h"
#endif
#include "vps/vpsdatabase.h"
#include "vps/vpsupdates.h"

#include <QTest>
#include <QTimeZone>

using namespace ludora;
using namespace ludora::test;

namespace {

QDateTime at(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
}

} // namespace

class TestVpsUpdates : public QObject {
    Q_OBJECT
private:
    std::optional<VpsDatabase> m_vps;

private Q_SLOTS:
    void initTestCase()
    {
        m_vps = VpsDatabase::fromJson(vpsFixtureJson());
        QVERIFY(m_vps);
    }

    void findsUpdates_data()
    {
        QTest::addColumn<QString>("gameId");
        QTest::addColumn<QString>("tableFileId");
        QTest::addColumn<QDateTime>("fileDate");
        QTest::addColumn<QString>("message"); // empty: no update
        QTest::addColumn<QString>("url");

        // st79a was updated at 1.7e12.
        QTest::newRow("release updated after the file")
            << "st79"
            << "st79a" << at(1650000000000) << "Update available: 2.1.1 by Rothbauerw"
            << "https://example.org/st79a";
        QTest::newRow("file newer than the release") << "st79"
                                                     << "st79a" << at(1750000000000) << ""
                                                     << "";
        QTest::newRow("no file date, no later release") << "st79"
                                                        << "st79a" << QDateTime() << ""
                                                        << "";
        // afm1 (JPSalas, 2014) has a later release by JPSalas and Sixtoe (afm3).
        QTest::newRow("a later release by the same authors")
            << "afm"
            << "afm1" << at(1750000000000) << "Update available: 1.2 by JPSalas, Sixtoe"
            << "https://example.org/afm3";
        QTest::newRow("also without a file date") << "afm"
                                                  << "afm1" << QDateTime() << "Update available: 1.2 by JPSalas, Sixtoe"
                                                  << "https://example.org/afm3";
        // afm2 (VPW) is followed by afm3, but by other people.
        QTest::newRow("a later release by others") << "afm"
                                                   << "afm2" << at(1750000000000) << ""
                                                   << "";
        // st79b (GTXJoe, Rothbauerw) came before st79a (Rothbauerw alone): not all the authors.
        QTest::newRow("a later release by some of the authors") << "st79"
                                                                << "st79b" << at(1750000000000) << ""
                                                                << "";
        QTest::newRow("the release is not the game's") << "st13"
                                                       << "afm1" << at(1000) << ""
                                                       << "";
        QTest::newRow("an unknown release") << "afm"
                                            << "gone" << at(1000) << ""
                                            << "";
    }

    void findsUpdates()
    {
        QFETCH(QString, gameId);
        QFETCH(QString, tableFileId);
        QFETCH(QDateTime, fileDate);
        QFETCH(QString, message);
        QFETCH(QString, url);
        const auto u = findVpsUpdate(*m_vps, gameId, tableFileId, fileDate);
        QCOMPARE(u.has_value(), !message.isEmpty());
        if (u) {
            QCOMPARE(u->message(), message);
            QCOMPARE(u->url, url);
            QCOMPARE(u->gameId, gameId);
        }
    }

    void listsTheCataloguesTablesWithUpdates()
    {
        TestEnvironment env;
        const qint64 old = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Star Trek")},
                                            {QStringLiteral("FileName"), QStringLiteral("/t/st.vpx")},
                                            {QStringLiteral("FileDate"), QStringLiteral("2022-01-01 00:00:00")},
                                            {QStringLiteral("VPSGameID"), QStringLiteral("st79")},
                                            {QStringLiteral("VPSTableID"), QStringLiteral("st79a")}});
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Fresh")},
                         {QStringLiteral("FileName"), QStringLiteral("/t/fresh.vpx")},
                         {QStringLiteral("FileDate"), QStringLiteral("2025-01-01 00:00:00")},
                         {QStringLiteral("VPSGameID"), QStringLiteral("st79")},
                         {QStringLiteral("VPSTableID"), QStringLiteral("st79a")}});
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Unidentified")},
                         {QStringLiteral("FileName"), QStringLiteral("/t/u.vpx")},
                         {QStringLiteral("FileDate"), QStringLiteral("2000-01-01 00:00:00")}});
        const qint64 mars = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("AFM")},
                                             {QStringLiteral("FileName"), QStringLiteral("/t/afm.vpx")},
                                             {QStringLiteral("VPSGameID"), QStringLiteral("afm")},
                                             {QStringLiteral("VPSTableID"), QStringLiteral("afm1")}});
        const auto updates = findVpsUpdates(*env.db, *m_vps);
        QVERIFY(updates);
        QCOMPARE(updates->size(), 2);
        QCOMPARE(updates->at(0).rowId, old);
        QCOMPARE(updates->at(0).displayName, QStringLiteral("Star Trek"));
        QCOMPARE(updates->at(0).tableFileId, QStringLiteral("st79a"));
        QCOMPARE(updates->at(1).rowId, mars);
        QCOMPARE(updates->at(1).fileName, QStringLiteral("/t/afm.vpx"));
        QCOMPARE(updates->at(1).tableFileId, QStringLiteral("afm3"));
    }
};

LUDORA_TEST_MAIN(TestVpsUpdates)
#include "test_vpsupdates.moc"
