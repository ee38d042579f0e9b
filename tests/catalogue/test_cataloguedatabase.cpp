// The catalogue connection on SQLite's own interface: the values it hands back
// and takes, its statements kept for reuse, and the failures it reports.

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>

using namespace ludora;

namespace {

struct Fixture {
    QTemporaryDir dir;
    CatalogueDatabase db;
    bool open()
    {
        return db.open(dir.filePath(QStringLiteral("c.mdb")), nullptr, true)
            && CatalogueSql::execute(
                   db, QStringLiteral("CREATE TABLE Tables (ID INTEGER PRIMARY KEY, DisplayName TEXT, V)"));
    }
};

} // namespace

class TestCatalogueDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each kind of stored value comes back as the type the windows and the
    // JSON writer expect, through the row a walk sees and through a RowSet.
    void valuesComeBackAsTheirType_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("null");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QVariant(42) << int(QMetaType::LongLong) << false << "42";
        QTest::newRow("bool as integer") << QVariant(true) << int(QMetaType::LongLong) << false << "1";
        QTest::newRow("real") << QVariant(2.5) << int(QMetaType::Double) << false << "2.5";
        QTest::newRow("text") << QVariant(QStringLiteral("Gorgar")) << int(QMetaType::QString) << false << "Gorgar";
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << int(QMetaType::QString) << false << "";
        QTest::newRow("null QString") << QVariant(QString()) << int(QMetaType::QString) << true << "";
        QTest::newRow("null variant") << QVariant() << int(QMetaType::QString) << true << "";
        QTest::newRow("blob") << QVariant(QByteArray("\x01\x02", 2)) << int(QMetaType::QByteArray) << false
                              << "\x01\x02";
        QTest::newRow("date as ISO text")
            << QVariant(QDate(2024, 3, 15)) << int(QMetaType::QString) << false << "2024-03-15";
    }
    void valuesComeBackAsTheirType()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, type);
        QFETCH(bool, null);
        QFETCH(QString, text);
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(CatalogueSql::execute(f.db, QStringLiteral("INSERT INTO Tables (V) VALUES (?)"), {stored}));
        QVariant walked;
        int columns = 0;
        bool walkedNull = !null;
        QString name;
        QVERIFY(CatalogueSql::forEachRow(f.db, QStringLiteral("SELECT V AS \"Value\" FROM Tables"), {},
                                         [&](const CatalogueRow& row) {
                                             walked = row.value(0);
                                             columns = row.columnCount();
                                             walkedNull = row.isNull(0);
                                             name = row.columnName(0);
                                             return true;
                                         }));
        QCOMPARE(columns, 1);
        QCOMPARE(walkedNull, null);
        QCOMPARE(name, QStringLiteral("Value"));
        QCOMPARE(walked.typeId(), type);
        QCOMPARE(walked.isNull(), null);
        const auto rows = CatalogueSql::query(f.db, QStringLiteral("SELECT V FROM Tables"));
        QVERIFY(rows);
        QCOMPARE(rows->value(0, 0), walked);
        QCOMPARE(walked.toString(), text);
    }

    // A kept statement is reused; a walk whose callback runs the same text again
    // gets a statement of its own, and both see their own rows.
    void sameTextInsideAWalk()
    {
        Fixture f;
        QVERIFY(f.open());
        for (int i = 1; i <= 3; ++i)
            QVERIFY(CatalogueSql::execute(f.db, QStringLiteral("INSERT INTO Tables (ID, DisplayName) VALUES (?, ?)"),
                                          {i, QStringLiteral("T%1").arg(i)}));
        const QString sql = QStringLiteral("SELECT ID, DisplayName FROM Tables WHERE ID >= ? ORDER BY ID");
        QStringList seen;
        QVERIFY(CatalogueSql::forEachRow(f.db, sql, {1}, [&](const CatalogueRow& outer) {
            const auto inner = CatalogueSql::query(f.db, sql, {outer.integer(0)});
            seen << outer.text(1) + QLatin1Char(':') + QString::number(inner ? inner->rowCount() : -1);
            return true;
        }));
        QCOMPARE(seen, QStringList({QStringLiteral("T1:3"), QStringLiteral("T2:2"), QStringLiteral("T3:1")}));
        // Stopping early leaves the statement ready for the next run.
        int visited = 0;
        QVERIFY(CatalogueSql::forEachRow(f.db, sql, {1}, [&](const CatalogueRow&) { return ++visited < 2; }));
        QCOMPARE(visited, 2);
        QCOMPARE(CatalogueSql::query(f.db, sql, {2})->rowCount(), 2);
    }

    // A prepared statement runs many times, each run with its own values.
    void preparedStatementAcrossRows()
    {
        Fixture f;
        QVERIFY(f.open());
        DbError error;
        CatalogueStatement insert =
            CatalogueSql::prepare(f.db, QStringLiteral("INSERT INTO Tables (DisplayName) VALUES (?)"), &error);
        QVERIFY2(insert.isValid(), qPrintable(error.description));
        QCOMPARE(insert.parameterCount(), 1);
        QList<qint64> ids;
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QString()}) {
            insert.bind(0, name);
            int changed = 0;
            QVERIFY(insert.run(&error, &changed));
            QCOMPARE(changed, 1);
            ids << insert.lastInsertId();
        }
        QCOMPARE(ids, QList<qint64>({1, 2, 3}));
        CatalogueStatement find =
            CatalogueSql::prepare(f.db, QStringLiteral("SELECT 1 FROM Tables WHERE DisplayName IS ?"));
        find.bind(0, QStringLiteral("B"));
        QCOMPARE(find.hasRow(), std::optional<bool>(true));
        find.bind(0, QStringLiteral("Z"));
        QCOMPARE(find.hasRow(), std::optional<bool>(false));
        find.bind(0, QString()); // binds NULL
        QCOMPARE(find.hasRow(), std::optional<bool>(true));
    }

    // The failures callers show and test for keep their numbers and texts.
    void failures_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown column") << "SELECT Nope FROM Tables" << QVariantList() << 1 << "no such column: Nope";
        QTest::newRow("too few values") << "SELECT ? , ?" << QVariantList{1} << -1 << "Parameter count mismatch";
        QTest::newRow("two statements") << "SELECT 1; SELECT 2" << QVariantList() << 21
                                        << "Unable to execute multiple statements at a time";
        QTest::newRow("constraint (extended code)")
            << "INSERT INTO Tables (ID) VALUES (1)" << QVariantList() << 1555 << "UNIQUE constraint failed: Tables.ID";
    }
    void failures()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(int, number);
        QFETCH(QString, text);
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(CatalogueSql::execute(f.db, QStringLiteral("INSERT INTO Tables (ID) VALUES (1)")));
        DbError error;
        QVERIFY(!CatalogueSql::execute(f.db, sql, values, &error));
        QCOMPARE(error.number, number);
        QCOMPARE(error.description, text);
        error.clear();
        QVERIFY(!CatalogueSql::query(f.db, sql, values, &error));
        QCOMPARE(error.number, number);
    }

    void notOpen()
    {
        CatalogueDatabase db;
        DbError error;
        QVERIFY(!CatalogueSql::execute(db, QStringLiteral("SELECT 1"), {}, &error));
        QCOMPARE(error.number, 3704);
        QCOMPARE(error.description, QStringLiteral("The catalogue is not open."));
        QVERIFY(!CatalogueSql::prepare(db, QStringLiteral("SELECT 1")).isValid());
    }

    // A statement a caller still holds outlives the connection's close safely,
    // and a second open of another file starts with no kept statements.
    void statementOutlivesClose()
    {
        Fixture f;
        QVERIFY(f.open());
        CatalogueStatement held = CatalogueSql::prepare(f.db, QStringLiteral("SELECT count(*) FROM Tables"));
        QVERIFY(held.isValid());
        QVERIFY(CatalogueSql::query(f.db, QStringLiteral("SELECT count(*) FROM Tables")));
        f.db.close();
        QVERIFY(!f.db.isOpen());
        QVERIFY(f.db.open(f.dir.filePath(QStringLiteral("other.mdb")), nullptr, true));
        DbError error;
        QVERIFY(!CatalogueSql::query(f.db, QStringLiteral("SELECT count(*) FROM Tables"), {}, &error));
        QCOMPARE(error.description, QStringLiteral("no such table: Tables"));
    }
};

LUDORA_TEST_MAIN(TestCatalogueDatabase)
#include "test_cataloguedatabase.moc"
