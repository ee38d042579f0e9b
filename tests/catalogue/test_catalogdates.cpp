#include "catalogue/catalogdates.h"
#include "support/testmain.h"

using namespace ludora;

// Dates as the user types them into the date filters and the import's "after" box.
class TestCatalogDates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void typedDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // stored form, empty: no date
        QTest::newRow("iso date") << "en_US"
                                  << "2002-04-06"
                                  << "2002-04-06 00:00:00";
        QTest::newRow("iso with seconds") << "en_US"
                                          << "2002-04-06 10:00:00"
                                          << "2002-04-06 10:00:00";
        QTest::newRow("iso without seconds") << "en_US"
                                             << "2002-04-05 23:30"
                                             << "2002-04-05 23:30:00";
        QTest::newRow("iso with T") << "en_US"
                                    << "2002-04-06T10:11:12"
                                    << "2002-04-06 10:11:12";
        QTest::newRow("iso with T, no seconds") << "en_US"
                                                << "2002-04-06T10:11"
                                                << "2002-04-06 10:11:00";
        QTest::newRow("short form") << "en_US"
                                    << "4/6/02"
                                    << "2002-04-06 00:00:00";
        QTest::newRow("short date-time") << "en_US"
                                         << "4/6/02 10:15 PM"
                                         << "2002-04-06 22:15:00";
        QTest::newRow("long date-time") << "en_US"
                                        << "Saturday, April 6, 2002 10:15:30 AM"
                                        << "2002-04-06 10:15:30";
        QTest::newRow("29 Feb 00, us") << "en_US"
                                       << "2/29/00"
                                       << "2000-02-29 00:00:00";
        QTest::newRow("29 Feb 00 with a time, us") << "en_US"
                                                   << "2/29/00 1:05 AM"
                                                   << "2000-02-29 01:05:00";
        QTest::newRow("29 Feb 00, german") << "de_DE"
                                           << "29.02.00"
                                           << "2000-02-29 00:00:00";
        QTest::newRow("german date-time") << "de_DE"
                                          << "06.04.02 10:15"
                                          << "2002-04-06 10:15:00";
        QTest::newRow("two digits, last century") << "en_US"
                                                  << "4/6/85"
                                                  << "1985-04-06 00:00:00";
        QTest::newRow("29 Feb 01 is no date") << "en_US"
                                              << "2/29/01"
                                              << "";
        QTest::newRow("31 Feb is no date") << "en_US"
                                           << "2024-02-31"
                                           << "";
        QTest::newRow("bad time") << "en_US"
                                  << "2002-04-06 25:00"
                                  << "";
        QTest::newRow("words") << "en_US"
                               << "soon"
                               << "";
    }
    void typedDates()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QLocale::setDefault(QLocale(locale));
        const auto parsed = parseUserDate(text);
        QCOMPARE(parsed ? toCatalogueDate(*parsed) : QString(), expected);
    }
};

LUDORA_TEST_MAIN(TestCatalogDates)
#include "test_catalogdates.moc"
