#include "catalogue/sqlquote.h"
#include "support/testmain.h"

using namespace ludora;

class TestSqlQuote : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void doubleQuote_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "O''Brien";
        QTest::newRow("none") << "Williams"
                              << "Williams";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only quotes") << "''"
                                     << "''''";
        QTest::newRow("pipe untouched") << "a|b"
                                        << "a|b";
    }
    void doubleQuote()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(DoubleQuote(input), expected);
    }

    void chrQuote_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "O' & chr(39) & 'Brien";
        QTest::newRow("pipe") << "a|b"
                              << "a' & chr(124) & 'b";
        QTest::newRow("quote then pipe") << "'|"
                                         << "' & chr(39) & '' & chr(124) & '";
        QTest::newRow("several quotes") << "a'b'c"
                                        << "a' & chr(39) & 'b' & chr(39) & 'c";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("plain") << "Gottlieb"
                               << "Gottlieb";
    }
    void chrQuote()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ChrQuote(input), expected);
    }
};

LUDORA_TEST_MAIN(TestSqlQuote)
#include "test_sqlquote.moc"
