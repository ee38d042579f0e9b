// Hostile texts: names, paths and values with quotes, SQL punctuation, pattern
// characters, NUL, line breaks, right-to-left marks, emoji and 100,000
// characters, through the filter statements, the record save, the command line
// and the import. Each is taken literally and stored as typed; no other row moves.

#include "core/cli.h"
#include "catalogue/cataloguesql.h"
#include "browser/filterkinds.h"
#include "browser/ui/detailshost.h"
#include "browser/ui/detailspanel.h"
#include "catalogue/dberror.h"
#include "catalogue/schema.h"
#include "import/vplauncherimport.h"
#include "reliability/reliabilitysupport.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "vptinfo/bulkupdate.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace ludora;
using namespace ludora::test;

namespace {

// The texts every test here feeds in, by name.
QList<QPair<const char*, QString>> hostileTexts()
{
    return {
        {"apostrophe", QStringLiteral("Bram Stoker's Dracula")},
        {"double quotes", QStringLiteral("The \"Getaway\" High Speed II")},
        {"statement end and comment", QStringLiteral("x'; DROP TABLE Tables; --")},
        {"pattern characters", QStringLiteral("100% _Pin_ [a-z]* ?")},
        {"pipe and backslash", QStringLiteral("C:\\Tables\\a|b\\")},
        {"number signs and dates", QStringLiteral("#2024-01-01# or 1=1")},
        {"NUL inside", QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after")},
        {"line breaks", QStringLiteral("one\ntwo\r\nthree\rfour")},
        {"right to left",
         QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u202eevil\u202c \u0645\u0631\u062d\u0628\u0627")},
        {"emoji", QString::fromUtf8("\U0001F3B1 Pinball \U0001F47E\U0001F1EF\U0001F1F5")},
        {"100,000 characters", QString(99999, QLatin1Char('x')) + QLatin1Char('\'')},
    };
}

void addHostileRows()
{
    QTest::addColumn<QString>("value");
    for (const auto& [name, text] : hostileTexts())
        QTest::newRow(name) << text;
}

// Three rows: the one carrying the value, a plain neighbour, and one whose
// columns are null.
struct Catalogue {
    explicit Catalogue(const QString& value)
    {
        // Every row has its date added: the program gives one at start-up to rows without.
        target = env.insertTable({{QStringLiteral("DisplayName"), value},
                                  {QStringLiteral("FileName"), QStringLiteral("/t/target.vpt")},
                                  {QStringLiteral("Author"), value},
                                  {QStringLiteral("Company"), value},
                                  {QStringLiteral("Year"), value},
                                  {QStringLiteral("Notes"), value},
                                  {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
        plain = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Plain")},
                                 {QStringLiteral("FileName"), QStringLiteral("/t/plain.vpt")},
                                 {QStringLiteral("Author"), QStringLiteral("Plain")},
                                 {QStringLiteral("Company"), QStringLiteral("Plain")},
                                 {QStringLiteral("Year"), QStringLiteral("1990")},
                                 {QStringLiteral("Notes"), QStringLiteral("plain")},
                                 {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
        empty = env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/empty.vpt")},
                                 {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    }
    TestEnvironment env;
    qint64 target = 0, plain = 0, empty = 0;
};

// The IDs the filter passes, by name; nullopt (and the reason) when refused.
std::optional<QList<qint64>> filteredIds(CatalogueDatabase& db, const QString& key, const QString& op,
                                         const QString& value, DbError* error)
{
    const auto filter = tableFilter(key, value, op, error);
    const auto order = tableOrder(QStringLiteral("Table Name"), QStringLiteral("Asc"), error);
    if (!filter || !order)
        return std::nullopt;
    QList<qint64> out;
    if (!statements::forEachFilteredTable(
            db, *filter, *order, {TableColumn::ID},
            [&out](const TableRecord& row) {
                out << row.id();
                return true;
            },
            error))
        return std::nullopt;
    return out;
}

} // namespace

class TestHostileText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filterStatementsTakeValuesLiterally_data() { addHostileRows(); }
    void filterStatementsTakeValuesLiterally();
    void listCommandTakesValuesLiterally_data();
    void listCommandTakesValuesLiterally();
    void listJsonIsTheWholeArray();
    void recordSaveStoresAsTyped_data() { addHostileRows(); }
    void recordSaveStoresAsTyped();
    void importMatchesNamesLiterally_data();
    void importMatchesNamesLiterally();
    void importStoresLongFields();
    void streamTextsStoredAsWritten_data() { addHostileRows(); }
    void streamTextsStoredAsWritten();
};

void TestHostileText::filterStatementsTakeValuesLiterally()
{
    QFETCH(QString, value);
    Catalogue c(value);
    const QStringList before = dumpRows(*c.env.db);
    for (const QString& key : {QStringLiteral("Author"), QStringLiteral("Company"), QStringLiteral("Year")}) {
        const FilterKind* kind = findFilterKind(key);
        QVERIFY(kind);
        QCOMPARE(filterValidationMessage(*kind, value), QString());

        DbError error;
        const auto hit = filteredIds(*c.env.db, key, QStringLiteral("="), value, &error);
        QVERIFY2(hit, qPrintable(error.description));
        QCOMPARE(*hit, QList<qint64>{c.target});

        const auto rest = filteredIds(*c.env.db, key, QStringLiteral("<>"), value, &error);
        QVERIFY2(rest, qPrintable(error.description));
        QCOMPARE(*rest, QList<qint64>{c.plain});
    }
    QCOMPARE(dumpRows(*c.env.db), before);
}

void TestHostileText::listCommandTakesValuesLiterally_data()
{
    // A NUL cannot travel in a program argument; every other text can.
    QTest::addColumn<QString>("value");
    for (const auto& [name, text] : hostileTexts())
        if (!text.contains(QChar(u'\0')))
            QTest::newRow(name) << text;
}

void TestHostileText::listCommandTakesValuesLiterally()
{
    QFETCH(QString, value);
    Catalogue c(value);
    const QStringList before = dumpRows(*c.env.db);
    const Run r = runLudora(c.env.root(),
                            {QStringLiteral("list"), QStringLiteral("--filter"), QStringLiteral("Author"),
                             QStringLiteral("--value"), value, QStringLiteral("--json")});
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].toObject().value(QStringLiteral("ID")).toInteger(), c.target);
    QCOMPARE(rows[0].toObject().value(QStringLiteral("Author")).toString(), value);
    QCOMPARE(dumpRows(*c.env.db), before);
}

void TestHostileText::listJsonIsTheWholeArray()
{
    // The listing is written row by row; it must be the very array the rows
    // make as a whole, hostile texts and all (and an empty array when none match).
    Catalogue c(hostileTexts()[2].second);
    for (const auto& [name, text] : hostileTexts())
        c.env.insertTable({{QStringLiteral("DisplayName"), text},
                           {QStringLiteral("Author"), text},
                           {QStringLiteral("FileName"), QString(QStringLiteral("/t/") + QString::fromUtf8(name))},
                           {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    const auto rows =
        CatalogueSql::query(*c.env.db,
                            QStringLiteral("SELECT ") + listedColumns().join(QStringLiteral(", "))
                                + QStringLiteral(" FROM Tables ORDER BY DisplayName COLLATE LUDORA_TEXT, ID"));
    QVERIFY(rows && rows->rowCount() > 10);
    const Run all = runLudora(c.env.root(), {QStringLiteral("list"), QStringLiteral("--json")});
    QCOMPARE(all.exitCode, 0);
    QCOMPARE(all.out, rowsToJson(*rows));
    const Run none = runLudora(c.env.root(),
                               {QStringLiteral("list"), QStringLiteral("--json"), QStringLiteral("--filter"),
                                QStringLiteral("Year"), QStringLiteral("--value"), QStringLiteral("1066")});
    QCOMPARE(none.exitCode, 0);
    QCOMPARE(none.out, rowsToJson(RowSet()));
}

void TestHostileText::recordSaveStoresAsTyped()
{
    QFETCH(QString, value);
    Catalogue c(QStringLiteral("old"));
    FakeHost host;
    host.index = 2;
    host.tag = QStringLiteral("/t/target.vpt");
    DetailsPanel panel(c.env.ctx, host);
    panel.ShowDetails(host.tag);
    QCOMPARE(panel.detailText(0), QString::number(c.target));
    const QStringList others = dumpRows(*c.env.db, QStringLiteral("WHERE ID <> %1").arg(c.target));

    // Every free text box: year, name, file name, author, version, company, notes.
    for (int box : {1, 2, 3, 4, 5, 6, 9})
        panel.setDetailText(box, value);
    QVERIFY(panel.isDirty());
    const QString notesShown = panel.detailText(9);
    // The file name changed with the rest: the tree's node follows the row, so
    // the refill after the save shows the saved row and says nothing.
    panel.cmdChange_Click();
    LUDORA_VERIFY_PROMPTS(c.env.prompts);
    QCOMPARE(c.env.prompts.messages().size(), 0);
    QCOMPARE(host.tag, value);
    QCOMPARE(panel.detailText(0), QString::number(c.target));
    QVERIFY(!panel.isDirty());

    for (const char* column : {"Year", "DisplayName", "FileName", "Author", "Version", "Company"}) {
        const QString stored = c.env.column(c.target, QLatin1String(column)).toString();
        QCOMPARE(stored.size(), value.size());
        QCOMPARE(stored, value);
    }
    // The notes box may write line breaks its own way; what it gave back is
    // what was stored, and apart from line breaks that is every character typed.
    const QString notes = c.env.column(c.target, QStringLiteral("Notes")).toString();
    QCOMPARE(notes, notesShown);
    auto withoutBreaks = [](QString t) { return t.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')); };
    QCOMPARE(withoutBreaks(notes), withoutBreaks(value));
    QCOMPARE(dumpRows(*c.env.db, QStringLiteral("WHERE ID <> %1").arg(c.target)), others);
}

void TestHostileText::importMatchesNamesLiterally_data()
{
    // The backslash is the file's field separator and a line break ends a line,
    // so those two cannot be in a name; a NUL can.
    QTest::addColumn<QString>("value");
    for (const auto& [name, text] : hostileTexts())
        if (!text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
            QTest::newRow(name) << text;
}

void TestHostileText::importMatchesNamesLiterally()
{
    QFETCH(QString, value);
    Catalogue c(value);
    const QStringList others = dumpRows(*c.env.db, QStringLiteral("WHERE ID <> %1").arg(c.target));
    const QString line = value + QStringLiteral("\\9.9\\\\") + value + QStringLiteral("\\") + value
        + QStringLiteral("\\") + value + QStringLiteral("\\VPinMame");
    const DatImportResult r = importDatLines(*c.env.db, {line, QStringLiteral("% \\1\\\\a\\1\\b\\c")});
    QVERIFY(r.ok());
    QCOMPARE(r.updated, 1);
    QCOMPARE(r.unmatched, 1); // "%" is a name, not a pattern
    QCOMPARE(r.rowsChanged, 1);
    QCOMPARE(c.env.column(c.target, QStringLiteral("Version")).toString(), QStringLiteral("9.9"));
    QCOMPARE(c.env.column(c.target, QStringLiteral("Author")).toString(), value);
    QCOMPARE(c.env.column(c.target, QStringLiteral("Year")).toString(), value);
    QCOMPARE(c.env.column(c.target, QStringLiteral("Company")).toString(), value);
    QCOMPARE(c.env.column(c.target, QStringLiteral("PinMame")).toInt(), 1);
    QCOMPARE(dumpRows(*c.env.db, QStringLiteral("WHERE ID <> %1").arg(c.target)), others);
}

void TestHostileText::importStoresLongFields()
{
    // A 100,000-character author and a 100,000-character CRC field: the CRC
    // matches nothing, the name still does, the author is stored whole.
    Catalogue c(QStringLiteral("Target"));
    const QString author(100000, QChar(0x00e9));
    const QString crc(100000, QLatin1Char('F'));
    const DatImportResult r = importDatLines(
        *c.env.db,
        {QStringLiteral("Target\\1\\") + crc + QStringLiteral("\\") + author + QStringLiteral("\\1999\\Bally\\EM")});
    QVERIFY(r.ok());
    QCOMPARE(r.updated, 1);
    QCOMPARE(c.env.column(c.target, QStringLiteral("Author")).toString(), author);
    QCOMPARE(c.env.column(c.plain, QStringLiteral("Author")).toString(), QStringLiteral("Plain"));
}

void TestHostileText::streamTextsStoredAsWritten()
{
    // A table file whose TableInfo texts are hostile: the bulk update copies
    // them into its own row as they are (a NUL, which a stream's text never
    // keeps, dropped), and no other row changes.
    QFETCH(QString, value);
    Catalogue c(QStringLiteral("old"));
    const QString file = c.env.path(QStringLiteral("tables/hostile.vpt"));
    QVERIFY(TableFileWriter()
                .info(QStringLiteral("TableName"), value)
                .info(QStringLiteral("AuthorName"), value)
                .info(QStringLiteral("TableBlurb"), value)
                .info(QStringLiteral("CompanyYear"), value)
                .write(file));
    QVERIFY(CatalogueSql::updateRow(*c.env.db, c.target, {{QStringLiteral("FileName"), file}}));
    const QStringList others = dumpRows(*c.env.db, QStringLiteral("WHERE ID <> %1").arg(c.target));
    DbError error;
    const int changed = updateFromTableFiles(c.env.ctx, {}, &error);
    QVERIFY2(changed >= 1, qPrintable(error.description));
    QString expected = value;
    expected.remove(QChar(u'\0'));
    // A stream's bytes do not say whether they are UTF-16 or one byte per
    // character; a text of mostly emoji (like one of mostly CJK characters) has
    // neither the NUL high bytes of Latin text nor the control-like bytes of
    // Cyrillic or Hebrew, and is read as one byte per character.
    QEXPECT_FAIL("emoji", "the UTF-16 guess takes emoji-heavy text for Windows-1252", Continue);
    QCOMPARE(c.env.column(c.target, QStringLiteral("DisplayName")).toString(), expected);
    if (expected == c.env.column(c.target, QStringLiteral("DisplayName")).toString()) {
        for (const char* column : {"Author", "Notes", "Year"})
            QCOMPARE(c.env.column(c.target, QLatin1String(column)).toString(), expected);
    }
    QCOMPARE(dumpRows(*c.env.db, QStringLiteral("WHERE ID <> %1").arg(c.target)), others);
}

LUDORA_TEST_MAIN(TestHostileText)
#include "test_hostile_text.moc"
