#include "browser/filterkinds.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/schema.h"
#include "core/cli.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ludora;
using namespace ludora::test;

namespace {

// Five tables covering every filter kind's edge: a favourite ROM table, tables
// never played, an empty and a null author, dates with and without a time.
void fillFixture(TestEnvironment& env)
{
    auto add = [&](const QString& name, const QVariant& author, const QString& company, const QString& year, bool mame,
                   bool fav, const QVariant& fileDate, const QVariant& played, const QString& added) {
        QVariantMap m;
        m.insert(QStringLiteral("DisplayName"), name);
        m.insert(QStringLiteral("FileName"), QString(QStringLiteral("/t/") + name + QStringLiteral(".vpt")));
        m.insert(QStringLiteral("Author"), author);
        m.insert(QStringLiteral("Company"), company);
        m.insert(QStringLiteral("Year"), year);
        m.insert(QStringLiteral("PinMame"), mame);
        m.insert(QStringLiteral("Favorite"), fav);
        m.insert(QStringLiteral("FileDate"), fileDate);
        m.insert(QStringLiteral("TimesPlayed"), played);
        m.insert(QStringLiteral("DateAdded"), added);
        env.insertTable(m);
    };
    add(QStringLiteral("Alpha"), QStringLiteral("Williams"), QStringLiteral("Bally"), QStringLiteral("1980"), true,
        true, QStringLiteral("2002-04-06 00:00:00"), 3, QStringLiteral("2024-01-01 00:00:00"));
    add(QStringLiteral("Beta"), QStringLiteral("O'Brien"), QStringLiteral("Gottlieb|Premier"), QStringLiteral("1990"),
        false, false, QStringLiteral("2002-04-06 10:00:00"), 0, QStringLiteral("2024-02-01 00:00:00"));
    add(QStringLiteral("Gamma"), QStringLiteral(""), QStringLiteral("Stern"), QStringLiteral("2005"), false, true,
        QStringLiteral("2010-01-01"), 0, QStringLiteral("2024-03-15 00:00:00"));
    add(QStringLiteral("Delta"), QVariant(), QStringLiteral("bally"), QStringLiteral("980"), true, false, QVariant(),
        QVariant(), QStringLiteral("2024-03-15 00:00:00"));
    add(QStringLiteral("Epsilon"), QStringLiteral("Nordle"), QStringLiteral("Sega"), QStringLiteral("1999"), false,
        false, QStringLiteral("2020-12-31 23:59:59"), 12, QStringLiteral("2023-12-31 00:00:00"));
}

// Tables as another tool makes it: plain TEXT columns, yes/no without a check.
bool fillHandMade(CatalogueDatabase& db, const QString& file)
{
    if (!db.open(file, nullptr, true)
        || !CatalogueSql::execute(
            db,
            QStringLiteral("CREATE TABLE Tables (ID INTEGER PRIMARY KEY, DisplayName TEXT, FileName TEXT, "
                           "Version TEXT, Author TEXT, Company TEXT, Year TEXT, ImageFile TEXT, "
                           "FlyerFile TEXT, Notes TEXT, PinMame, Favorite)")))
        return false;
    applyUpgrade(db, pendingUpgrade(db), QDate::currentDate()); // a new catalogue: no row to date
    const QList<QVariantList> rows = {
        {QStringLiteral("Zz"), QStringLiteral("Williams"), QStringLiteral("Bally"), -1, QStringLiteral("True")},
        {QStringLiteral("Ätna"), QStringLiteral("MÜLLER"), QStringLiteral("Stern"), QStringLiteral("True"), QVariant()},
        {QStringLiteral("ätna"), QStringLiteral("Müller"), QStringLiteral("stern"), QVariant(), 0},
        {QStringLiteral("Alpha"), QStringLiteral("müller"), QStringLiteral("Gottlieb"), 0, 1},
        {QStringLiteral("Bravo"), QStringLiteral("williams"), QStringLiteral("Bally"), 1, QStringLiteral("False")},
    };
    for (const QVariantList& r : rows)
        if (!CatalogueSql::execute(
                db,
                QStringLiteral("INSERT INTO Tables (DisplayName, Author, Company, PinMame, Favorite) "
                               "VALUES (?, ?, ?, ?, ?)"),
                r))
            return false;
    return true;
}

// The display names the filter and order pass, in order; the failure's text instead.
QStringList filteredNames(CatalogueDatabase& db, const QString& key, const QString& op, const QString& value,
                          const QString& order = QStringLiteral("Table Name"),
                          const QString& direction = QStringLiteral("Asc"))
{
    DbError error;
    const auto filter = tableFilter(key, value, op, &error);
    const auto sorted = filter ? tableOrder(order, direction, &error) : std::nullopt;
    if (!filter || !sorted)
        return {QStringLiteral("error: ") + error.description};
    QStringList names;
    const bool walked = statements::forEachFilteredTable(
        db, *filter, *sorted, {TableColumn::ID, TableColumn::DisplayName},
        [&names](const TableRecord& row) {
            names << row.text(TableColumn::DisplayName);
            return true;
        },
        &error);
    if (!walked)
        return {QStringLiteral("error: ") + error.description};
    return names;
}

QStringList namesFor(TestEnvironment& env, const QString& key, const QString& op, const QString& value)
{
    return filteredNames(*env.db, key, op, value);
}

} // namespace

