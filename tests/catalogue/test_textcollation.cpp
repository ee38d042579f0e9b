#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/pathparts.h"
#include "catalogue/textcollation.h"
#include "catalogue/yesno.h"
#include "support/testenv.h"
#include "support/testmain.h"

using namespace ludora;
using namespace ludora::test;

namespace {

int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

// The catalogue's comparison of names, its reading of yes/no values and its path split.
class TestTextCollation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compares_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("ascii case") << "williams"
                                    << "Williams" << 0;
        QTest::newRow("accented capitals") << "MÜLLER"
                                           << "müller" << 0;
        QTest::newRow("accent beside its letter") << "Ätna"
                                                  << "Zz" << -1;
        QTest::newRow("accent after the plain letter") << "Atna"
                                                       << "Ätna" << -1;
        QTest::newRow("accent before the next letter") << "Ätna"
                                                       << "Atnb" << -1;
        QTest::newRow("sharp s as ss") << "Straße"
                                       << "Strasse" << 1;
        QTest::newRow("sharp s beside ss") << "Straße"
                                           << "Strast" << -1;
        QTest::newRow("greek case") << "ΑΘΗΝΑ"
                                    << "αθηνα" << 0;
        QTest::newRow("cyrillic case") << "МОСКВА"
                                       << "москва" << 0;
        QTest::newRow("prefix") << "Gorgar"
                                << "Gorgar 2" << -1;
        QTest::newRow("ascii order") << "Bally"
                                     << "ballz" << -1;
        QTest::newRow("accent then ascii tail") << "Éa"
                                                << "eb" << -1;
        QTest::newRow("empty") << ""
                               << "a" << -1;
        QTest::newRow("both empty") << ""
                                    << "" << 0;
    }
    void compares()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(sign(compareCatalogueText(a, b)), expected);
        QCOMPARE(sign(compareCatalogueText(b, a)), -expected);
    }

    void invalidUtf8IsOrderedNotCrashed()
    {
        const char bad[] = "\xC3"; // a lead byte at the end
        const char worse[] = "a\x80\xFF"; // stray continuation and a byte never valid
        QVERIFY(compareCatalogueText(bad, 1, "a", 1) != 0);
        QCOMPARE(compareCatalogueText(worse, 3, worse, 3), 0);
        QVERIFY(compareCatalogueText(worse, 3, "a", 1) > 0);
    }

    void yesNo_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("yes");
        QTest::newRow("old engine's -1") << QVariant(qlonglong(-1)) << true;
        QTest::newRow("1") << QVariant(qlonglong(1)) << true;
        QTest::newRow("0") << QVariant(qlonglong(0)) << false;
        QTest::newRow("True") << QVariant(QStringLiteral("True")) << true;
        QTest::newRow("false text") << QVariant(QStringLiteral("False")) << false;
        QTest::newRow("-1 text") << QVariant(QStringLiteral("-1")) << true;
        QTest::newRow("0 text") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("garbage") << QVariant(QStringLiteral("garbage")) << false;
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("bool") << QVariant(true) << true;
    }
    void yesNo()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, yes);
        QCOMPARE(isYes(value), yes);
        // The statements read the stored value the same way.
        TestEnvironment env(false);
        CatalogueDatabase db;
        QVERIFY(db.open(env.path(QStringLiteral("y.db")), nullptr, true));
        const auto rows =
            CatalogueSql::query(db, QStringLiteral("SELECT ") + yesCondition(QStringLiteral("?")), {value});
        QVERIFY(rows);
        QCOMPARE(rows->value(0, 0).toInt() != 0, yes);
    }
};

LUDORA_TEST_MAIN(TestTextCollation)
#include "test_textcollation.moc"
