#include "catalogue/schema.h"
#include "catalogue/cataloguesql.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "vptinfo/bulkupdate.h"

using namespace ludora;
using namespace ludora::test;

namespace {

// Every column of every row, in ID order.
QList<QVariantMap> catalogue(TestEnvironment& env)
{
    QList<QVariantMap> out;
    const auto rows = CatalogueSql::query(*env.db, QStringLiteral("SELECT * FROM Tables ORDER BY ID"));
    for (int r = 0; rows && r < rows->rowCount(); ++r) {
        QVariantMap row;
        for (int c = 0; c < rows->columnCount(); ++c)
            row.insert(rows->columnNames()[c], rows->value(r, c));
        out.append(row);
    }
    return out;
}

QVariantMap fullRow(const QString& fileName)
{
    return {{QStringLiteral("DisplayName"), QStringLiteral("Old name")},
            {QStringLiteral("FileName"), fileName},
            {QStringLiteral("Author"), QStringLiteral("Old author")},
            {QStringLiteral("RulesText"), QStringLiteral("Old rules")},
            {QStringLiteral("Version"), QStringLiteral("0.9")},
            {QStringLiteral("Notes"), QStringLiteral("Old notes")},
            {QStringLiteral("Company"), QStringLiteral("Old company")},
            {QStringLiteral("Year"), QStringLiteral("1900")},
            {QStringLiteral("ImageFile"), QStringLiteral("/pics/a.jpg")},
            {QStringLiteral("FlyerFile"), QStringLiteral("/pics/f.jpg")},
            {QStringLiteral("RulesFile"), QStringLiteral("/pics/r.txt")},
            {QStringLiteral("PinMame"), 1},
            {QStringLiteral("Favorite"), 1},
            {QStringLiteral("FileDate"), QStringLiteral("2020-01-02 03:04:05")},
            {QStringLiteral("CRC"), QStringLiteral("ABC123")},
            {QStringLiteral("DateAdded"), QStringLiteral("2021-05-06 00:00:00")},
            {QStringLiteral("TimesPlayed"), 7},
            {QStringLiteral("LastPlayed"), QStringLiteral("2023-07-08 09:10:11")}};
}

} // namespace

class TestBulkUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesEveryMappedStreamAndNothingElse()
    {
        TestEnvironment env;
        const QString file = env.path(QStringLiteral("tables/firepower.vpt"));
        QVERIFY(TableFileWriter::typicalTable()
                    .info(QStringLiteral("TableName"), QStringLiteral("Firepower"))
                    .info(QStringLiteral("AuthorName"), QStringLiteral("Steve Ritchie"))
                    .info(QStringLiteral("TableRules"), QStringLiteral("Lock three balls.\r\n"))
                    .info(QStringLiteral("TableVersion"), QStringLiteral("1.2"))
                    .info(QStringLiteral("TableBlurb"), QStringLiteral("Space battle"))
                    .info(QStringLiteral("CompanyName"), QStringLiteral("Williams"))
                    .info(QStringLiteral("CompanyYear"), QStringLiteral("1980"))
                    // Never copied:
                    .info(QStringLiteral("TableDescription"), QStringLiteral("description"))
                    .info(QStringLiteral("AuthorEmail"), QStringLiteral("a@b.c"))
                    .info(QStringLiteral("ReleaseDate"), QStringLiteral("1980-02-01"))
                    .screenshot(pictureFile("PNG", QSize(8, 8), Qt::red))
                    .write(file));
        const qint64 id = env.insertTable(fullRow(file));
        QVariantMap expected = catalogue(env).first();
        expected[QStringLiteral("DisplayName")] = QStringLiteral("Firepower");
        expected[QStringLiteral("Author")] = QStringLiteral("Steve Ritchie");
        expected[QStringLiteral("RulesText")] = QStringLiteral("Lock three balls.\r\n");
        expected[QStringLiteral("Version")] = QStringLiteral("1.2");
        expected[QStringLiteral("Notes")] = QStringLiteral("Space battle");
        expected[QStringLiteral("Company")] = QStringLiteral("Williams");
        expected[QStringLiteral("Year")] = QStringLiteral("1980");

        DbError error;
        QCOMPARE(updateFromTableFiles(env.ctx, {}, &error), 1);
        QVERIFY2(!error.isError(), qPrintable(error.description));
        const QVariantMap after = catalogue(env).first();
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(after.value(it.key()).toString(), it.value().toString());
        QCOMPARE(env.column(id, QStringLiteral("ID")).toLongLong(), id);
    }

    // One stream against the column behind it: a value replaces the column only
    // when it has text after the blanks at both ends go.
    void overwritesOnlyWithText_data()
    {
        QTest::addColumn<QByteArray>("stream"); // null: no such stream
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        const QVariant old = QStringLiteral("Catalogue value");
        QTest::newRow("text") << utf16le(QStringLiteral("Eight Ball")) << old << QVariant(QStringLiteral("Eight Ball"));
        QTest::newRow("trimmed") << utf16le(QStringLiteral("  Eight Ball   ")) << old
                                 << QVariant(QStringLiteral("Eight Ball"));
        QTest::newRow("blanks only") << utf16le(QStringLiteral("    ")) << old << old;
        QTest::newRow("zero-length") << QByteArray("") << old << old;
        QTest::newRow("missing") << QByteArray() << old << old;
        QTest::newRow("quote") << utf16le(QStringLiteral("Bally's \"Eight\" Ball")) << old
                               << QVariant(QStringLiteral("Bally's \"Eight\" Ball"));
        QTest::newRow("8-bit") << QByteArray("Caf\xe9 Ball") << old << QVariant(QStringLiteral("Café Ball"));
        QTest::newRow("into null") << utf16le(QStringLiteral("Eight Ball")) << QVariant()
                                   << QVariant(QStringLiteral("Eight Ball"));
        QTest::newRow("blank into null") << utf16le(QStringLiteral(" ")) << QVariant() << QVariant();
        QTest::newRow("other case") << utf16le(QStringLiteral("CATALOGUE VALUE")) << old
                                    << QVariant(QStringLiteral("CATALOGUE VALUE"));
    }
    void overwritesOnlyWithText()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        const struct {
            const char* stream;
            const char* column;
        } mapping[] = {{"TableName", "DisplayName"}, {"AuthorName", "Author"}, {"TableRules", "RulesText"},
                       {"TableVersion", "Version"},  {"TableBlurb", "Notes"},  {"CompanyName", "Company"},
                       {"CompanyYear", "Year"}};
        for (const auto& m : mapping) {
            TestEnvironment env;
            TableFileWriter w;
            w.info(QStringLiteral("AuthorWebSite"), QStringLiteral("x")); // TableInfo is there either way
            if (!stream.isNull())
                w.infoBytes(QLatin1String(m.stream), stream);
            const QString file = env.path(QStringLiteral("t.vpt"));
            QVERIFY(w.write(file));
            const qint64 id = env.insertTable({{QStringLiteral("FileName"), file}, {QLatin1String(m.column), before}});
            const bool changes = after != before;
            QCOMPARE(updateFromTableFiles(env.ctx, {}, nullptr), changes ? 1 : 0);
            const QVariant value = env.column(id, QLatin1String(m.column));
            QVERIFY2(value.isNull() == after.isNull() && value.toString() == after.toString(), m.column);
        }
    }

    void passesOverRowsItCannotRead()
    {
        TestEnvironment env;
        auto tableFile = [&](const QString& name, const QString& title) {
            const QString path = env.path(name);
            TableFileWriter().info(QStringLiteral("TableName"), title).write(path);
            return path;
        };
        const qint64 first = env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("A")},
             {QStringLiteral("FileName"), tableFile(QStringLiteral("a.vpt"), QStringLiteral("Alpha"))}});
        const qint64 missing = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Gone")},
                                                {QStringLiteral("FileName"), env.path(QStringLiteral("gone.vpt"))}});
        const qint64 nullName = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("No file")}});
        const qint64 plain =
            env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Plain")},
                             {QStringLiteral("FileName"), env.writeFile(QStringLiteral("p.vpt"), "plain text")}});
        const qint64 noInfo = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Old")},
                                               {QStringLiteral("FileName"), env.path(QStringLiteral("old.vpt"))}});
        QVERIFY(TableFileWriter::typicalTable().write(env.path(QStringLiteral("old.vpt"))));
        const qint64 last =
            env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Z")},
                             {QStringLiteral("FileName"), tableFile(QStringLiteral("z.vpt"), QStringLiteral("Zeta"))}});

        QList<QPair<int, int>> calls;
        const int changed = updateFromTableFiles(
            env.ctx,
            [&](int done, int total) {
                calls.append({done, total});
            },
            nullptr);
        QCOMPARE(changed, 2);
        QCOMPARE(env.column(first, QStringLiteral("DisplayName")).toString(), QStringLiteral("Alpha"));
        QCOMPARE(env.column(missing, QStringLiteral("DisplayName")).toString(), QStringLiteral("Gone"));
        QCOMPARE(env.column(nullName, QStringLiteral("DisplayName")).toString(), QStringLiteral("No file"));
        QCOMPARE(env.column(plain, QStringLiteral("DisplayName")).toString(), QStringLiteral("Plain"));
        QCOMPARE(env.column(noInfo, QStringLiteral("DisplayName")).toString(), QStringLiteral("Old"));
        QCOMPARE(env.column(last, QStringLiteral("DisplayName")).toString(), QStringLiteral("Zeta"));
        QCOMPARE(env.column(missing, QStringLiteral("FileName")).toString(), env.path(QStringLiteral("gone.vpt")));

        // Progress counts every row and ends at the total.
        QCOMPARE(calls.size(), 7);
        for (int i = 0; i < calls.size(); ++i)
            QCOMPARE(calls[i], qMakePair(i, 6));
    }

    void twoRunsEqualOne()
    {
        TestEnvironment env;
        for (int i = 0; i < 5; ++i) {
            const QString file = env.path(QStringLiteral("t%1.vpt").arg(i));
            QVERIFY(TableFileWriter()
                        .info(QStringLiteral("TableName"), QStringLiteral(" Table %1 ").arg(i))
                        .info(QStringLiteral("AuthorName"), i % 2 ? QStringLiteral("Odd") : QStringLiteral("   "))
                        .write(file));
            env.insertTable(fullRow(file));
        }
        QCOMPARE(updateFromTableFiles(env.ctx, {}, nullptr), 5);
        const auto once = catalogue(env);
        QCOMPARE(once[2][QStringLiteral("DisplayName")].toString(), QStringLiteral("Table 2"));
        QCOMPARE(once[2][QStringLiteral("Author")].toString(), QStringLiteral("Old author"));
        QCOMPARE(once[3][QStringLiteral("Author")].toString(), QStringLiteral("Odd"));
        QCOMPARE(updateFromTableFiles(env.ctx, {}, nullptr), 0);
        QCOMPARE(catalogue(env), once);
    }

    void aRefusedWriteLeavesTheCatalogueAsItWas()
    {
        TestEnvironment env;
        for (const char* name : {"Alpha", "Boom", "Gamma"}) {
            const QString file = env.path(QLatin1String(name) + QStringLiteral(".vpt"));
            QVERIFY(TableFileWriter().info(QStringLiteral("TableName"), QLatin1String(name)).write(file));
            env.insertTable(
                {{QStringLiteral("DisplayName"), QStringLiteral("old")}, {QStringLiteral("FileName"), file}});
        }
        // The engine refuses the second row's value half-way through the pass.
        QVERIFY(CatalogueSql::execute(
            *env.db,
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tables WHEN NEW.DisplayName = 'Boom' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        const auto before = catalogue(env);
        DbError error;
        QCOMPARE(updateFromTableFiles(env.ctx, {}, &error), -1);
        QVERIFY(error.isError());
        QVERIFY2(error.description.contains(QLatin1String("refused")), qPrintable(error.description));
        QCOMPARE(catalogue(env), before);
        QVERIFY(!env.db->inTransaction());
    }

    void anEmptyCatalogueChangesNothing()
    {
        TestEnvironment env;
        int calls = 0;
        QCOMPARE(updateFromTableFiles(
                     env.ctx, [&](int, int) { ++calls; }, nullptr),
                 0);
        QCOMPARE(calls, 0);
    }
};

LUDORA_TEST_MAIN(TestBulkUpdate)
#include "test_bulkupdate.moc"