class TestFilterKinds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selectsTheRightRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Delta"),
                                 QStringLiteral("Epsilon"), QStringLiteral("Gamma")};
        QTest::newRow("All") << "All"
                             << "="
                             << "" << all;
        QTest::newRow("VPinMAME") << QStringLiteral("PinMame") << QStringLiteral("=") << QStringLiteral("")
                                  << QStringList{QStringLiteral("Alpha"), QStringLiteral("Delta")};
        QTest::newRow("Favorites") << QStringLiteral("Favorites") << QStringLiteral("=") << QStringLiteral("")
                                   << QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma")};
        QTest::newRow("VP Only") << QStringLiteral("VP Only") << QStringLiteral("=") << QStringLiteral("")
                                 << QStringList{QStringLiteral("Beta"), QStringLiteral("Epsilon"),
                                                QStringLiteral("Gamma")};
        QTest::newRow("Author after M") << QStringLiteral("Author") << QStringLiteral(">") << QStringLiteral("M")
                                        << QStringList{QStringLiteral("Beta"), QStringLiteral("Epsilon"),
                                                       QStringLiteral("Alpha")};
        QTest::newRow("Author empty text") << QStringLiteral("Author") << QStringLiteral("=") << QStringLiteral("")
                                           << QStringList{QStringLiteral("Gamma")};
        QTest::newRow("Author with quote") << QStringLiteral("Author") << QStringLiteral("=")
                                           << QStringLiteral("O'Brien") << QStringList{QStringLiteral("Beta")};
        QTest::newRow("Author any case") << QStringLiteral("Author") << QStringLiteral("=")
                                         << QStringLiteral("williams") << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("Company with pipe") << QStringLiteral("Company") << QStringLiteral("=")
                                           << QStringLiteral("Gottlieb|Premier") << QStringList{QStringLiteral("Beta")};
        QTest::newRow("Company not") << QStringLiteral("Company") << QStringLiteral("<>") << QStringLiteral("Bally")
                                     << QStringList{QStringLiteral("Beta"), QStringLiteral("Epsilon"),
                                                    QStringLiteral("Gamma")};
        QTest::newRow("Year as text") << QStringLiteral("Year") << QStringLiteral("<") << QStringLiteral("1985")
                                      << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("File date equal midnight")
            << QStringLiteral("FileDate") << QStringLiteral("=") << QStringLiteral("2002-04-06")
            << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("File date after, locale form")
            << QStringLiteral("FileDate") << QStringLiteral(">") << QStringLiteral("4/6/02")
            << QStringList{QStringLiteral("Beta"), QStringLiteral("Epsilon"), QStringLiteral("Gamma")};
        QTest::newRow("File date before, long form")
            << "FileDate"
            << "<"
            << "Wednesday, January 1, 2020"
            << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
        QTest::newRow("Played at least once")
            << QStringLiteral("TimesPlayed") << QStringLiteral("<>") << QStringLiteral("0")
            << QStringList{QStringLiteral("Alpha"), QStringLiteral("Epsilon")};
        QTest::newRow("Played more than 5") << QStringLiteral("TimesPlayed") << QStringLiteral(">")
                                            << QStringLiteral("5") << QStringList{QStringLiteral("Epsilon")};
        QTest::newRow("Added on a day") << QStringLiteral("DateAdded") << QStringLiteral("=")
                                        << QStringLiteral("3/15/2024")
                                        << QStringList{QStringLiteral("Delta"), QStringLiteral("Gamma")};
        QTest::newRow("Added after a day")
            << QStringLiteral("DateAdded") << QStringLiteral(">") << QStringLiteral("2024-02-01")
            << QStringList{QStringLiteral("Delta"), QStringLiteral("Gamma")};
        // A date typed with a time is compared with its time, as --json prints it.
        QTest::newRow("File date at a time")
            << QStringLiteral("FileDate") << QStringLiteral("=") << QStringLiteral("2002-04-06 10:00:00")
            << QStringList{QStringLiteral("Beta")};
        QTest::newRow("File date before a time")
            << QStringLiteral("FileDate") << QStringLiteral("<") << QStringLiteral("2002-04-06 09:30")
            << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("File date with T")
            << QStringLiteral("FileDate") << QStringLiteral(">") << QStringLiteral("2002-04-06T09:30")
            << QStringList{QStringLiteral("Beta"), QStringLiteral("Epsilon"), QStringLiteral("Gamma")};
        QTest::newRow("File date, locale date-time")
            << QStringLiteral("FileDate") << QStringLiteral("=") << QStringLiteral("4/6/02 10:00 AM")
            << QStringList{QStringLiteral("Beta")};
        QTest::newRow("29 Feb 00") << QStringLiteral("FileDate") << QStringLiteral(">") << QStringLiteral("2/29/00")
                                   << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                                  QStringLiteral("Epsilon"), QStringLiteral("Gamma")};
    }
    void selectsTheRightRows()
    {
        QFETCH(QString, key);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        TestEnvironment env;
        fillFixture(env);
        QStringList got = namesFor(env, key, op, value);
        if (key == QLatin1String("Author") && op == QLatin1String(">")) {
            // Ordered by name, compared here as a set.
            got.sort();
            expected.sort();
        }
        QCOMPARE(got, expected);
    }

    void orderClauses_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name asc") << "Table Name"
                                  << "Asc"
                                  << "DisplayName Asc";
        QTest::newRow("times desc") << "Times Played"
                                    << "Desc"
                                    << "TimesPlayed Desc";
        QTest::newRow("date added") << "Date Added"
                                    << "Asc"
                                    << "DateAdded Asc";
        QTest::newRow("typed nonsense") << "Colour; DROP TABLE Tables"
                                        << "Asc"
                                        << "";
        QTest::newRow("wrong case") << "year"
                                    << "Asc"
                                    << "";
    }
    void orderClauses()
    {
        QFETCH(QString, order);
        QFETCH(QString, direction);
        QFETCH(QString, expected);
        DbError error;
        const auto sorted = tableOrder(order, direction, &error);
        const QString got = sorted
            ? columnName(sorted->column) + (sorted->descending ? QStringLiteral(" Desc") : QStringLiteral(" Asc"))
            : QString();
        QCOMPARE(got, expected);
        QCOMPARE(error.isError(), expected.isEmpty());
    }

    void validation_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("file date abc") << "FileDate"
                                       << "abc"
                                       << "Please enter a valid date";
        QTest::newRow("date added 31 Feb") << "DateAdded"
                                           << "2024-02-31"
                                           << "Please enter a valid date";
        QTest::newRow("date ok") << "DateAdded"
                                 << "2002-04-06"
                                 << "";
        QTest::newRow("times played text") << "TimesPlayed"
                                           << "many"
                                           << "Please enter a valid number";
        QTest::newRow("times played ok") << "TimesPlayed"
                                         << " 12 "
                                         << "";
        QTest::newRow("author anything") << "Author"
                                         << "'; --"
                                         << "";
    }
    void validation()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QCOMPARE(filterValidationMessage(*findFilterKind(key), value), message);
    }

    // A catalogue made by another tool (or upgraded from the twelve installed
    // columns): no NOCASE on its columns, yes/no held as -1, 'True' or NULL.
    void handMadeCatalogue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("names, accents beside their letter")
            << "All"
            << "="
            << ""
            << "Table Name"
            << "Asc"
            << QStringList{QStringLiteral("Alpha"), QStringLiteral("Ätna"), QStringLiteral("ätna"),
                           QStringLiteral("Bravo"), QStringLiteral("Zz")};
        QTest::newRow("names descending, ties by ID")
            << "All"
            << "="
            << ""
            << "Table Name"
            << "Desc"
            << QStringList{QStringLiteral("Zz"), QStringLiteral("Bravo"), QStringLiteral("Ätna"),
                           QStringLiteral("ätna"), QStringLiteral("Alpha")};
        QTest::newRow("author, accented capitals")
            << "Author"
            << "="
            << "müller"
            << "Table Name"
            << "Asc" << QStringList{QStringLiteral("Alpha"), QStringLiteral("Ätna"), QStringLiteral("ätna")};
        QTest::newRow("author, undeclared case") << "Author"
                                                 << "="
                                                 << "williams"
                                                 << "Table Name"
                                                 << "Asc" << QStringList{QStringLiteral("Bravo"), QStringLiteral("Zz")};
        QTest::newRow("author after N") << "Author"
                                        << ">"
                                        << "N"
                                        << "Table Name"
                                        << "Asc" << QStringList{QStringLiteral("Bravo"), QStringLiteral("Zz")};
        QTest::newRow("company any case") << "Company"
                                          << "="
                                          << "STERN"
                                          << "Table Name"
                                          << "Asc" << QStringList{QStringLiteral("Ätna"), QStringLiteral("ätna")};
        QTest::newRow("VPinMAME: -1, True and 1")
            << "PinMame"
            << "="
            << ""
            << "Table Name"
            << "Asc" << QStringList{QStringLiteral("Ätna"), QStringLiteral("Bravo"), QStringLiteral("Zz")};
        QTest::newRow("VP Only: 0 and NULL") << "VP Only"
                                             << "="
                                             << ""
                                             << "Table Name"
                                             << "Asc" << QStringList{QStringLiteral("Alpha"), QStringLiteral("ätna")};
        QTest::newRow("Favorites: True and 1") << "Favorites"
                                               << "="
                                               << ""
                                               << "Table Name"
                                               << "Asc" << QStringList{QStringLiteral("Alpha"), QStringLiteral("Zz")};
        QTest::newRow("author order, ties by ID")
            << "All"
            << "="
            << ""
            << "Author"
            << "Asc"
            << QStringList{QStringLiteral("Ätna"), QStringLiteral("ätna"), QStringLiteral("Alpha"),
                           QStringLiteral("Zz"), QStringLiteral("Bravo")};
    }
    void handMadeCatalogue()
    {
        QFETCH(QString, key);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, order);
        QFETCH(QString, direction);
        QFETCH(QStringList, expected);
        TestEnvironment env(false);
        CatalogueDatabase db;
        QVERIFY(fillHandMade(db, env.path(QStringLiteral("pinball.mdb"))));
        QCOMPARE(filteredNames(db, key, op, value, order, direction), expected);
    }

    // --json (and the tree's icon, through the same isYes) reads a yes/no value as
    // the filters select it.
    void jsonReadsYesNoAsTheFiltersDo()
    {
        TestEnvironment env(false);
        CatalogueDatabase db;
        QVERIFY(fillHandMade(db, env.path(QStringLiteral("pinball.mdb"))));
        const auto all = CatalogueSql::query(db, QStringLiteral("SELECT * FROM Tables"));
        QVERIFY(all);
        const QJsonArray listed = QJsonDocument::fromJson(rowsToJson(*all).toUtf8()).array();
        QCOMPARE(listed.size(), 5);
        for (const auto& [key, column] : {std::pair{"PinMame", "PinMame"}, std::pair{"Favorites", "Favorite"}}) {
            const QStringList names = filteredNames(db, QString::fromLatin1(key), QStringLiteral("="), {});
            for (const QJsonValue& row : listed) {
                const QJsonObject o = row.toObject();
                QCOMPARE(o.value(QLatin1String(column)).toBool(), names.contains(o.value(u"DisplayName").toString()));
                QVERIFY(o.value(QLatin1String(column)).isBool());
            }
        }
    }

    void distinctValuesFoldCase()
    {
        TestEnvironment env(false);
        CatalogueDatabase db;
        QVERIFY(fillHandMade(db, env.path(QStringLiteral("pinball.mdb"))));
        const auto values = statements::distinctFilterValues(db, TableColumn::Author);
        QVERIFY(values);
        QCOMPARE(values->size(), 2); // one Müller, one Williams
        QCOMPARE(values->at(0).toString().toLower(), QStringLiteral("müller"));
        QCOMPARE(values->at(1).toString().toLower(), QStringLiteral("williams"));
    }

    void distinctValuesLeaveOutNullAndEmpty()
    {
        TestEnvironment env;
        fillFixture(env);
        const auto rows = statements::distinctFilterValues(*env.db, TableColumn::Author);
        QVERIFY(rows);
        QStringList values;
        for (const QVariant& v : *rows)
            values << v.toString();
        QCOMPARE(values,
                 (QStringList{QStringLiteral("Nordle"), QStringLiteral("O'Brien"), QStringLiteral("Williams")}));
    }
};

LUDORA_TEST_MAIN(TestFilterKinds)
#include "test_filterkinds.moc"
