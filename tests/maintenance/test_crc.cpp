#include "maintenance/clscrc.h"
#include "maintenance/crcfilereader.h"
#include "support/testmain.h"
#include "test_crcsupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

using namespace ludora;

namespace {

QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    for (qsizetype i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(gen.generate());
    return bytes;
}

// An independent CRC-32 (bit by bit) to check the fast one against.
quint32 referenceCrc32(const QByteArray& bytes)
{
    quint32 reg = 0xFFFFFFFFu;
    for (char ch : bytes) {
        reg ^= quint8(ch);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
    }
    return ~reg;
}

} // namespace

class TestCrc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::dropFileOverrideCapabilities(); }

    // Known check values of both algorithms, for bytes and for texts.
    void checkValues_data()
    {
        QTest::addColumn<int>("algorithm");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("crc32 digits") << 1 << QByteArray("123456789") << 0xCBF43926u;
        QTest::newRow("crc16 digits") << 0 << QByteArray("123456789") << 0x31C3u;
        QTest::newRow("crc32 one byte") << 1 << QByteArray("a") << 0xE8B7BE43u;
        QTest::newRow("crc16 one byte") << 0 << QByteArray("A") << 0x58E5u;
        QTest::newRow("crc32 fox") << 1 << QByteArray("The quick brown fox jumps over the lazy dog") << 0x414FA339u;
        QTest::newRow("crc16 zero bytes") << 0 << QByteArray(4, '\0') << 0x0000u;
        QTest::newRow("crc32 zero bytes") << 1 << QByteArray(4, '\0') << 0x2144DF1Cu;
    }
    void checkValues()
    {
        QFETCH(int, algorithm);
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, expected);
        clsCRC crc;
        crc.setAlgorithm(algorithm);
        QCOMPARE(quint32(crc.CalculateBytes(bytes)), expected);
        QCOMPARE(quint32(crc.Value()), expected);
        QCOMPARE(quint32(crc.CalculateString(QString::fromLatin1(bytes))), expected);
    }

    void crc32MatchesReferenceOnLongData()
    {
        // Long enough to take the vectorised path of the fast implementation.
        const QByteArray bytes = randomBytes(100003, 7);
        clsCRC crc;
        QCOMPARE(quint32(crc.CalculateBytes(bytes)), referenceCrc32(bytes));
    }

    void addingInPiecesEqualsOneCalculation_data()
    {
        QTest::addColumn<int>("algorithm");
        QTest::addColumn<int>("split");
        QTest::newRow("crc32 middle") << 1 << 500;
        QTest::newRow("crc32 first byte") << 1 << 1;
        QTest::newRow("crc16 middle") << 0 << 333;
        QTest::newRow("crc16 last byte") << 0 << 999;
    }
    void addingInPiecesEqualsOneCalculation()
    {
        QFETCH(int, algorithm);
        QFETCH(int, split);
        const QByteArray bytes = randomBytes(1000, 11);
        clsCRC whole;
        whole.setAlgorithm(algorithm);
        const qint32 expected = whole.CalculateBytes(bytes);
        clsCRC pieces;
        pieces.setAlgorithm(algorithm);
        pieces.AddBytes(bytes.left(split));
        QCOMPARE(pieces.AddBytes(bytes.mid(split)), expected);
        // An empty piece adds nothing.
        QCOMPARE(pieces.AddBytes(QByteArray()), expected);
    }

    void newObjectAndAlgorithmProperty()
    {
        clsCRC crc;
        QCOMPARE(crc.Algorithm(), qint16(-1));
        QCOMPARE(crc.Value(), 0); // the complement of 0xFFFFFFFF
        crc.setAlgorithm(CrcAlgorithm::CRC16);
        QCOMPARE(crc.Algorithm(), qint16(0));
        QCOMPARE(crc.Value(), 0);
        crc.setAlgorithm(5);
        QCOMPARE(crc.Algorithm(), qint16(-1));
        crc.setAlgorithm(CrcAlgorithm::CRC32);
        QCOMPARE(crc.Algorithm(), qint16(-1));
    }

    void settingAlgorithmClearsBothRegisters()
    {
        clsCRC crc;
        crc.AddBytes("123456789");
        QVERIFY(crc.Value() != 0);
        crc.setAlgorithm(CrcAlgorithm::CRC32); // the same algorithm again
        QCOMPARE(crc.Value(), 0);

        crc.setAlgorithm(CrcAlgorithm::CRC16);
        crc.AddBytes("123456789");
        crc.setAlgorithm(CrcAlgorithm::CRC32);
        crc.AddBytes("x");
        crc.setAlgorithm(CrcAlgorithm::CRC16); // the CRC-16 register went too
        QCOMPARE(crc.Value(), 0);
        QCOMPARE(quint32(crc.AddBytes("123456789")), 0x31C3u);
    }

    void valueSetterStoresTheRawRegister()
    {
        clsCRC crc;
        crc.setValue(0x12345678);
        QCOMPARE(crc.Value(), qint32(~0x12345678u));
        // The stored register is where adding goes on from.
        crc.setValue(qint32(0xFFFFFFFFu));
        QCOMPARE(quint32(crc.AddBytes("123456789")), 0xCBF43926u);

        crc.setAlgorithm(CrcAlgorithm::CRC16);
        crc.setValue(0x1ABCD);
        QCOMPARE(crc.Value(), 0xABCD); // only the low 16 bits count
        crc.Clear();
        QCOMPARE(crc.Value(), 0);
    }

    void stringsCountOneBytePerCharacter()
    {
        clsCRC a;
        clsCRC b;
        // "é" is one byte (0xE9) in Windows-1252, and the euro sign 0x80.
        QCOMPARE(a.CalculateString(QStringLiteral("caf\u00e9 \u20ac")), b.CalculateBytes("caf\xe9 \x80"));
        QCOMPARE(a.AddString(QString()), a.Value());
    }

    // The three kinds of file result and their catalogue texts.
    void calculateFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("digits") << QByteArray("123456789") << int(CrcFileResult::Kind::Value) << "CBF43926";
        QTest::newRow("empty") << QByteArray() << int(CrcFileResult::Kind::NoValue) << "0";
        // Contents whose CRC-32 begins with zero digits: they are dropped.
        QTest::newRow("two leading zero digits")
            << QByteArray("table 110") << int(CrcFileResult::Kind::Value) << "D55B05";
        QTest::newRow("four leading zero digits")
            << QByteArray("table 57006") << int(CrcFileResult::Kind::Value) << "3465";
    }
    void calculateFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = writeBytes(dir, QStringLiteral("t.vpt"), content);
        clsCRC crc;
        crc.AddBytes("left over"); // every file starts from a cleared register
        const CrcFileResult r = crc.CalculateFile(path);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(CatalogueCrcText(r), text);
        QVERIFY(r.failureText().isEmpty());
    }

    void calculateFileWithCrc16()
    {
        QTemporaryDir dir;
        const QString path = writeBytes(dir, QStringLiteral("t.vpt"), "123456789");
        clsCRC crc;
        crc.setAlgorithm(CrcAlgorithm::CRC16);
        QCOMPARE(quint32(crc.CalculateFile(path).value), 0x31C3u);
    }

    void unreadableAndMissingFiles()
    {
        QTemporaryDir dir;
        const QString path = writeBytes(dir, QStringLiteral("locked.vpt"), "123456789");
        if (!test::makeUnreadable(path))
            QSKIP("this process can read every file");
        clsCRC crc;
        const CrcFileResult r = crc.CalculateFile(path);
        QCOMPARE(int(r.kind), int(CrcFileResult::Kind::ReadFailure));
        QCOMPARE(r.failureText(), QStringLiteral("00000000"));
        QCOMPARE(CatalogueCrcText(r), QStringLiteral("0"));

        const CrcFileResult missing = crc.CalculateFile(dir.filePath(QStringLiteral("gone.vpt")));
        QCOMPARE(int(missing.kind), int(CrcFileResult::Kind::NotFound));
        QVERIFY(CatalogueCrcText(missing).isEmpty());
    }

    void combineJoinsTwoParts_data()
    {
        QTest::addColumn<int>("split");
        QTest::newRow("one byte first") << 1;
        QTest::newRow("middle") << 50000;
        QTest::newRow("one byte last") << 99999;
    }
    void combineJoinsTwoParts()
    {
        QFETCH(int, split);
        const QByteArray bytes = randomBytes(100000, 3);
        const quint32 first = referenceCrc32(bytes.left(split));
        const quint32 second = referenceCrc32(bytes.mid(split));
        QCOMPARE(crc32Combine(first, second, quint64(bytes.size() - split)), referenceCrc32(bytes));
    }

    void catalogueCrcText_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("eight digits") << 0xCBF43926u << "CBF43926";
        QTest::newRow("six digits") << 0x00ABCDEFu << "ABCDEF";
        QTest::newRow("one digit") << 0x0000000Fu << "F";
        QTest::newRow("zero") << 0u << "0";
        QTest::newRow("top bit set") << 0x80000000u << "80000000";
    }
    void catalogueCrcText()
    {
        QFETCH(quint32, value);
        QFETCH(QString, text);
        QCOMPARE(CatalogueCrcText(CrcFileResult::ofValue(qint32(value))), text);
    }

    // Large files give the checksum of their bytes whatever the size's
    // remainder: a file in memory through its mapping (in parts where there are
    // CPUs for them), one on disk front to back.
    void largeFilesMatchTheBytes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("dropFromMemory");
        QTest::newRow("one chunk") << qint64(kCrcChunkSize) << false;
        QTest::newRow("several chunks and a bit") << qint64(9 * kCrcChunkSize + 12345) << true;
        QTest::newRow("more chunks than the ring") << qint64(13 * kCrcChunkSize) << true;
        QTest::newRow("parts, cached") << qint64(17 * kCrcChunkSize + 999) << false;
        QTest::newRow("parts, on disk") << qint64(17 * kCrcChunkSize + 999) << true;
    }
    void largeFilesMatchTheBytes()
    {
        QFETCH(qint64, size);
        QFETCH(bool, dropFromMemory);
        QTemporaryDir dir;
        const QByteArray bytes = randomBytes(size, quint32(size));
        const QString path = writeBytes(dir, QStringLiteral("big.vpt"), bytes);
        if (dropFromMemory) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            ::fdatasync(f.handle());
            ::posix_fadvise(f.handle(), 0, 0, POSIX_FADV_DONTNEED);
        }
        const quint32 expected = referenceCrc32(bytes);
        clsCRC crc;
        QCOMPARE(quint32(crc.CalculateFile(path).value), expected);
        QCOMPARE(quint32(crc.CalculateFile(path).value), expected); // the object serves again
    }

    // The number of threads follows the CPUs the process may use, not the
    // machine's: on one CPU a cached file is checksummed by this thread alone,
    // with the same result.
    void cpuCountFollowsTheAffinity()
    {
        QTemporaryDir dir;
        const QByteArray bytes = randomBytes(qint64(17 * kCrcChunkSize + 5), 21);
        const QString path = writeBytes(dir, QStringLiteral("big.vpt"), bytes);
        const quint32 expected = referenceCrc32(bytes);
        clsCRC crc;
        {
            test::OneCpuOnly oneCpu;
            if (!oneCpu.ok())
                QSKIP("this process may not change its CPU affinity");
            QCOMPARE(usableCpuCount(), 1u);
            QCOMPARE(quint32(crc.CalculateFile(path).value), expected);
            if (oneCpu.previousCount() == 1)
                return;
        }
        QVERIFY(usableCpuCount() > 1);
        QCOMPARE(quint32(crc.CalculateFile(path).value), expected);
    }

    // A file cut short while its mapping is read: the lost pages raise a bus
    // error, which must end that read with a failure, in any thread, and leave
    // the program running.
    void mappedFileCutShortIsAReadFailure_data()
    {
        QTest::addColumn<bool>("otherThread");
        QTest::newRow("this thread") << false;
        QTest::newRow("another thread") << true;
    }
    void mappedFileCutShortIsAReadFailure()
    {
        QFETCH(bool, otherThread);
        QTemporaryDir dir;
        const qsizetype size = 4 * 4096;
        const QByteArray bytes = randomBytes(size, 5);
        const QString path = writeBytes(dir, QStringLiteral("t.vpt"), bytes);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        void* map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
        QVERIFY(map != MAP_FAILED);
        const char* data = static_cast<const char*>(map);
        auto checksum = [&](quint32* crc) {
            bool ok = false;
            if (otherThread)
                std::thread([&] { ok = crc32OfMappedBytes(data, size_t(size), crc); }).join();
            else
                ok = crc32OfMappedBytes(data, size_t(size), crc);
            return ok;
        };
        quint32 whole = 0;
        QVERIFY(checksum(&whole));
        QCOMPARE(whole, referenceCrc32(bytes));

        QCOMPARE(::ftruncate(fd, 4096), 0);
        quint32 cut = 0x1234u;
        QVERIFY(!checksum(&cut));
        QCOMPARE(cut, 0x1234u); // left as it was
        // The next read of the same thread works again.
        QCOMPARE(::ftruncate(fd, size), 0);
        QCOMPARE(::pwrite(fd, bytes.constData(), size_t(size), 0), ssize_t(size));
        quint32 again = 0;
        QVERIFY(checksum(&again));
        QCOMPARE(again, whole);
        ::munmap(map, size_t(size));
        ::close(fd);
    }
};

LUDORA_TEST_MAIN(TestCrc)
#include "test_crc.moc"
