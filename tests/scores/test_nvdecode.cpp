// The decoder on small memories made here: each encoding and nibble kind of the
// maps' format, checksums, and the damaged cases (a missing map, a bad checksum, a
// truncated file, offsets past the file, huge lengths, a broken map).

#include "support/testmain.h"
#include "scores/nvdecode.h"
#include "scores/nvfile.h"
#include "scores/nvmaplibrary.h"
#include "scores/nvscores.h"
#include "scores/scoresjson.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace ludora;

namespace {

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// One nvram region of 16 bytes at 0x100.
NvPlatform platform(const char* nibble = "both", bool little = false)
{
    QString error;
    const QByteArray text = QByteArray("{\"endian\": \"") + (little ? "little" : "big")
        + "\", \"memory_layout\": [{\"type\": \"ram\", \"address\": \"0x0\", \"size\": \"0x100\"},"
          "{\"type\": \"nvram\", \"address\": \"0x100\", \"size\": \"0x10\", \"nibble\": \""
        + nibble + "\"}]}";
    const auto p = parseNvPlatform(QJsonDocument::fromJson(text).object(), &error);
    Q_ASSERT(p);
    return *p;
}

// A map with one high score whose initials and score are the descriptors given.
std::optional<NvMap> mapWith(const NvPlatform& p, const QByteArray& initials, const QByteArray& score, QString* error,
                             const QByteArray& metadata = "{}")
{
    QByteArray text =
        "{\"_metadata\": " + metadata + ", \"high_scores\": [{\"label\": \"Grand Champion\", \"short_label\": \"GC\"";
    if (!initials.isEmpty())
        text += ", \"initials\": " + initials;
    if (!score.isEmpty())
        text += ", \"score\": " + score;
    text += "}]}";
    return parseNvMap(QJsonDocument::fromJson(text).object(), p, error);
}

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

} // namespace

