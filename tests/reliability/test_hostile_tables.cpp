// Hostile table files: directories tens of thousands of entries deep or wide,
// streams sharing one chain of sectors, loops in the directory's tree, texts
// full of terminal control codes or broken UTF-16. Every reader (the TableInfo
// reader, `ludora info`, the scan's TableInfo pass, `update-from-vpt`) reads
// the sound TableInfo beside the hostile part, or refuses the file; none
// crashes, and none reads more bytes than the file holds.
// (bench/reliability/hostile.sh times the same files as whole commands.)

#include "reliability/reliabilitysupport.h"
#include "catalogue/cataloguesql.h"
#include "support/compoundfilebuilder.h"
#include "support/hostilefiles.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "vptinfo/storagetools.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ludora;
using namespace ludora::test;

Q_DECLARE_METATYPE(ludora::test::HostileTable)

class TestHostileTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readerReadsTableInfoOrRefuses_data();
    void readerReadsTableInfoOrRefuses();
    void commandsAnswer_data() { readerReadsTableInfoOrRefuses_data(); }
    void commandsAnswer();
    void scanAndBulkUpdateReadTheSoundTableInfo();
    void controlCharactersNeverReachTheTerminal();
    void loneSurrogatesBecomeReplacementCharacters_data();
    void loneSurrogatesBecomeReplacementCharacters();
};

void TestHostileTables::readerReadsTableInfoOrRefuses_data()
{
    QTest::addColumn<HostileTable>("kind");
    QTest::addColumn<bool>("readable"); // TableInfo is read; otherwise the file is refused
    QTest::newRow("35,000 nested storages beside TableInfo") << HostileTable::DeepStorageChain << true;
    QTest::newRow("35,000 chained siblings beside TableInfo") << HostileTable::DeepSiblingChain << true;
    QTest::newRow("30,000 siblings beside TableInfo") << HostileTable::WideDirectory << true;
    QTest::newRow("35,000 nested storages in TableInfo") << HostileTable::DeepChainInTableInfo << true;
    QTest::newRow("1,000 streams on one 1 MB chain") << HostileTable::SharedChain << true;
    QTest::newRow("30,000 siblings in TableInfo") << HostileTable::WideTableInfo << false;
    QTest::newRow("TableInfo's tree loops") << HostileTable::SiblingCycle << false;
}

void TestHostileTables::readerReadsTableInfoOrRefuses()
{
    QFETCH(HostileTable, kind);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.vpt"));
    const QByteArray bytes = hostileTable(kind);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();

    for (const TableInfoFile& file : {TableInfoFile(path), TableInfoFile::fromBytes(bytes)}) {
        QCOMPARE(file.hasTableInfo(), readable);
        if (!readable) {
            QVERIFY(!file.isOpen());
            QVERIFY2(!file.refusal().isEmpty(), "a refused file says why");
            QCOMPARE(file.readText(QStringLiteral("TableName")), QString());
            continue;
        }
        QCOMPARE(file.readText(QStringLiteral("TableName")), QStringLiteral("Good Table"));
        QCOMPARE(file.readText(QStringLiteral("AuthorName")), QStringLiteral("Good Author"));
        // Whatever the directory claims, the streams read hold no more bytes
        // than the file: a chain shared by 1,000 streams is read once.
        QStringList custom;
        file.listCustomStreams(&custom);
        qint64 read = 0;
        for (const QString& name : std::as_const(custom))
            read += file.streamBytes(name).value_or(QByteArray()).size();
        QVERIFY2(read <= bytes.size(), qPrintable(QString::number(read)));
        if (kind == HostileTable::SharedChain) {
            QCOMPARE(custom.size(), 1000);
            QCOMPARE(read, qint64(1024 * 1024)); // the one stream that owns the chain
        }
    }
    QCOMPARE(ReadTableInfoStream(path, QStringLiteral("TableName")),
             readable ? QStringLiteral("Good Table") : QString());
}

void TestHostileTables::commandsAnswer()
{
    QFETCH(HostileTable, kind);
    QFETCH(bool, readable);
    TestEnvironment env;
    const QString path = env.writeFile(QStringLiteral("hostile.vpt"), hostileTable(kind));
    const Run json = runLudora(env.root(), {QStringLiteral("info"), path, QStringLiteral("--json")});
    QVERIFY(json.finished);
    if (readable) {
        QVERIFY2(json.exitCode == 0, qPrintable(json.err));
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QCOMPARE(o.value(QStringLiteral("TableName")).toString(), QStringLiteral("Good Table"));
    } else {
        QCOMPARE(json.exitCode, 1);
        QVERIFY2(json.err.startsWith(QStringLiteral("ludora: ") + path + QStringLiteral(" is not a table file (")),
                 qPrintable(json.err));
    }
    const Run text = runLudora(env.root(), {QStringLiteral("info"), path});
    QVERIFY(text.finished);
    QCOMPARE(text.exitCode, readable ? 0 : 1);
    if (readable)
        QVERIFY2(text.out.contains(QLatin1String("TableName: Good Table")), qPrintable(text.out.left(500)));
}

