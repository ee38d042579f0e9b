// The play history's table comes with the start-up upgrade and goes with its tables.

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/historystatements.h"
#include "catalogue/schema.h"
#include "support/testmain.h"

#include <QTemporaryDir>

using namespace ludora;

class TestHistoryStatements : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void upgradeAddsTheHistoryOnce()
    {
        QTemporaryDir dir;
        CatalogueDatabase db;
        QVERIFY(db.open(dir.filePath(QStringLiteral("pinball.mdb")), nullptr, true));
        QVERIFY(createInstalledCatalogue(db));
        QCOMPARE(pendingUpgrade(db).missingObjects, historyObjects());
        applyUpgrade(db, pendingUpgrade(db), QDate::currentDate());
        QVERIFY(pendingUpgrade(db).isEmpty());
        // A current catalogue asks nothing more of the upgrade.
        applyUpgrade(db, pendingUpgrade(db), QDate::currentDate());
        QVERIFY(
            CatalogueSql::execute(db, QStringLiteral("INSERT INTO Tables (DisplayName) VALUES ('Taxi'), ('Gorgar')")));
        QVERIFY(history::recordStart(db, 1, QStringLiteral("2024-03-01 20:00:00")));
        QVERIFY(history::recordStart(db, 2, QStringLiteral("2024-03-02 20:00:00")));
        // Outcomes other than the two are refused by the catalogue itself.
        QVERIFY(!history::finishStart(db, 1, 10, QStringLiteral("won"), QString()));

        // Deleting a table deletes its starts, whoever deletes it.
        QVERIFY(CatalogueSql::execute(db, QStringLiteral("DELETE FROM Tables WHERE ID = 1")));
        QList<qint64> left;
        QVERIFY(history::forEachStart(db, std::nullopt, [&](const history::PlayStart& s) {
            left << s.tableId;
            return true;
        }));
        QCOMPARE(left, QList<qint64>{2});
    }
};

LUDORA_TEST_MAIN(TestHistoryStatements)
#include "test_historystatements.moc"
