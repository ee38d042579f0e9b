#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/rowset.h"
#include "core/cli.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace ludora;

namespace {

// Three columns of each kind --json knows, in the order a SELECT * gives them.
const QStringList kColumns = {QStringLiteral("ID"),   QStringLiteral("DisplayName"), QStringLiteral("PinMame"),
                              QStringLiteral("Year"), QStringLiteral("TimesPlayed"), QStringLiteral("Favorite")};

QString writeRows(const QList<QVariantList>& rows)
{
    QList<QVariant> values;
    for (const QVariantList& row : rows)
        values += row;
    return rowsToJson(RowSet(kColumns, values));
}

// The rows of the table Rows written both ways: straight from the catalogue's
// values, and through QVariant as every other listing writes them.
struct BothWays {
    JsonRowWriter direct;
    JsonRowWriter asValues;
    bool read = false;
};

BothWays writeBothWays(CatalogueDatabase& db)
{
    BothWays w;
    w.read = CatalogueSql::forEachSortedRow(db, QStringLiteral("SELECT * FROM Rows ORDER BY 1"), {},
                                            [&](const CatalogueRow& row) {
                                                if (w.direct.rowCount() == 0) {
                                                    QStringList columns;
                                                    for (int c = 0; c < row.columnCount(); ++c)
                                                        columns << row.columnName(c);
                                                    w.direct.setColumns(columns);
                                                    w.asValues.setColumns(columns);
                                                }
                                                w.direct.addRow(row);
                                                w.asValues.addRow([&](int c) { return row.value(c); });
                                                return true;
                                            });
    w.direct.finish();
    w.asValues.finish();
    return w;
}

} // namespace

class TestJsonRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The listing is written without QJsonDocument but must read as its
    // indented form of the same rows, byte for byte.
    void writesWhatQJsonDocumentWrites_data()
    {
        QTest::addColumn<QVariant>("text"); // a DisplayName as the catalogue gives it
        QTest::addColumn<QJsonValue>("expected"); // as JSON
        QTest::addColumn<QVariant>("yes"); // a PinMame value
        QTest::addColumn<bool>("isYes");
        QTest::addColumn<QVariant>("number"); // a TimesPlayed value
        QTest::addColumn<QJsonValue>("count");
        QTest::newRow("plain") << QVariant(QStringLiteral("Attack from Mars"))
                               << QJsonValue(QStringLiteral("Attack from Mars")) << QVariant(qlonglong(1)) << true
                               << QVariant(qlonglong(7)) << QJsonValue(qint64(7));
        QTest::newRow("quotes and backslashes")
            << QVariant(QStringLiteral("The \"Getaway\" C:\\Tables\\ /x"))
            << QJsonValue(QStringLiteral("The \"Getaway\" C:\\Tables\\ /x")) << QVariant(qlonglong(-1)) << true
            << QVariant(qlonglong(0)) << QJsonValue(qint64(0));
        const QString controls =
            QStringLiteral("one\ntwo\r\nthree\tfour\bfive\fsix") + QChar(1) + QChar(0x1B) + QChar(0x1F);
        QTest::newRow("control characters")
            << QVariant(controls) << QJsonValue(controls) << QVariant(QStringLiteral("True")) << true
            << QVariant(qlonglong(-5)) << QJsonValue(qint64(-5));
        const QString letters = QString::fromUtf8("\u00e9\u05e9\u202e\u2028\ufeff \U0001F3B1\U0001F1EF\U0001F1F5");
        QTest::newRow("letters beyond ASCII")
            << QVariant(letters) << QJsonValue(letters) << QVariant(QStringLiteral("no")) << false
            << QVariant(qlonglong(9223372036854775807LL)) << QJsonValue(qint64(9223372036854775807LL));
        const QString halfPair = QStringLiteral("a") + QChar(0xD83C) + QStringLiteral("b") + QChar(0xDC00);
        QTest::newRow("half a surrogate pair")
            << QVariant(halfPair) << QJsonValue(halfPair) << QVariant(qlonglong(0)) << false
            << QVariant(qlonglong(-9223372036854775807LL - 1)) << QJsonValue(qint64(-9223372036854775807LL - 1));
        QTest::newRow("empty and null") << QVariant(QString(QLatin1String("")))
                                        << QJsonValue(QString(QLatin1String("")))
                                        << QVariant(QMetaType::fromType<QString>()) << false
                                        << QVariant(QMetaType::fromType<QString>()) << QJsonValue(QJsonValue::Null);
        QTest::newRow("numbers in text columns")
            << QVariant(1.5e-7) << QJsonValue(QStringLiteral("1.5e-07")) << QVariant(2.5) << true
            << QVariant(QStringLiteral("12")) << QJsonValue(qint64(12));
    }

    void writesWhatQJsonDocumentWrites()
    {
        QFETCH(QVariant, text);
        QFETCH(QJsonValue, expected);
        QFETCH(QVariant, yes);
        QFETCH(bool, isYes);
        QFETCH(QVariant, number);
        QFETCH(QJsonValue, count);
        const QString written = writeRows(
            {{qlonglong(3), text, yes, QStringLiteral("1997"), number, QVariant(QMetaType::fromType<QString>())},
             {qlonglong(4), QStringLiteral("Next"), qlonglong(0), QVariant(QMetaType::fromType<QString>()),
              qlonglong(1), qlonglong(1)}});
        QJsonObject first{{QStringLiteral("ID"), 3},
                          {QStringLiteral("DisplayName"), expected},
                          {QStringLiteral("PinMame"), isYes},
                          {QStringLiteral("Year"), QStringLiteral("1997")},
                          {QStringLiteral("TimesPlayed"), count},
                          {QStringLiteral("Favorite"), false}};
        QJsonObject second{{QStringLiteral("ID"), 4},          {QStringLiteral("DisplayName"), QStringLiteral("Next")},
                           {QStringLiteral("PinMame"), false}, {QStringLiteral("Year"), QJsonValue::Null},
                           {QStringLiteral("TimesPlayed"), 1}, {QStringLiteral("Favorite"), true}};
        QCOMPARE(written, QString::fromUtf8(QJsonDocument(QJsonArray{first, second}).toJson(QJsonDocument::Indented)));
    }

    void noRowsIsAnEmptyArray()
    {
        QCOMPARE(writeRows({}), QString::fromUtf8(QJsonDocument(QJsonArray()).toJson(QJsonDocument::Indented)));
    }

    // DEL and the C1 codes are legal raw in JSON but a terminal may act on them:
    // they are written as escapes and read back as the same text.
    void terminalCodesAreEscaped()
    {
        QString codes = QStringLiteral("csi");
        for (char16_t u = 0x7F; u <= 0x9F; ++u)
            codes += QChar(u);
        codes += QStringLiteral("\u00a0end");
        const QString written =
            writeRows({{qlonglong(1), codes, qlonglong(0), QStringLiteral("1990"), qlonglong(0), qlonglong(0)}});
        for (char16_t u = 0x7F; u <= 0x9F; ++u)
            QVERIFY2(!written.contains(QChar(u)), qPrintable(QString::number(u, 16)));
        QVERIFY(written.contains(QStringLiteral("\\u009b")));
        const QJsonArray back = QJsonDocument::fromJson(written.toUtf8()).array();
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].toObject().value(QStringLiteral("DisplayName")).toString(), codes);
    }

    // list --json writes rows straight from the catalogue's UTF-8: whatever the
    // catalogue holds (text that is not clean UTF-8, numbers and blobs where
    // text belongs, NULL), the bytes are those of the rows read as values.
    void catalogueRowsWriteAsTheirValues_data()
    {
        QTest::addColumn<QString>("value"); // an SQL expression put in every column
        for (const char* v : {"'Attack from Mars'",
                              "'The \"Getaway\" C:\\x'",
                              "'\u00c4tna Stra\u00dfe \U0001F3B1'",
                              "CAST(x'C3' AS TEXT)",
                              "CAST(x'EDA080' AS TEXT)",
                              "CAST(x'C0AF' AS TEXT)",
                              "CAST(x'F4908080' AS TEXT)",
                              "CAST(x'E282' AS TEXT)",
                              "CAST(x'410042' AS TEXT)",
                              "CAST(x'EFBFBE' AS TEXT)",
                              "CAST(x'EFB79041' AS TEXT)",
                              "CAST(x'EFBBBF41' AS TEXT)",
                              "CAST(x'C29FC2A0' AS TEXT)",
                              "CAST(x'7F010A09' AS TEXT)",
                              "12",
                              "-3",
                              "2.5",
                              "NULL",
                              "x'00FF'",
                              "'yes'",
                              "' 1 '",
                              "''"})
            QTest::newRow(v) << QString::fromUtf8(v);
    }

    void catalogueRowsWriteAsTheirValues()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CatalogueDatabase db;
        QVERIFY(db.open(dir.filePath(QStringLiteral("rows.mdb")), nullptr, true));
        // Columns without a type keep every value as it was given.
        QVERIFY(CatalogueSql::execute(db, QStringLiteral("CREATE TABLE Rows (ID, DisplayName, PinMame, TimesPlayed)")));
        QVERIFY(CatalogueSql::execute(db, QStringLiteral("INSERT INTO Rows VALUES (%1, %1, %1, %1)").arg(value)));
        BothWays written = writeBothWays(db);
        QVERIFY(written.read);
        QCOMPARE(written.direct.rowCount(), 1);
        QCOMPARE(written.direct.text(), written.asValues.text());
    }

    // Rows mixing both paths (a value that takes the general path, then long
    // text written straight from the catalogue), several rows one after another.
    void mixedRowsWriteAsTheirValues()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CatalogueDatabase db;
        QVERIFY(db.open(dir.filePath(QStringLiteral("rows.mdb")), nullptr, true));
        QVERIFY(CatalogueSql::execute(db, QStringLiteral("CREATE TABLE Rows (ID, Author, DisplayName, PinMame)")));
        for (int i = 0; i < 3; ++i)
            QVERIFY(CatalogueSql::execute(
                db, QStringLiteral("INSERT INTO Rows VALUES (%1, CAST(x'C3' AS TEXT), ?, 2.5)").arg(i),
                {QVariant(QString(4000, QLatin1Char('"')).append(QString(3000, QChar(0x00C4))))}));
        BothWays written = writeBothWays(db);
        QVERIFY(written.read);
        QCOMPARE(written.direct.rowCount(), 3);
        QCOMPARE(written.direct.text(), written.asValues.text());
    }
};

LUDORA_TEST_MAIN(TestJsonRows)
#include "test_jsonrows.moc"
