// The structure check that runs before libgsf sees a table file: what it
// refuses, which streams it marks unreadable, and that the view it makes
// reads as the file does.

#include "support/compoundfilebuilder.h"
#include "support/tablefilewriter.h"
#include "support/testmain.h"
#include "vptinfo/compoundfilecheck.h"
#include "vptinfo/storagetools.h"

#include <QtEndian>
#include <cstring>

using namespace ludora;
using namespace ludora::test;

namespace {

// Entries: 0 root, 1 TableInfo, 2 TableName (mini stream), 3 Big (8 KB, in sectors).
QByteArray soundFile()
{
    CompoundFileBuilder b;
    const int info = b.addStorage(0, QStringLiteral("TableInfo"));
    b.addStream(info, QStringLiteral("TableName"), utf16le(QStringLiteral("Sound")));
    b.addStream(info, QStringLiteral("Big"), QByteArray(8192, 'b'));
    return b.bytes();
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
void set32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}
qsizetype sector(quint32 s)
{
    return qsizetype(s + 1) * 512;
}
qsizetype entry(const QByteArray& b, int id)
{
    return sector(u32(b, 0x30)) + 128 * id;
}
qsizetype fatEntry(const QByteArray& b, quint32 s)
{
    return sector(u32(b, 0x4C)) + 4 * qsizetype(s);
}

CompoundFileCheck check(const QByteArray& bytes)
{
    return checkCompoundFile(
        [&](char* to, qint64 n, qint64 offset) {
            if (offset < 0 || offset + n > bytes.size())
                return false;
            std::memcpy(to, bytes.constData() + offset, size_t(n));
            return true;
        },
        bytes.size());
}

} // namespace

class TestCompoundFileCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void damage_data();
    void damage();
    void viewReadsAsTheFileDoes();
};

void TestCompoundFileCheck::damage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal"); // empty: the file is handed over
    QTest::addColumn<bool>("tableNameReadable");
    QTest::addColumn<bool>("bigReadable");
    const QByteArray sound = soundFile();
    QTest::newRow("sound") << sound << QString() << true << true;

    QByteArray b = sound;
    set32(b, 0x2C, 1000000); // FAT sectors
    QTest::newRow("claims a million FAT sectors")
        << b << "the header claims more sectors than the file holds" << false << false;
    b = sound;
    set32(b, 0x4C, 0x00FFFFFF);
    QTest::newRow("FAT sector past the end") << b << "a FAT sector is missing or used twice" << false << false;
    b = sound;
    b[0x1E] = 10;
    QTest::newRow("1 KB sectors") << b << "unknown sector size" << false << false;
    b = sound;
    set32(b, fatEntry(b, u32(b, 0x30)), u32(b, 0x30)); // the directory's one sector leads to itself
    QTest::newRow("directory chain loops") << b << "the directory's sector chain is damaged" << false << false;
    b = sound;
    b[entry(b, 0) + 66] = 1;
    QTest::newRow("no root entry") << b << "the directory has no root" << false << false;
    b = sound;
    set32(b, entry(b, 2) + 72, 1); // TableName's right sibling: TableInfo itself
    QTest::newRow("TableInfo inside itself") << b << "the directory's tree is damaged" << false << false;
    b = sound;
    b[entry(b, 3) + 66] = 0;
    QTest::newRow("an unallocated entry in TableInfo")
        << b << "TableInfo holds an element that is neither stream nor storage" << false << false;

    b = sound;
    set32(b, entry(b, 2) + 116, 0x7FFFFFF0); // TableName's first mini sector
    QTest::newRow("mini chain out of the mini stream") << b << QString() << false << true;
    b = sound;
    set32(b, entry(b, 3) + 116, u32(b, 0x30)); // Big starts in the directory
    QTest::newRow("chain shares the directory's sector") << b << QString() << true << false;
    b = sound;
    set32(b, entry(b, 3) + 120, 1u << 30); // Big claims 1 GB
    QTest::newRow("stream longer than its chain") << b << QString() << true << false;
    b = sound;
    set32(b, fatEntry(b, u32(b, entry(b, 3) + 116)), u32(b, entry(b, 3) + 116));
    QTest::newRow("stream chain loops") << b << QString() << true << false;
    b = sound;
    set32(b, 0x3C, u32(b, 0x30)); // the mini FAT is the directory
    QTest::newRow("mini FAT in the directory's sector") << b << QString() << false << true;
}

void TestCompoundFileCheck::damage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    QFETCH(bool, tableNameReadable);
    QFETCH(bool, bigReadable);
    const CompoundFileCheck c = check(bytes);
    QCOMPARE(c.ok, refusal.isEmpty());
    QCOMPARE(c.reason, refusal);
    QCOMPARE(c.streamReadable.value(QStringLiteral("TableName")), tableNameReadable);
    QCOMPARE(c.streamReadable.value(QStringLiteral("Big")), bigReadable);
    // And so the reader answers: what is not readable reads as missing.
    const TableInfoFile f = TableInfoFile::fromBytes(bytes);
    QCOMPARE(f.isOpen(), c.ok);
    QCOMPARE(f.readText(QStringLiteral("TableName")), tableNameReadable ? QStringLiteral("Sound") : QString());
    QCOMPARE(f.streamBytes(QStringLiteral("Big")).has_value(), bigReadable);
}

void TestCompoundFileCheck::viewReadsAsTheFileDoes()
{
    // A file as libgsf writes it (its children chained as right siblings,
    // GameStg beside TableInfo): the view keeps TableInfo's names and texts,
    // in the library's order, and has the root hold TableInfo alone.
    TableFileWriter w = TableFileWriter::typicalTable();
    for (int i = 0; i < 40; ++i)
        w.info(QStringLiteral("Custom%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("text %1").arg(i));
    w.info(QStringLiteral("TableName"), QStringLiteral("Firepower")).storage(QStringLiteral("TableInfo/Sub"));
    const QByteArray bytes = w.bytes();
    const CompoundFileCheck c = check(bytes);
    QVERIFY(c.ok);
    QVERIFY(c.hasTableInfo && c.tableInfoIsStorage);
    QCOMPARE(c.streamReadable.size(), 41);
    const TableInfoFile f = TableInfoFile::fromBytes(bytes);
    QStringList custom;
    QCOMPARE(f.listCustomStreams(&custom), 42); // 41 streams and the storage
    QCOMPARE(custom.size(), 40);
    QStringList sorted = custom;
    sorted.sort();
    QCOMPARE(custom, sorted); // as the library sorts them
    for (int i = 0; i < 40; ++i)
        QCOMPARE(f.readText(QStringLiteral("Custom%1").arg(i, 2, 10, QLatin1Char('0'))),
                 QStringLiteral("text %1").arg(i));
    QCOMPARE(f.readText(QStringLiteral("TableName")), QStringLiteral("Firepower"));
}

LUDORA_TEST_MAIN(TestCompoundFileCheck)
#include "test_compoundfilecheck.moc"
