// The script read from a table file: the record walk of GameStg/GameData on
// real scripts and on damaged streams, and the hash the patch list uses.

#include "gamedatabuilder.h"
#include "standalone/scripthash.h"
#include "standalone/tablescript.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ludora;
using namespace ludora::test;
using State = TableScript::State;

Q_DECLARE_METATYPE(ludora::TableScript::State)

class TestTableScript : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void realScriptsReadBack_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QByteArray>("lineEnd"); // empty: as the sample stands
        QTest::newRow("CRLF") << QStringLiteral("0d6d2cb54edd.vbs.original") << QByteArray();
        QTest::newRow("CR only") << QStringLiteral("9ace5be6eec0.vbs.original") << QByteArray("\r");
        QTest::newRow("LF only") << QStringLiteral("0a716d687b71.vbs.original") << QByteArray("\n");
        QTest::newRow("lone CRs inside lines") << QStringLiteral("887db39afbf5.vbs.original") << QByteArray();
    }

    void realScriptsReadBack()
    {
        QFETCH(QString, sample);
        QFETCH(QByteArray, lineEnd);
        const QByteArray original = sampleScript(sample);
        QVERIFY(!original.isEmpty());
        QByteArray inTable = original;
        if (!lineEnd.isEmpty())
            inTable.replace("\r\n", lineEnd);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.vpx"));
        QVERIFY(writeTable(path, gameDataWith(inTable)));
        const TableScript s = readTableScript(path);
        QCOMPARE(s.state, State::Read);
        QCOMPARE(s.bytes, inTable);
        // The list's hash is the one of the extracted (CRLF) script: the file's name.
        const ScriptHashes h = scriptHashes(s.bytes);
        const QString listed = sample.left(12);
        QVERIFY2(h.crlf.startsWith(listed) || h.asStored.startsWith(listed), qPrintable(h.crlf));
    }

    void crlfHashWritesEveryLineEndAsCrlf()
    {
        QCOMPARE(withCrlfLineEnds("a\rb\nc\r\nd\r"), QByteArray("a\r\nb\r\nc\r\nd\r\n"));
        QCOMPARE(withCrlfLineEnds("\r\r\n\n"), QByteArray("\r\n\r\n\r\n"));
        const ScriptHashes h = scriptHashes("x\r\ny\r\n");
        QCOMPARE(h.crlf, h.asStored);
        const ScriptHashes cr = scriptHashes("x\ry\r");
        QCOMPARE(cr.crlf, sha256Hex("x\r\ny\r\n"));
        QVERIFY(cr.asStored != cr.crlf);
    }

    void walkGivesAClearState_data()
    {
        QTest::addColumn<QByteArray>("gameData");
        QTest::addColumn<State>("state");
        QTest::addColumn<QByteArray>("script");
        const QByteArray script("Sub Table1_Init\r\nEnd Sub\r\n");
        QTest::newRow("whole") << gameDataWith(script) << State::Read << script;
        QTest::newRow("empty script") << gameDataWith({}) << State::Empty << QByteArray();
        QTest::newRow("old .vpt CODE size 0") << (codeRecord(script, 0) + endRecord()) << State::Read << script;
        QTest::newRow("no CODE") << (gameRecord("LEFT", le32(1)) + endRecord()) << State::NoScript << QByteArray();
        QTest::newRow("no ENDB after the script")
            << (gameRecord("LEFT", le32(1)) + codeRecord(script)) << State::Read << script;
        QTest::newRow("no ENDB, no script") << gameRecord("LEFT", le32(1)) << State::Unreadable << QByteArray();
        QTest::newRow("record size past the end")
            << (gameRecord("LEFT", le32(1)) + le32(4000) + QByteArray("NAME", 4) + "abc") << State::Unreadable
            << QByteArray();
        QTest::newRow("record size 2^32-1")
            << (le32(0xFFFFFFFF) + QByteArray("NAME", 4) + codeRecord(script)) << State::Unreadable << QByteArray();
        QTest::newRow("record size under its tag")
            << (le32(2) + QByteArray("NAME", 4) + endRecord()) << State::Unreadable << QByteArray();
        QTest::newRow("CODE length past the stream")
            << (le32(4) + QByteArray("CODE", 4) + le32(1000) + script) << State::Unreadable << QByteArray();
        QTest::newRow("CODE length 2^32-1")
            << (le32(4) + QByteArray("CODE", 4) + le32(0xFFFFFFFF) + script) << State::Unreadable << QByteArray();
        QTest::newRow("CODE without its length")
            << (le32(4) + QByteArray("CODE", 4) + "ab") << State::Unreadable << QByteArray();
        QTest::newRow("CODE of a strange size")
            << (codeRecord(script, 9) + endRecord()) << State::Unreadable << QByteArray();
        QTest::newRow("cut inside a header") << QByteArray("\x04\x00\x00", 3) << State::Unreadable << QByteArray();
        QTest::newRow("nothing") << QByteArray() << State::Unreadable << QByteArray();
        // The oldest format writes tags without sizes (GameStg/Version 20 files).
        const QByteArray unsized = QByteArray("GRSZ\x00\x00\x48\x42LEFT\x00\x00\x00\x00", 16) + "CODE"
            + le32(quint32(script.size())) + script + "ENDB";
        QTest::newRow("oldest format, no record sizes") << unsized << State::Read << script;
        QTest::newRow("oldest format, CODE length past the stream")
            << (QByteArray("GRSZ\x00\x00\x48\x42", 8) + "CODE" + le32(1u << 30) + "x") << State::Unreadable
            << QByteArray();
        QByteArray cipher;
        for (int i = 0; i < 256; ++i)
            cipher.append(char(i * 37));
        QTest::newRow("locked, enciphered script")
            << (gameRecord("SECB", QByteArray(16, '\x01')) + codeRecord(cipher) + endRecord()) << State::Protected
            << QByteArray();
        QTest::newRow("locked, no script")
            << (gameRecord("SECB", QByteArray(16, '\x01')) + endRecord()) << State::Protected << QByteArray();
        QTest::newRow("locked, readable script")
            << (gameRecord("SECB", QByteArray(16, '\x01')) + codeRecord(script) + endRecord()) << State::Read << script;
    }

    void walkGivesAClearState()
    {
        QFETCH(QByteArray, gameData);
        QFETCH(State, state);
        QFETCH(QByteArray, script);
        // The stream alone, and the same stream inside a table file.
        const TableScript parsed = parseGameData(gameData);
        QCOMPARE(parsed.state, state);
        QCOMPARE(parsed.bytes, script);
        if (state == State::Unreadable || state == State::Protected)
            QVERIFY(!parsed.error.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.vpx"));
        QVERIFY(writeTable(path, gameData));
        const TableScript read = readTableScript(path);
        QCOMPARE(read.state, state);
        QCOMPARE(read.bytes, script);
    }

    // Only GameStg/GameData is read: a huge damaged TableInfo does not matter,
    // and files that are no table say so.
    void filesThatAreNoTable()
    {
        QTemporaryDir dir;
        const QString text = dir.filePath(QStringLiteral("text.vpx"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(notACompoundFile());
        f.close();
        QCOMPARE(readTableScript(text).state, State::Unreadable);
        QCOMPARE(readTableScript(dir.filePath(QStringLiteral("missing.vpx"))).state, State::Unreadable);
        QCOMPARE(readTableScript(dir.path()).state, State::Unreadable);
        const QString noGame = dir.filePath(QStringLiteral("nogame.vpx"));
        QVERIFY(TableFileWriter().info(QStringLiteral("TableName"), QStringLiteral("X")).write(noGame));
        const TableScript s = readTableScript(noGame);
        QCOMPARE(s.state, State::Unreadable);
        QVERIFY(s.error.contains(QLatin1String("GameStg")));
        const QString noData = dir.filePath(QStringLiteral("nodata.vpx"));
        QVERIFY(TableFileWriter().stream(QStringLiteral("GameStg/Image0"), "x").write(noData));
        QVERIFY(readTableScript(noData).error.contains(QLatin1String("GameData")));
    }
};

LUDORA_TEST_MAIN(TestTableScript)
#include "test_tablescript.moc"