class TestNvDecode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // bcd and int, both byte orders, every nibble kind, scale, offset, mask.
    void numbers_data()
    {
        QTest::addColumn<QString>("nibble");
        QTest::addColumn<bool>("little");
        QTest::addColumn<QByteArray>("memory");
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<quint64>("expected");

        QTest::newRow("bcd both big") << "both" << false << hex("123456")
                                      << QByteArray(R"({"encoding": "bcd", "start": "0x100", "length": 3})")
                                      << quint64(123456);
        QTest::newRow("bcd both little") << "both" << true << hex("503412")
                                         << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 3})")
                                         << quint64(123450);
        QTest::newRow("bcd endian override")
            << "both" << false << hex("503412")
            << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 3, "endian": "little"})") << quint64(123450);
        QTest::newRow("bcd A-F nibbles as 0")
            << "both" << false << hex("1F2A") << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 2})")
            << quint64(1020);
        QTest::newRow("bcd nibble low") << "low" << false << hex("123456")
                                        << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 3})")
                                        << quint64(246);
        QTest::newRow("bcd nibble high") << "high" << false << hex("123456")
                                         << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 3})")
                                         << quint64(135);
        QTest::newRow("bcd nibble low little")
            << "low" << true << hex("010203") << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 3})")
            << quint64(321);
        QTest::newRow("bcd nibble override")
            << "both" << false << hex("313233")
            << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 3, "nibble": "low"})") << quint64(123);
        QTest::newRow("bcd nibble blanks")
            << "low" << false << hex("010F02") << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 3})")
            << quint64(102);
        QTest::newRow("bcd scale") << "both" << false << hex("0750")
                                   << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 2, "scale": 10})")
                                   << quint64(7500);
        QTest::newRow("bcd offset") << "both" << false << hex("0750")
                                    << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 2, "offset": -50})")
                                    << quint64(700);
        QTest::newRow("bcd end") << "both" << false << hex("00112233")
                                 << QByteArray(R"({"encoding": "bcd", "start": "0x101", "end": "0x103"})")
                                 << quint64(112233);
        QTest::newRow("bcd offsets") << "both" << false << hex("11223344")
                                     << QByteArray(R"({"encoding": "bcd", "offsets": ["0x103", "0x100"]})")
                                     << quint64(4411);
        QTest::newRow("bcd mask") << "both" << false << hex("F1F2")
                                  << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 2, "mask": "0x0F"})")
                                  << quint64(102);
        QTest::newRow("int big") << "both" << false << hex("1234")
                                 << QByteArray(R"({"encoding": "int", "start": 256, "length": 2})") << quint64(4660);
        QTest::newRow("int little") << "both" << true << hex("3412")
                                    << QByteArray(R"({"encoding": "int", "start": 256, "length": 2})") << quint64(4660);
        QTest::newRow("int nibble low") << "low" << false << hex("0102")
                                        << QByteArray(R"({"encoding": "int", "start": 256, "length": 2})")
                                        << quint64(0x12);
        QTest::newRow("int scale") << "both" << false << hex("0102")
                                   << QByteArray(R"({"encoding": "int", "start": 256, "length": 2, "scale": 1000})")
                                   << quint64(258000);
        // Past 2^53, where a double would lose the last digits.
        QTest::newRow("bcd 16 digits") << "both" << false << hex("9007199254740993")
                                       << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 8})")
                                       << quint64(9007199254740993ull);
    }

    void numbers()
    {
        QFETCH(QString, nibble);
        QFETCH(bool, little);
        QFETCH(QByteArray, memory);
        QFETCH(QByteArray, descriptor);
        QFETCH(quint64, expected);
        const NvPlatform p = platform(qPrintable(nibble), little);
        QString error;
        const auto map = mapWith(p, {}, descriptor, &error);
        QVERIFY2(map, qPrintable(error));
        const NvScores s = decodeNvScores(memory.leftJustified(16, '\0'), *map);
        QVERIFY2(s.ok(), qPrintable(s.error));
        QCOMPARE(s.highScores.size(), 1);
        QVERIFY2(s.highScores[0].score, qPrintable(s.highScores[0].problem));
        QCOMPARE(*s.highScores[0].score, expected);
    }

    // ch: seven-bit text, the three null settings, nibble pairs, a char_map, a mask.
    void texts_data()
    {
        QTest::addColumn<QString>("nibble");
        QTest::addColumn<QByteArray>("memory");
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QByteArray>("metadata");
        QTest::addColumn<QString>("expected");

        const QByteArray none = "{}";
        QTest::newRow("ascii") << "both" << QByteArray("SLL")
                               << QByteArray(R"({"encoding": "ch", "start": 256, "length": 3})") << none << "SLL";
        QTest::newRow("null ignore") << "both" << QByteArray("A\0B", 3)
                                     << QByteArray(R"({"encoding": "ch", "start": 256, "length": 3})") << none << "AB";
        QTest::newRow("null truncate") << "both" << QByteArray("A\0B", 3)
                                       << QByteArray(
                                              R"({"encoding": "ch", "start": 256, "length": 3, "null": "truncate"})")
                                       << none << "A";
        QTest::newRow("null terminate") << "both" << QByteArray("AB\0C", 4)
                                        << QByteArray(
                                               R"({"encoding": "ch", "start": 256, "length": 4, "null": "terminate"})")
                                        << none << "AB";
        QTest::newRow("all nulls") << "both" << QByteArray(3, '\0')
                                   << QByteArray(R"({"encoding": "ch", "start": 256, "length": 3})") << none << "";
        QTest::newRow("mask lower to upper")
            << "both" << QByteArray("abc")
            << QByteArray(R"({"encoding": "ch", "start": 256, "length": 3, "mask": "0x5F"})") << none << "ABC";
        QTest::newRow("nibble low pairs")
            << "low" << hex("040104020403") << QByteArray(R"({"encoding": "ch", "start": 256, "length": 6})") << none
            << "ABC";
        QTest::newRow("nibble high pairs")
            << "high" << hex("40104020") << QByteArray(R"({"encoding": "ch", "start": 256, "length": 4})") << none
            << "AB";
        QTest::newRow("char_map") << "both" << hex("0A0B00")
                                  << QByteArray(R"({"encoding": "ch", "start": 256, "length": 3})")
                                  << QByteArray(R"({"char_map": "0123456789ABCDEF"})") << "AB0";
        QTest::newRow("char_map out of range")
            << "both" << hex("0A40") << QByteArray(R"({"encoding": "ch", "start": 256, "length": 2})")
            << QByteArray(R"({"char_map": "0123456789ABCDEF"})") << "A?";
        QTest::newRow("eight-bit byte") << "both" << hex("41C4")
                                        << QByteArray(R"({"encoding": "ch", "start": 256, "length": 2})") << none
                                        << "A?";
    }

    void texts()
    {
        QFETCH(QString, nibble);
        QFETCH(QByteArray, memory);
        QFETCH(QByteArray, descriptor);
        QFETCH(QByteArray, metadata);
        QFETCH(QString, expected);
        QString error;
        const auto map = mapWith(platform(qPrintable(nibble)), descriptor, R"({"encoding": "bcd", "start": "0x10F"})",
                                 &error, metadata);
        QVERIFY2(map, qPrintable(error));
        const NvScores s = decodeNvScores(memory.leftJustified(16, '\0'), *map);
        QVERIFY2(s.ok(), qPrintable(s.error));
        QVERIFY2(s.highScores[0].initials, qPrintable(s.highScores[0].problem));
        QCOMPARE(*s.highScores[0].initials, expected);
    }

    // The other encodings of the format, as decodeValueText reads any descriptor.
    // The memory is the 16 bytes of nvram at 0x100, then the six DIP switch bytes.
    void everyEncoding_data()
    {
        QTest::addColumn<QString>("nibble");
        QTest::addColumn<QByteArray>("memory");
        QTest::addColumn<QByteArray>("dips");
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("expected");
        const QByteArray noDips(6, '\0');
        QTest::newRow("bool non-zero") << "both" << hex("0002") << noDips
                                       << QByteArray(R"({"encoding": "bool", "start": 256, "length": 2})") << "true";
        QTest::newRow("bool zero") << "both" << hex("0000") << noDips
                                   << QByteArray(R"({"encoding": "bool", "start": 256, "length": 2})") << "false";
        QTest::newRow("bool invert") << "both" << hex("00") << noDips
                                     << QByteArray(R"({"encoding": "bool", "start": 256, "invert": true})") << "true";
        QTest::newRow("bits") << "both" << hex("05") << noDips
                              << QByteArray(R"({"encoding": "bits", "start": 256, "values": [1, 20, 300]})") << "301";
        QTest::newRow("enum") << "both" << hex("02") << noDips
                              << QByteArray(R"({"encoding": "enum", "start": 256, "values": ["OFF", "LOW", "HIGH"]})")
                              << "HIGH";
        QTest::newRow("enum shared values")
            << "both" << hex("01") << noDips << QByteArray(R"({"encoding": "enum", "start": 256, "values": "levels"})")
            << "LOW";
        QTest::newRow("enum nibble high")
            << "high" << hex("21") << noDips
            << QByteArray(R"({"encoding": "enum", "start": 256, "values": ["OFF", "LOW", "HIGH"]})") << "HIGH";
        QTest::newRow("raw") << "both" << hex("DEADBEEF") << noDips
                             << QByteArray(R"({"encoding": "raw", "start": 256, "length": 4})") << "deadbeef";
        QTest::newRow("raw nibble low") << "low" << hex("1A2B") << noDips
                                        << QByteArray(R"({"encoding": "raw", "start": 256, "length": 2})") << "0a0b";
        QTest::newRow("wpc_rtc") << "both" << hex("07DF0B19030E05") << noDips
                                 << QByteArray(R"({"encoding": "wpc_rtc", "start": 256, "length": 7})")
                                 << "2015-11-25 14:05";
        // SW2 on, SW3 off: binary 10, the third value.
        QTest::newRow("dipsw") << "both" << QByteArray() << hex("020000000000")
                               << QByteArray(R"({"encoding": "dipsw", "offsets": [2, 3], "values": [5, 10, 15, 20]})")
                               << "15";
        QTest::newRow("dipsw sound board")
            << "both" << QByteArray() << hex("000000000001")
            << QByteArray(R"({"encoding": "dipsw", "offsets": [41], "values": ["off", "on"]})") << "on";
    }

    void everyEncoding()
    {
        QFETCH(QString, nibble);
        QFETCH(QByteArray, memory);
        QFETCH(QByteArray, dips);
        QFETCH(QByteArray, descriptor);
        QFETCH(QString, expected);
        const NvPlatform p = platform(qPrintable(nibble));
        QString error;
        const auto d = parseNvDescriptor(QJsonDocument::fromJson(descriptor).object(),
                                         json(R"({"levels": ["OFF", "LOW", "HIGH"]})"), QStringLiteral("x"), &error);
        QVERIFY2(d, qPrintable(error));
        const QByteArray bytes = memory.leftJustified(16, '\0') + dips;
        const NvMemory m(bytes, p);
        const auto text = decodeValueText(*d, m, std::nullopt, &error);
        QVERIFY2(text, qPrintable(error));
        QCOMPARE(*text, expected);
    }

    void encodingErrors()
    {
        const NvPlatform p = platform();
        QString error;
        auto d = parseNvDescriptor(json(R"({"encoding": "enum", "start": 256, "values": ["A"]})"), {},
                                   QStringLiteral("x"), &error);
        QVERIFY(d);
        const QByteArray bytes = hex("07").leftJustified(16, '\0');
        QVERIFY(!decodeValueText(*d, NvMemory(bytes, p), std::nullopt, &error));
        QVERIFY2(error.contains(QLatin1String("not one of the 1 listed")), qPrintable(error));
        QVERIFY(!parseNvDescriptor(json(R"({"encoding": "dipsw", "offsets": [49], "values": []})"), {},
                                   QStringLiteral("x"), &error));
        QVERIFY2(error.contains(QLatin1String("switch 49")), qPrintable(error));
    }

    // A score without initials leaves them out of the JSON; the score is an integer.
    void jsonLeavesOutInitialsNotKept()
    {
        QString error;
        const auto map = mapWith(platform(), {}, R"({"encoding": "bcd", "start": 256, "length": 8})", &error);
        QVERIFY(map);
        NvScores s = decodeNvScores(hex("9007199254740993").leftJustified(16, '\0'), *map);
        s.rom = QStringLiteral("afm_113b");
        const QByteArray text = scoresJson(s);
        const QJsonObject o = QJsonDocument::fromJson(text).object();
        const QJsonObject line = o.value(QLatin1String("high_scores")).toArray().at(0).toObject();
        QVERIFY(!line.contains(QLatin1String("initials")));
        QCOMPARE(line.value(QLatin1String("label")).toString(), QStringLiteral("Grand Champion"));
        QVERIFY2(text.contains("\"score\": 9007199254740993"), text.constData());
    }

    // Checksums: 8-bit (in range, grouped, apart from the range) and 16-bit; a
    // wrong one is said by its label.
    void checksums_data()
    {
        QTest::addColumn<QByteArray>("memory");
        QTest::addColumn<QByteArray>("checksums");
        QTest::addColumn<QStringList>("bad");

        // 0x10 + 0x20 + 0xCF = 0xFF.
        const QByteArray sum8 = R"("checksum8": [{"label": "Scores", "start": 256, "end": 258}])";
        QTest::newRow("8 right") << hex("1020CF") << sum8 << QStringList();
        QTest::newRow("8 wrong") << hex("1020CE") << sum8 << QStringList{QStringLiteral("Scores")};
        const QByteArray grouped = R"("checksum8": [{"label": "Audits", "start": 256, "end": 259, "groupings": 2}])";
        QTest::newRow("8 groups right") << hex("01FE10EF") << grouped << QStringList();
        QTest::newRow("8 second group wrong") << hex("01FE10EE") << grouped << QStringList{QStringLiteral("Audits")};
        const QByteArray apart = R"("checksum8": [{"label": "Credits", "start": 256, "checksum": 260}])";
        QTest::newRow("8 apart right") << hex("05000000FA") << apart << QStringList();
        QTest::newRow("8 apart wrong") << hex("05000000FB") << apart << QStringList{QStringLiteral("Credits")};
        // 0xFFFF - (0x12 + 0x34) = 0xFFB9, stored big-endian.
        const QByteArray sum16 = R"("checksum16": [{"label": "High Scores", "start": 256, "end": 259}])";
        QTest::newRow("16 right") << hex("1234FFB9") << sum16 << QStringList();
        QTest::newRow("16 wrong") << hex("1234FFB8") << sum16 << QStringList{QStringLiteral("High Scores")};
        QTest::newRow("range past the memory")
            << hex("00") << QByteArray(R"("checksum8": [{"label": "Far", "start": 256, "end": 4096}])")
            << QStringList{QStringLiteral("Far")};
    }

    void checksums()
    {
        QFETCH(QByteArray, memory);
        QFETCH(QByteArray, checksums);
        QFETCH(QStringList, bad);
        QString error;
        const auto map =
            parseNvMap(json(QByteArray("{\"high_scores\": [], " + checksums + "}").constData()), platform(), &error);
        QVERIFY2(map, qPrintable(error));
        QCOMPARE(decodeNvScores(memory.leftJustified(16, '\0'), *map).badChecksums, bad);
    }

    // Broken maps are refused with what is wrong, before any byte is read.
    void brokenMaps_data()
    {
        QTest::addColumn<QByteArray>("score");
        QTest::addColumn<QString>("says");
        QTest::newRow("huge length") << QByteArray(R"({"encoding": "bcd", "start": 256, "length": 4000000000})")
                                     << "longer than any value";
        QTest::newRow("end before start") << QByteArray(R"({"encoding": "bcd", "start": 256, "end": 200})") << "end";
        QTest::newRow("no start") << QByteArray(R"({"encoding": "bcd", "length": 2})") << "no start";
        QTest::newRow("no encoding") << QByteArray(R"({"start": 256})") << "no encoding";
        QTest::newRow("address space") << QByteArray(R"({"encoding": "bcd", "start": 4294967295, "length": 2})")
                                       << "address space";
        QTest::newRow("bad nibble") << QByteArray(R"({"encoding": "bcd", "start": 256, "nibble": "middle"})")
                                    << "nibble";
        QTest::newRow("negative start") << QByteArray(R"({"encoding": "bcd", "start": -5})") << "no start";
        QTest::newRow("zero scale") << QByteArray(R"({"encoding": "bcd", "start": 256, "scale": 0})") << "scale";
    }

    void brokenMaps()
    {
        QFETCH(QByteArray, score);
        QFETCH(QString, says);
        QString error;
        QVERIFY(!mapWith(platform(), {}, score, &error));
        QVERIFY2(error.contains(says), qPrintable(error));
        QVERIFY2(error.startsWith(QLatin1String("high_scores[0].score")), qPrintable(error));
    }

    // A value placed outside nvram (or past a short file's end) is its line's
    // problem; a number past 64 bits too.
    void valuesOutOfReach()
    {
        QString error;
        auto map = mapWith(platform(), R"({"encoding": "ch", "start": "0x10", "length": 3})",
                           R"({"encoding": "bcd", "start": 256, "length": 12})", &error);
        QVERIFY(map);
        const NvScores s = decodeNvScores(QByteArray(16, '\x99'), *map);
        QVERIFY(s.ok());
        QVERIFY(!s.highScores[0].initials);
        QVERIFY2(s.highScores[0].problem.contains(QLatin1String("outside")), qPrintable(s.highScores[0].problem));
        map = mapWith(platform(), {}, R"({"encoding": "bcd", "start": 256, "length": 12})", &error);
        const NvScores big = decodeNvScores(QByteArray(16, '\x99'), *map);
        QVERIFY(!big.highScores[0].score);
        QVERIFY2(big.highScores[0].problem.contains(QLatin1String("64 bits")), qPrintable(big.highScores[0].problem));
    }

    // A file shorter than the high scores' reach is said to be truncated.
    void truncatedFile()
    {
        QString error;
        const auto map = mapWith(platform(), {}, R"({"encoding": "bcd", "start": "0x10C", "length": 4})", &error);
        QVERIFY(map);
        const NvScores s = decodeNvScores(hex("0000"), *map);
        QVERIFY(!s.ok());
        QVERIFY2(s.error.contains(QLatin1String("truncated")), qPrintable(s.error));
        QVERIFY(s.highScores.isEmpty());
    }

    // Through the library: a ROM without a map, an index that points outside the
    // folder, a map naming a missing platform, and the maps read once.
    void library()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write(QStringLiteral("index.json"),
              R"({"_note": "x", "good": "maps/good.map.json", "twin": "maps/good.map.json",
                 "escape": "../outside.map.json", "orphan": "maps/orphan.map.json", "junk": "maps/junk.map.json"})");
        write(QStringLiteral("platforms/p.json"),
              R"({"memory_layout": [{"type": "nvram", "address": "0x0", "size": "0x10"}]})");
        write(
            QStringLiteral("maps/good.map.json"),
            R"({"_metadata": {"platform": "p"}, "high_scores": [{"label": "HS", "score": {"encoding": "bcd", "start": 0, "length": 2}}]})");
        write(QStringLiteral("maps/orphan.map.json"), R"({"_metadata": {"platform": "none"}, "high_scores": []})");
        write(QStringLiteral("maps/junk.map.json"), "{\"_metadata\": ");
        write(QStringLiteral("good.nv"), hex("1234").leftJustified(16, '\0'));

        NvMapLibrary maps(dir.path());
        NvScores s = readNvFile(dir.filePath(QStringLiteral("good.nv")), QStringLiteral("nomap"), maps);
        QCOMPARE(s.error, QStringLiteral("no map for nomap"));
        s = readNvFile(dir.filePath(QStringLiteral("good.nv")), QStringLiteral("good"), maps);
        QVERIFY2(s.ok(), qPrintable(s.error));
        QCOMPARE(*s.highScores[0].score, quint64(1234));
        const int afterFirst = maps.filesRead();
        QCOMPARE(afterFirst, 3); // index, map, platform
        for (int i = 0; i < 100; ++i)
            readNvFile(dir.filePath(QStringLiteral("good.nv")), i % 2 ? QStringLiteral("good") : QStringLiteral("twin"),
                       maps);
        QCOMPARE(maps.filesRead(), afterFirst);

        QVERIFY(maps.mapFor(QStringLiteral("escape")).error.contains(QLatin1String("not a file of the maps")));
        QVERIFY(maps.mapFor(QStringLiteral("orphan")).error.contains(QLatin1String("missing")));
        QVERIFY(maps.mapFor(QStringLiteral("junk")).error.contains(QLatin1String("not JSON")));
        QVERIFY(!maps.mapFor(QStringLiteral("junk")).noMap);

        QVERIFY(
            readNvFile(dir.path(), QStringLiteral("good"), maps).error.contains(QLatin1String("not a regular file")));
        QVERIFY(readNvFile(dir.filePath(QStringLiteral("gone.nv")), QStringLiteral("good"), maps)
                    .error.contains(QLatin1String("no such file")));
        // A file that is not there says so before its name is looked up among the maps.
        QVERIFY(readNvFile(dir.filePath(QStringLiteral("gone.nv")), QStringLiteral("nomap"), maps)
                    .error.contains(QLatin1String("no such file")));

        NvMapLibrary none(dir.filePath(QStringLiteral("nothing")));
        QVERIFY(none.mapFor(QStringLiteral("good")).error.contains(QLatin1String("index.json")));
    }

    // A real file with one byte of its high scores changed: the WPC high-score
    // checksum is said to be wrong.
    void badChecksumInRealFile()
    {
        QFile f(QStringLiteral(LUDORA_TEST_SOURCE_DIR "/scores/data/tz_92.nv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        NvMapLibrary& maps = NvMapLibrary::forFolder(QStringLiteral(LUDORA_TEST_SOURCE_DIR "/../resources/nvram-maps"));
        const auto lookup = maps.mapFor(QStringLiteral("tz_92"));
        QVERIFY2(lookup.map, qPrintable(lookup.error));
        QCOMPARE(decodeNvScores(bytes, *lookup.map).badChecksums, QStringList());
        const NvDescriptor& score = *lookup.map->highScores.at(1).score;
        const qsizetype at = qsizetype(score.addresses.first());
        bytes[at] = char(bytes.at(at) ^ 0x01);
        const QStringList bad = decodeNvScores(bytes, *lookup.map).badChecksums;
        QVERIFY2(!bad.isEmpty(), "a changed score byte leaves every checksum right");
    }
};

LUDORA_TEST_MAIN(TestNvDecode)
#include "test_nvdecode.moc"
