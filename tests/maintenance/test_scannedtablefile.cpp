#include "catalogue/catalogdates.h"
#include "maintenance/clscrc.h"
#include "maintenance/scannedtablefile.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "test_crcsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <ctime>
#include <sys/stat.h>

using namespace ludora;

namespace {

// Sets the process's time zone for both localtime_r and QDateTime.
class ZoneGuard {
public:
    explicit ZoneGuard(const QByteArray& zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~ZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestScannedTableFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::dropFileOverrideCapabilities(); }

    // The date text of a file time is the one QFileInfo's local time gives,
    // across daylight-saving changes, odd offsets and dates far from today.
    void fileDateIsQtsLocalTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("UTC epoch") << QByteArray("UTC") << qint64(0);
        QTest::newRow("Berlin before spring change") << QByteArray("Europe/Berlin") << qint64(1616893199);
        QTest::newRow("Berlin after spring change") << QByteArray("Europe/Berlin") << qint64(1616893200);
        QTest::newRow("Berlin autumn, first 02:30") << QByteArray("Europe/Berlin") << qint64(1635640200);
        QTest::newRow("Berlin autumn, second 02:30") << QByteArray("Europe/Berlin") << qint64(1635643800);
        QTest::newRow("St John's half hour") << QByteArray("America/St_Johns") << qint64(1700000000);
        QTest::newRow("Lord Howe half-hour summer") << QByteArray("Australia/Lord_Howe") << qint64(1672531200);
        QTest::newRow("Kathmandu quarter hour") << QByteArray("Asia/Kathmandu") << qint64(1234567890);
        QTest::newRow("before 1970") << QByteArray("America/New_York") << qint64(-1);
        QTest::newRow("1901") << QByteArray("Europe/Paris") << qint64(-2145916800);
        QTest::newRow("after 2038") << QByteArray("Europe/London") << qint64(4102444800);
        QTest::newRow("POSIX rule") << QByteArray("EST5EDT,M3.2.0,M11.1.0") << qint64(1710054000);
    }
    void fileDateIsQtsLocalTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, seconds);
        const ZoneGuard guard(zone);
        QCOMPARE(catalogueDateOfFileTime(seconds), toCatalogueDate(QDateTime::fromSecsSinceEpoch(seconds)));

        // And a real file's date, as QFileInfo reads it.
        test::TestEnvironment env;
        const QString path = env.writeFile(QStringLiteral("t.vpt"), "123456789");
        const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        }
        clsCRC crc;
        const ScannedTableFile read = readScannedTableFile(path, crc, {});
        QVERIFY(read.present);
        QCOMPARE(read.fileDate, toCatalogueDate(when));
        // QFileInfo takes a time of exactly the epoch for "unknown"; the scan
        // stores the date the file has.
        const QDateTime info = QFileInfo(path).lastModified();
        if (info.isValid())
            QCOMPARE(read.fileDate, toCatalogueDate(info));
        else
            QCOMPARE(seconds, qint64(0));
    }

    // What the scan learns from one file, for every kind of file it may meet.
    void readsEachKindOfFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("crcText"); // "clsCRC": the same as clsCRC's
        QTest::addColumn<bool>("bytesKept");
        QTest::newRow("small") << "small" << true << "clsCRC" << true;
        QTest::newRow("empty") << "empty" << true << "0" << false;
        QTest::newRow("large") << "large" << true << "clsCRC" << false;
        QTest::newRow("missing") << "missing" << false << "" << false;
        QTest::newRow("folder") << "folder" << false << "" << false;
        QTest::newRow("fifo") << "fifo" << false << "" << false;
        QTest::newRow("unreadable") << "unreadable" << true << "0" << false;
    }
    void readsEachKindOfFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, present);
        QFETCH(QString, crcText);
        QFETCH(bool, bytesKept);
        test::TestEnvironment env;
        const QString path = env.path(QStringLiteral("t.vpt"));
        QByteArray content;
        if (kind == QLatin1String("small")) {
            content = QByteArray(50000, 'a') + "end";
        } else if (kind == QLatin1String("large")) {
            content = QByteArray(int(kWholeReadLimit) + 5, 'b');
        } else if (kind == QLatin1String("unreadable")) {
            content = "123456789";
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        }
        if (kind == QLatin1String("small") || kind == QLatin1String("large") || kind == QLatin1String("empty")
            || kind == QLatin1String("unreadable"))
            env.writeFile(QStringLiteral("t.vpt"), content);
        if (kind == QLatin1String("unreadable") && !test::makeUnreadable(path))
            QSKIP("this process can read every file");

        clsCRC crc;
        int announced = 0;
        const ScannedTableFile read = readScannedTableFile(path, crc, [&] { ++announced; });
        QCOMPARE(read.present, present);
        QCOMPARE(announced, kind == QLatin1String("large") ? 1 : 0);
        if (!present) {
            QCOMPARE(read.why, QStringLiteral("File not found"));
            return;
        }
        clsCRC reference;
        const QString expected =
            crcText == QLatin1String("clsCRC") ? CatalogueCrcText(reference.CalculateFile(path)) : crcText;
        QCOMPARE(CatalogueCrcText(read.crc), expected);
        QCOMPARE(read.fileDate, toCatalogueDate(QFileInfo(path).lastModified()));
        QCOMPARE(read.bytes.isEmpty(), !bytesKept);
        if (bytesKept)
            QCOMPARE(read.bytes, content);
    }
};

LUDORA_TEST_MAIN(TestScannedTableFile)
#include "test_scannedtablefile.moc"
