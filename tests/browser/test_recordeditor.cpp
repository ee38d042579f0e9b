// The Details page's record editing without its window: one table of fields
// loads, checks and saves a row, and deletes and favours tables.

#include "browser/recordeditor.h"
#include "catalogue/catalogdates.h"
#include "support/testenv.h"
#include "support/testmain.h"

using namespace ludora;
using namespace ludora::test;

namespace {

// A row whose every column holds its own text (its name, "File Date" a date).
qint64 addFullRow(TestEnvironment& env, const QString& file)
{
    QVariantMap row;
    for (const RecordField& f : recordFields())
        if (f.kind != RecordField::Kind::Key)
            row.insert(columnName(f.column), QString(columnName(f.column) + QStringLiteral(" text")));
    row.insert(QStringLiteral("FileName"), file);
    row.insert(QStringLiteral("FileDate"), QStringLiteral("2023-11-02 21:14:05"));
    row.insert(QStringLiteral("PinMame"), 1);
    row.insert(QStringLiteral("Favorite"), 0);
    return env.insertTable(row);
}

} // namespace

class TestRecordEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each box shows its own column, whatever order the row's columns come in.
    void loadsEachBoxFromItsColumn_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected"); // "%ID" for the row's key
        QTest::newRow("0 key") << 0 << "%ID";
        QTest::newRow("1 year") << 1 << "Year text";
        QTest::newRow("2 name") << 2 << "DisplayName text";
        QTest::newRow("3 file name") << 3 << "/t/afm.vpt";
        QTest::newRow("4 author") << 4 << "Author text";
        QTest::newRow("5 version") << 5 << "Version text";
        QTest::newRow("6 company") << 6 << "Company text";
        QTest::newRow("7 image") << 7 << "ImageFile text";
        QTest::newRow("8 flyer") << 8 << "FlyerFile text";
        QTest::newRow("9 notes") << 9 << "Notes text";
        QTest::newRow("10 rules file") << 10 << "RulesFile text";
        QTest::newRow("11 file date, in the locale's words") << 11 << "11/2/23 9:14:05 PM";
        QTest::newRow("12 rules text") << 12 << "RulesText text";
    }
    void loadsEachBoxFromItsColumn()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        TestEnvironment env;
        const qint64 id = addFullRow(env, QStringLiteral("/t/afm.vpt"));
        RecordEditor editor(*env.db);
        DbError error;
        QVERIFY2(editor.load(QStringLiteral("/t/afm.vpt"), &error), qPrintable(error.description));
        expected.replace(QStringLiteral("%ID"), QString::number(id));
        QCOMPARE(editor.texts()[size_t(index)], expected);
        QCOMPARE(recordField(index).index, index);
        QVERIFY(editor.pinMame());
        QVERIFY(!editor.favorite());
    }

    // A null column leaves its box empty (a null text), an unknown file is 3021.
    void loadsNullsAndRefusesUnknownFiles()
    {
        TestEnvironment env;
        env.insertTable({{QStringLiteral("FileName"), QStringLiteral("/t/bare.vpt")}});
        RecordEditor editor(*env.db);
        DbError error;
        QVERIFY(editor.load(QStringLiteral("/t/bare.vpt"), &error));
        QVERIFY(editor.texts()[4].isNull());
        QVERIFY(editor.texts()[11].isNull());
        QVERIFY(!editor.load(QStringLiteral("/t/none.vpt"), &error));
        QCOMPARE(error.number, 3021);
    }

    // Save writes each saved box to its own column as typed ('' for an empty
    // box, never NULL) and leaves the key, the file date and the rules text alone.
    void savesEachFieldToItsColumn_data()
    {
        QTest::addColumn<int>("index");
        for (const RecordField& f : recordFields())
            QTest::newRow(qPrintable(columnName(f.column))) << f.index;
    }
    void savesEachFieldToItsColumn()
    {
        QFETCH(int, index);
        TestEnvironment env;
        const qint64 id = addFullRow(env, QStringLiteral("/t/afm.vpt"));
        RecordEditor editor(*env.db);
        QVERIFY(editor.load(QStringLiteral("/t/afm.vpt"), nullptr));
        RecordTexts texts = editor.texts();
        texts[size_t(index)] = QStringLiteral("typed ' \" | text");
        texts[4] = QString(); // an emptied box is stored as ''
        DbError error;
        QVERIFY2(editor.save(id, texts, false, true, &error), qPrintable(error.description));

        const RecordField& field = recordField(index);
        const QVariant stored = env.column(id, columnName(field.column));
        if (field.savedWithRecord())
            QCOMPARE(stored.toString(), index == 4 ? QString() : QStringLiteral("typed ' \" | text"));
        else
            QVERIFY(stored.toString() != QStringLiteral("typed ' \" | text"));
        const QVariant author = env.column(id, QStringLiteral("Author"));
        QVERIFY(!author.isNull());
        QCOMPARE(author.toString(), QString());
        QCOMPARE(env.column(id, QStringLiteral("PinMame")).toInt(), 0);
        QCOMPARE(env.column(id, QStringLiteral("Favorite")).toInt(), 1);
    }

    void refusesChosenFilesThatDoNotExist_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<int>("invalid");
        QTest::newRow("all blank") << ""
                                   << "" << -1;
        QTest::newRow("blanks only") << "   "
                                     << "" << -1;
        QTest::newRow("existing") << "%PIC"
                                  << "%PIC" << -1;
        QTest::newRow("missing picture") << "/nowhere/x.png"
                                         << "%PIC" << 7;
        QTest::newRow("missing rules file") << "%PIC"
                                            << "/nowhere/r.txt" << 10;
        QTest::newRow("a folder") << "%DIR"
                                  << "" << 7;
    }
    void refusesChosenFilesThatDoNotExist()
    {
        QFETCH(QString, image);
        QFETCH(QString, rules);
        QFETCH(int, invalid);
        TestEnvironment env;
        const QString picture = env.writeFile(QStringLiteral("p/shot.png"), "png");
        auto fill = [&](QString s) {
            return s.replace(QStringLiteral("%PIC"), picture)
                .replace(QStringLiteral("%DIR"), env.path(QStringLiteral("p")));
        };
        RecordTexts texts;
        texts[7] = fill(image);
        texts[10] = fill(rules);
        texts[3] = QStringLiteral("/nowhere/table.vpt"); // the table file is never checked
        QCOMPARE(RecordEditor::invalidFileField(texts), invalid);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("key"); // -1: none
        QTest::newRow("number") << "42" << qint64(42);
        QTest::newRow("blanks around") << " 7 " << qint64(7);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("text") << "x1" << qint64(-1);
    }
    void keys()
    {
        QFETCH(QString, text);
        QFETCH(qint64, key);
        const auto got = RecordEditor::keyOf(text);
        QCOMPARE(got.value_or(-1), key);
    }

    // Rules, deletion and favourites touch the rows they name and no other;
    // a row that went away is reported (3021).
    void rulesDeleteAndFavorites()
    {
        TestEnvironment env;
        const qint64 a = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Gorgar")},
                                          {QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                                          {QStringLiteral("Favorite"), 0}});
        const qint64 b = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Gorgar")},
                                          {QStringLiteral("FileName"), QStringLiteral("/t/b.vpt")},
                                          {QStringLiteral("Favorite"), 0}});
        const qint64 c = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Other")},
                                          {QStringLiteral("FileName"), QStringLiteral("/t/c.vpt")},
                                          {QStringLiteral("Favorite"), 0}});
        RecordEditor editor(*env.db);
        QVERIFY(editor.saveRules(c, QStringLiteral("Shoot the ramp\r\n"), nullptr));
        QCOMPARE(env.column(c, QStringLiteral("RulesText")).toString(), QStringLiteral("Shoot the ramp\r\n"));
        QVERIFY(editor.setFavorite(QStringLiteral("Gorgar"), true));
        QCOMPARE(env.column(a, QStringLiteral("Favorite")).toInt(), 1);
        QCOMPARE(env.column(b, QStringLiteral("Favorite")).toInt(), 1);
        QCOMPARE(env.column(c, QStringLiteral("Favorite")).toInt(), 0);
        QVERIFY(editor.setFavorite(QStringLiteral("Gorgar"), false));
        QCOMPARE(env.column(b, QStringLiteral("Favorite")).toInt(), 0);

        int deleted = 0;
        QVERIFY(editor.remove(a, nullptr, &deleted));
        QCOMPARE(deleted, 1);
        QCOMPARE(env.rowCount(), 2);
        DbError error;
        QVERIFY(!editor.save(a, RecordTexts(), false, false, &error));
        QCOMPARE(error.number, 3021);
    }
};

LUDORA_TEST_MAIN(TestRecordEditor)
#include "test_recordeditor.moc"
