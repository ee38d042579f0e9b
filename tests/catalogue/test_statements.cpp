// The statements the details panel and the main window run, by name: each does
// what the window expects to the rows it names and to no other.

#include "catalogue/statements.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDirIterator>
#include <QFile>

using namespace ludora;
using namespace ludora::test;

namespace {

qint64 addTable(TestEnvironment& env, const QString& name, const QString& file)
{
    return env.insertTable(
        {{QStringLiteral("DisplayName"), name}, {QStringLiteral("FileName"), file}, {QStringLiteral("Favorite"), 0}});
}

} // namespace

class TestStatements : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Statement text is the catalogue's own: no other part of the program
    // reaches the connection's raw calls.
    void onlyTheCatalogueWritesStatementText()
    {
        const QString src = QStringLiteral(LUDORA_TEST_SOURCE_DIR "/../src");
        QVERIFY(QFileInfo::exists(src + QStringLiteral("/catalogue/cataloguesql.h")));
        QStringList offenders;
        int files = 0;
        QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            if (path.contains(QLatin1String("/src/catalogue/")))
                continue;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            if (f.readAll().contains("catalogue/cataloguesql.h"))
                offenders << path;
        }
        QVERIFY(files > 100);
        QCOMPARE(offenders, QStringList());
    }

    // Each walk hands out its columns by name: a record's values are those of
    // the columns it names, whatever their order in the statement.
    void walksNameTheirColumns()
    {
        TestEnvironment env;
        CatalogueDatabase& db = *env.db;
        const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Name")},
                                           {QStringLiteral("FileName"), QStringLiteral("/t/file.vpx")},
                                           {QStringLiteral("Author"), QStringLiteral("Author")},
                                           {QStringLiteral("Company"), QStringLiteral("Company")},
                                           {QStringLiteral("Year"), QStringLiteral("1999")},
                                           {QStringLiteral("Version"), QStringLiteral("1.0")},
                                           {QStringLiteral("FileDate"), QStringLiteral("2024-01-02 03:04:05")},
                                           {QStringLiteral("VPSGameID"), QStringLiteral("game")},
                                           {QStringLiteral("VPSTableID"), QStringLiteral("release")}});
        QList<TableRecord> seen;
        auto keep = [&seen](const TableRecord& r) {
            seen << r;
            return true;
        };
        QVERIFY(statements::forEachVpsEvidence(db, keep));
        QVERIFY(statements::forEachVpsLinkedTable(db, keep));
        QVERIFY(statements::forEachTableWantingPicture(db, keep));
        QVERIFY(statements::forEachCataloguedFile(db, keep));
        QVERIFY(statements::forEachPathIn(db, TableColumn::FileName, keep));
        QCOMPARE(seen.size(), 5);
        for (const TableRecord& r : seen) {
            QCOMPARE(r.id(), id);
            QCOMPARE(r.text(TableColumn::FileName), QStringLiteral("/t/file.vpx"));
            for (const TableColumn c : {TableColumn::DisplayName, TableColumn::Author, TableColumn::Company,
                                        TableColumn::VPSGameID, TableColumn::VPSTableID})
                QVERIFY(r.isNull(c) || r.text(c) == env.column(id, columnName(c)).toString());
        }
        QCOMPARE(seen[0].text(TableColumn::Version), QStringLiteral("1.0"));
        QCOMPARE(seen[1].text(TableColumn::VPSTableID), QStringLiteral("release"));
        QCOMPARE(seen[2].text(TableColumn::VPSGameID), QStringLiteral("game"));
    }

    void windowStatements()
    {
        TestEnvironment env;
        CatalogueDatabase& db = *env.db;
        QCOMPARE(statements::hasAnyTable(db), std::optional<bool>(false));
        const qint64 a = addTable(env, QStringLiteral("Gorgar"), QStringLiteral("/t/gorgar.vpx"));
        const qint64 b = addTable(env, QStringLiteral("Gorgar"), QStringLiteral("/t/gorgar2.vpx"));
        const qint64 c = addTable(env, QStringLiteral("Firepower"), QStringLiteral("/t/fire.vpx"));
        QCOMPARE(statements::hasAnyTable(db), std::optional<bool>(true));

        // The fill reads every column of the row with the file name.
        const auto rows = statements::tableByFileName(db, QStringLiteral("/t/gorgar2.vpx"));
        QVERIFY(rows);
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->first().id(), b);
        QCOMPARE(rows->first().text(TableColumn::DisplayName), QStringLiteral("Gorgar"));
        QCOMPARE(rows->first().text(TableColumn::FileName), QStringLiteral("/t/gorgar2.vpx"));
        QVERIFY(statements::tableByFileName(db, QStringLiteral("/t/none.vpx"))->isEmpty());

        // Favourite: every row of the display name, no other.
        QVERIFY(statements::setFavoriteByDisplayName(db, QStringLiteral("Gorgar"), true));
        QCOMPARE(env.column(a, QStringLiteral("Favorite")).toInt(), 1);
        QCOMPARE(env.column(b, QStringLiteral("Favorite")).toInt(), 1);
        QCOMPARE(env.column(c, QStringLiteral("Favorite")).toInt(), 0);
        QVERIFY(statements::setFavoriteByDisplayName(db, QStringLiteral("Gorgar"), false));
        QCOMPARE(env.column(b, QStringLiteral("Favorite")).toInt(), 0);

        // Saves: a row that went away is reported as such (3021).
        QVERIFY(statements::saveRulesText(db, c, QStringLiteral("Shoot the ramp")));
        QCOMPARE(env.column(c, QStringLiteral("RulesText")).toString(), QStringLiteral("Shoot the ramp"));
        QVERIFY(statements::updateTable(db, c, {{TableColumn::Author, QStringLiteral("JP")}}));
        QCOMPARE(env.column(c, QStringLiteral("Author")).toString(), QStringLiteral("JP"));

        int deleted = 0;
        QVERIFY(statements::deleteTable(db, a, nullptr, &deleted));
        QCOMPARE(deleted, 1);
        QCOMPARE(env.rowCount(), 2);
        DbError error;
        QVERIFY(!statements::saveRulesText(db, a, QStringLiteral("x"), &error));
        QCOMPARE(error.number, 3021);
    }

    // A line of a VPLauncher file with an empty field writes '' (never NULL),
    // and "added after" leaves tables added that day alone.
    void datImportStatements()
    {
        TestEnvironment env;
        CatalogueDatabase& db = *env.db;
        const qint64 old = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Old")},
                                            {QStringLiteral("CRC"), QStringLiteral("AA")},
                                            {QStringLiteral("DateAdded"), QStringLiteral("2024-03-01 10:00:00")}});
        const qint64 fresh = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("New")},
                                              {QStringLiteral("CRC"), QStringLiteral("AA")},
                                              {QStringLiteral("DateAdded"), QStringLiteral("2024-03-02 23:59:00")}});
        statements::DatImportStatements run(db, QStringLiteral("2024-03-01 23:00:00"));
        QVERIFY2(run.ok(), qPrintable(run.error().description));
        DbError error;
        QCOMPARE(run.findByCrc(QStringLiteral("aa"), &error), std::optional<bool>(true));
        QCOMPARE(run.findByName(QStringLiteral("Old"), &error), std::optional<bool>(false));
        int changed = 0;
        QVERIFY(run.update(true, QStringLiteral("AA"), QStringLiteral("1.2"), QString(), QStringLiteral("1980"),
                           QStringLiteral("Bally"), true, &changed, &error));
        QCOMPARE(changed, 1);
        QCOMPARE(env.column(fresh, QStringLiteral("Version")).toString(), QStringLiteral("1.2"));
        const QVariant author = env.column(fresh, QStringLiteral("Author"));
        QVERIFY(!author.isNull());
        QCOMPARE(author.toString(), QString());
        QVERIFY(env.column(old, QStringLiteral("Version")).isNull());
    }
};

LUDORA_TEST_MAIN(TestStatements)
#include "test_statements.moc"