void TestHostileTables::scanAndBulkUpdateReadTheSoundTableInfo()
{
    // The scan's TableInfo pass and the bulk update meet the hostile files as
    // catalogued rows: each gets the name its TableInfo gives, or keeps its own.
    TestEnvironment env;
    const QString tables = env.path(QStringLiteral("tables"));
    QDir().mkpath(tables);
    const QList<HostileTable> kinds = {HostileTable::DeepStorageChain, HostileTable::DeepSiblingChain,
                                       HostileTable::WideTableInfo, HostileTable::SharedChain};
    for (const HostileTable kind : kinds)
        QVERIFY(env.writeFile(QStringLiteral("tables/%1.vpt").arg(hostileTableName(kind)), hostileTable(kind)).size());
    const Run scan = runLudora(env.root(), {QStringLiteral("scan"), tables});
    QVERIFY(scan.finished);
    QVERIFY2(scan.exitCode == 0, qPrintable(scan.err));
    const auto names = [&] {
        QMap<QString, QString> byFile;
        const auto rows = CatalogueSql::query(*env.db, QStringLiteral("SELECT FileName, DisplayName FROM Tables"));
        for (int r = 0; rows && r < rows->rowCount(); ++r)
            byFile.insert(QFileInfo(rows->value(r, 0).toString()).completeBaseName(), rows->value(r, 1).toString());
        return byFile;
    };
    QMap<QString, QString> after = names();
    QCOMPARE(after.size(), int(kinds.size()));
    for (const HostileTable kind : kinds) {
        const QString base = hostileTableName(kind);
        QCOMPARE(after.value(base), kind == HostileTable::WideTableInfo ? base : QStringLiteral("Good Table"));
    }

    QVERIFY(CatalogueSql::execute(*env.db, QStringLiteral("UPDATE Tables SET DisplayName = 'renamed'")));
    const Run update = runLudora(env.root(), {QStringLiteral("update-from-vpt")});
    QVERIFY(update.finished);
    QVERIFY2(update.exitCode == 0, qPrintable(update.err));
    after = names();
    for (const HostileTable kind : kinds)
        QCOMPARE(after.value(hostileTableName(kind)),
                 kind == HostileTable::WideTableInfo ? QStringLiteral("renamed") : QStringLiteral("Good Table"));
    QCOMPARE(integrityCheck(*env.db), QStringLiteral("ok"));
}

void TestHostileTables::controlCharactersNeverReachTheTerminal()
{
    // Escape sequences, the bell and C1 codes from a table file or the
    // catalogue are replaced on the terminal, and escaped in JSON.
    const QString evil = QStringLiteral("Evil\x1b]0;owned\x07\x1b[2J\u009b31m\r\nEnd");
    TestEnvironment env;
    const QString path = env.path(QStringLiteral("evil.vpt"));
    QVERIFY(TableFileWriter()
                .info(QStringLiteral("TableName"), evil)
                .info(QStringLiteral("Evil\x1b[1mName"), QStringLiteral("x\x1b[1my"))
                .write(path));
    env.insertTable({{QStringLiteral("DisplayName"), evil},
                     {QStringLiteral("FileName"), path},
                     {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    const auto hasControl = [](const QString& text) {
        for (const QChar c : text)
            if ((c.unicode() < 0x20 && c != u'\n') || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                return true;
        return false;
    };
    for (const QStringList& args : {QStringList{QStringLiteral("info"), path}, QStringList{QStringLiteral("list")}}) {
        const Run r = runLudora(env.root(), args);
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(!hasControl(r.out), qPrintable(args.first()));
        QVERIFY2(r.out.contains(QStringLiteral("Evil\uFFFD]0;owned\uFFFD\uFFFD[2J\uFFFD31m")), qPrintable(r.out));
    }
    const Run json = runLudora(env.root(), {QStringLiteral("info"), path, QStringLiteral("--json")});
    QVERIFY(json.finished);
    QCOMPARE(json.exitCode, 0);
    QVERIFY(!hasControl(json.out));
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(o.value(QStringLiteral("TableName")).toString(), evil);
    QCOMPARE(o.value(QStringLiteral("custom")).toObject().value(QStringLiteral("Evil\x1b[1mName")).toString(),
             QStringLiteral("x\x1b[1my"));
}

void TestHostileTables::loneSurrogatesBecomeReplacementCharacters_data()
{
    QTest::addColumn<QByteArray>("utf16");
    QTest::addColumn<QString>("text");
    const auto units = [](std::initializer_list<char16_t> list) -> QByteArray {
        QByteArray b;
        for (const char16_t u : list)
            b += char(u & 0xFF), b += char(u >> 8);
        return b;
    };
    // Each behind a few Latin letters, as in a table's name, so the bytes read as UTF-16.
    const auto name = [&](std::initializer_list<char16_t> list) -> QByteArray {
        return units({u'T', u'a', u'b', u'l', u'e', u' '}) + units(list);
    };
    QTest::newRow("high surrogate before a letter")
        << name({u'A', 0xD800, u'B', u'C'}) << QStringLiteral("Table A\uFFFDBC");
    QTest::newRow("low surrogate alone") << name({u'A', 0xDC00, u'B'}) << QStringLiteral("Table A\uFFFDB");
    QTest::newRow("high surrogate at the end") << name({u'A', u'B', 0xDBFF}) << QStringLiteral("Table AB\uFFFD");
    QTest::newRow("a pair stays") << name({u'A', 0xD83C, 0xDFB1}) << QStringLiteral("Table A\U0001F3B1");
}

void TestHostileTables::loneSurrogatesBecomeReplacementCharacters()
{
    QFETCH(QByteArray, utf16);
    QFETCH(QString, text);
    QCOMPARE(decodeStreamText(utf16), text);
    // And so it is stored: the catalogue keeps every letter.
    TestEnvironment env;
    const QString path = env.path(QStringLiteral("t.vpt"));
    QVERIFY(TableFileWriter().infoBytes(QStringLiteral("TableName"), utf16).write(path));
    const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("old")},
                                       {QStringLiteral("FileName"), path},
                                       {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    const Run r = runLudora(env.root(), {QStringLiteral("update-from-vpt")});
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(env.column(id, QStringLiteral("DisplayName")).toString(), text);
}

LUDORA_TEST_MAIN(TestHostileTables)
#include "test_hostile_tables.moc"
