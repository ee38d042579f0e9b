// The tree's compact rows: every table gives back exactly what its row held,
// whatever its neighbours share with it or how its file name is written.

#include "browser/ui/treerows.h"
#include "support/testmain.h"

#include <QVariantList>

using namespace ludora;

namespace {

// A row of the tree's statement.
struct Row : TableRecord {
    Row& with(TableColumn column, const QVariant& value)
    {
        set(column, value);
        return *this;
    }
};

Row table(qint64 id, const QString& name, const QString& file)
{
    return Row().with(TableColumn::ID, id).with(TableColumn::DisplayName, name).with(TableColumn::FileName, file);
}

} // namespace

class TestTreeRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // File names come back as they were written: the folder is stored once
    // for many tables, the rest per table.
    void fileNamesComeBackExactly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("a path") << "/home/pat/Tables/Attack from Mars.vpt";
        QTest::newRow("the same folder") << "/home/pat/Tables/Medieval Madness.vpx";
        QTest::newRow("written on Windows") << "C:\\Tables\\Funhouse.vpt";
        QTest::newRow("no folder") << "Theatre of Magic.vpt";
        QTest::newRow("at the root") << "/Twilight Zone.vpt";
        QTest::newRow("a folder alone") << "/home/pat/Tables/";
        QTest::newRow("accents") << QStringLiteral("/mnt/t\u00e9l\u00e9/M\u00fcller \u00c4.vpt");
        QTest::newRow("empty") << "";
    }
    void fileNamesComeBackExactly()
    {
        QFETCH(QString, file);
        TreeRows rows;
        rows.append(table(1, QStringLiteral("Before"), QStringLiteral("/home/pat/Tables/Before.vpt")));
        rows.append(table(2, QStringLiteral("This one"), file));
        rows.append(table(3, QStringLiteral("After"), QStringLiteral("/home/pat/Tables/After.vpt")));
        rows.squeeze();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.fileName(1), file);
        QCOMPARE(rows.displayName(1), QStringLiteral("This one"));
        QCOMPARE(rows.fileName(0), QStringLiteral("/home/pat/Tables/Before.vpt"));
        QCOMPARE(rows.fileName(2), QStringLiteral("/home/pat/Tables/After.vpt"));
        QCOMPARE(rows.id(1), qint64(2));
    }

    // Each table's six lines show its own values, in the locale's date words;
    // a null or unreadable value leaves nothing after the caption.
    void detailLinesShowEachTablesOwnValues()
    {
        TreeRows rows;
        rows.append(table(7, QStringLiteral("Fav"), QStringLiteral("/t/Fav.vpt"))
                        .with(TableColumn::Author, QStringLiteral("Pat"))
                        .with(TableColumn::Company, QStringLiteral("Williams"))
                        .with(TableColumn::Year, 1992)
                        .with(TableColumn::FileDate, QStringLiteral("2002-04-06 10:30:00"))
                        .with(TableColumn::LastPlayed, QStringLiteral("2024-12-18 17:45:12"))
                        .with(TableColumn::DateAdded, QStringLiteral("2024-03-15 00:00:00"))
                        .with(TableColumn::Favorite, 1)
                        .with(TableColumn::PinMame, -1));
        rows.append(table(8, QStringLiteral("Plain"), QStringLiteral("/t/Plain.vpt"))
                        .with(TableColumn::Author, QStringLiteral("Sam"))
                        .with(TableColumn::Company, QStringLiteral("Williams"))
                        .with(TableColumn::FileDate, QStringLiteral("not a date"))
                        .with(TableColumn::Favorite, QStringLiteral("False")));
        rows.append(table(9, QStringLiteral("Pat's"), QStringLiteral("/t/Pats.vpt"))
                        .with(TableColumn::Author, QStringLiteral("Pat"))
                        .with(TableColumn::DateAdded, QStringLiteral("2024-03-15")));
        rows.squeeze();

        QStringList fav, plain, pats;
        for (int line = 0; line < TreeRows::kDetailLines; ++line) {
            fav << rows.detailLine(0, line);
            plain << rows.detailLine(1, line);
            pats << rows.detailLine(2, line);
        }
        QCOMPARE(
            fav,
            (QStringList{QStringLiteral("File Date: 4/6/02 10:30:00 AM"), QStringLiteral("Author: Pat"),
                         QStringLiteral("Company: Williams"), QStringLiteral("Year: 1992"),
                         QStringLiteral("Last Played: 12/18/24 5:45:12 PM"), QStringLiteral("Date Added: 3/15/24")}));
        QCOMPARE(plain,
                 (QStringList{QStringLiteral("File Date: "), QStringLiteral("Author: Sam"),
                              QStringLiteral("Company: Williams"), QStringLiteral("Year: "),
                              QStringLiteral("Last Played: "), QStringLiteral("Date Added: ")}));
        QCOMPARE(pats,
                 (QStringList{QStringLiteral("File Date: "), QStringLiteral("Author: Pat"), QStringLiteral("Company: "),
                              QStringLiteral("Year: "), QStringLiteral("Last Played: "),
                              QStringLiteral("Date Added: 3/15/24")}));
        QVERIFY(rows.favorite(0) && rows.pinMame(0));
        QVERIFY(!rows.favorite(1) && !rows.pinMame(1));
        QCOMPARE(rows.detailLine(0, TreeRows::kDetailLines), QString());
    }

    // A saved record's new file name and a new icon change that table only.
    void aTableChangesAlone()
    {
        TreeRows rows;
        for (int i = 0; i < 3; ++i)
            rows.append(table(i + 1, QStringLiteral("T%1").arg(i), QStringLiteral("/t/T%1.vpt").arg(i)));
        rows.squeeze();
        rows.setFileName(1, QStringLiteral("/elsewhere/New.vpt"));
        rows.setImage(1, 4);
        QCOMPARE(rows.fileName(0), QStringLiteral("/t/T0.vpt"));
        QCOMPARE(rows.fileName(1), QStringLiteral("/elsewhere/New.vpt"));
        QCOMPARE(rows.fileName(2), QStringLiteral("/t/T2.vpt"));
        QCOMPARE(rows.image(0), qint8(-1));
        QCOMPARE(rows.image(1), qint8(4));
        QCOMPARE(rows.displayName(1), QStringLiteral("T1"));
    }
};

LUDORA_TEST_MAIN(TestTreeRows)
#include "test_treerows.moc"
