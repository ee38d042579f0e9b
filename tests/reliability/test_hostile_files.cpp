// Hostile files: table "files" that are folders, FIFOs, empty, truncated,
// cyclic or claim 2 GB; vpLauncher.dat files with binary junk, mixed line ends,
// no final line end, a 10 MB line and a byte-order mark. Each is answered with a
// clear message or absorbed, and no other row changes.

#include "catalogue/dberror.h"
#include "catalogue/cataloguesql.h"
#include "import/vplauncherimport.h"
#include "pictures/cdibsection.h"
#include "pictures/ijl.h"
#include "reliability/reliabilitysupport.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "vptinfo/storagetools.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <sys/stat.h>

using namespace ludora;
using namespace ludora::test;

namespace {

// Byte surgery on a compound file written by TableFileWriter: 512-byte sectors,
// the FAT in the sectors the header lists, the directory a chain of sectors.
struct CompoundFile {
    QByteArray bytes;

    quint32 u32(qsizetype at) const
    {
        if (at < 0 || at + 4 > bytes.size())
            return 0xFFFFFFFF; // past the end: reads as "no sector"
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    }
    void setU32(qsizetype at, quint32 v) { qToLittleEndian(v, bytes.data() + at); }
    static qsizetype sector(quint32 n) { return qsizetype(n + 1) * 512; }
    quint32 fatSector(int i) const { return u32(0x4C + 4 * i); }
    qsizetype fatEntry(quint32 n) const { return sector(fatSector(int(n / 128))) + 4 * qsizetype(n % 128); }
    quint32 directoryStart() const { return u32(0x30); }

    // The offset of the directory entry with that name, -1 when none.
    qsizetype entry(const QString& name) const
    {
        for (quint32 s = directoryStart(); s < 0xFFFFFFFA; s = u32(fatEntry(s))) {
            for (int e = 0; e < 4; ++e) {
                const qsizetype at = sector(s) + 128 * e;
                const int length = qFromLittleEndian<quint16>(bytes.constData() + at + 64);
                if (length >= 2
                    && QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + at), length / 2 - 1)
                        == name)
                    return at;
            }
        }
        return -1;
    }
};

QByteArray standardTable()
{
    return TableFileWriter()
        .info(QStringLiteral("TableName"), QStringLiteral("Good Table"))
        .info(QStringLiteral("AuthorName"), QStringLiteral("Good Author"))
        .screenshot(pictureFile("PNG", QSize(8, 6), Qt::red))
        .bytes();
}

// The kinds of hostile table file, made at path.
void makeTableFile(const QString& kind, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    CompoundFile cf{standardTable()};
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("FIFO")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero bytes")) {
        write({});
    } else if (kind == QLatin1String("truncated")) {
        write(cf.bytes.left(cf.bytes.size() / 2 + 100));
    } else if (kind == QLatin1String("header only")) {
        write(cf.bytes.left(512));
    } else if (kind == QLatin1String("cyclic sector chain")) {
        cf.setU32(cf.fatEntry(cf.directoryStart()), cf.directoryStart()); // the directory leads back to itself
        const qsizetype name = cf.entry(QStringLiteral("TableName"));
        QVERIFY(name > 0);
        const quint32 start = cf.u32(name + 116);
        cf.setU32(cf.fatEntry(start), start);
        write(cf.bytes);
    } else if (kind == QLatin1String("cyclic directory tree")) {
        const qsizetype name = cf.entry(QStringLiteral("TableName"));
        QVERIFY(name > 0);
        const quint32 self = quint32((name - CompoundFile::sector(cf.directoryStart())) / 128);
        cf.setU32(name + 68, self); // left sibling: itself
        cf.setU32(name + 72, self); // right sibling: itself
        write(cf.bytes);
    } else if (kind == QLatin1String("claims 2 GB")) {
        for (const char* stream : {"TableName", "AuthorName", "Screenshot"}) {
            const qsizetype at = cf.entry(QLatin1String(stream));
            QVERIFY(at > 0);
            cf.setU32(at + 120, 0x80000000u); // declared size: 2 GB
        }
        write(cf.bytes);
    } else if (kind == QLatin1String("not a compound file")) {
        write(notACompoundFile());
    } else {
        QFAIL("unknown kind");
    }
}

QStringList tableFileKinds()
{
    return {QStringLiteral("folder"),
            QStringLiteral("FIFO"),
            QStringLiteral("zero bytes"),
            QStringLiteral("truncated"),
            QStringLiteral("header only"),
            QStringLiteral("cyclic sector chain"),
            QStringLiteral("cyclic directory tree"),
            QStringLiteral("claims 2 GB"),
            QStringLiteral("not a compound file")};
}

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableInfoReaderAbsorbs_data();
    void tableInfoReaderAbsorbs();
    void infoCommandExplains_data() { tableInfoReaderAbsorbs_data(); }
    void infoCommandExplains();
    void bulkUpdateAndScanLeaveOtherRows();
    void datFiles_data();
    void datFiles();
    void datFileThatIsNoFile();
    void hostileTablePathReachesTheSimulatorWhole_data();
    void hostileTablePathReachesTheSimulatorWhole();
    void pictureFiles_data();
    void pictureFiles();
};

void TestHostileFiles::tableInfoReaderAbsorbs_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString& k : tableFileKinds())
        QTest::newRow(qPrintable(k)) << k;
}

void TestHostileFiles::tableInfoReaderAbsorbs()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.vpt"));
    makeTableFile(kind, path);
    if (QTest::currentTestFailed())
        return;

    // Every operation answers (a FIFO without a writer must not block), and
    // whatever text comes out is text, never 2 GB of it.
    const TableInfoFile f(path);
    const QStringList names = f.streamNames();
    for (const QString& name : standardStreamNames()) {
        const QString text = ReadTableInfoStream(path, name);
        QVERIFY(text.size() < 1000);
        QVERIFY(!text.contains(QChar(u'\0')));
    }
    QStringList custom;
    ListCustomStreams(path, custom);
    QVERIFY(custom.size() <= names.size());
    const QImage shot = ReadScreenshot(path);
    QVERIFY(shot.isNull() || shot.width() == 8);
    if (kind == QLatin1String("folder") || kind == QLatin1String("FIFO") || kind == QLatin1String("zero bytes")
        || kind == QLatin1String("not a compound file")) {
        QVERIFY(!f.isOpen());
        QVERIFY(!HasTableInfo(path));
    }
}

void TestHostileFiles::infoCommandExplains()
{
    QFETCH(QString, kind);
    TestEnvironment env;
    const QString path = env.path(QStringLiteral("hostile.vpt"));
    makeTableFile(kind, path);
    if (QTest::currentTestFailed())
        return;
    const Run r = runLudora(env.root(), {QStringLiteral("info"), path, QStringLiteral("--json")});
    QVERIFY(r.finished);
    // Either a clear refusal or what could be read; never a crash.
    QVERIFY2(r.exitCode == 0 || r.exitCode == 1, qPrintable(r.err));
    if (r.exitCode == 1)
        QVERIFY2(r.err.startsWith(QLatin1String("ludora: ")), qPrintable(r.err));
}

void TestHostileFiles::bulkUpdateAndScanLeaveOtherRows()
{
    TestEnvironment env;
    const QString tables = env.path(QStringLiteral("tables"));
    QStringList paths;
    for (const QString& kind : tableFileKinds()) {
        const QString path = tables + QLatin1Char('/') + QString(kind).replace(QLatin1Char(' '), QLatin1Char('_'))
            + QStringLiteral(".vpt");
        makeTableFile(kind, path);
        paths << path;
        QVERIFY(env.insertTable({{QStringLiteral("DisplayName"), kind},
                                 {QStringLiteral("FileName"), path},
                                 {QStringLiteral("Author"), QStringLiteral("kept")},
                                 {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}})
                > 0);
    }
    const QString good = tables + QStringLiteral("/good.vpt");
    QVERIFY(TableFileWriter()
                .info(QStringLiteral("TableName"), QStringLiteral("Good Table"))
                .info(QStringLiteral("AuthorName"), QStringLiteral("Good Author"))
                .write(good));
    const qint64 goodId = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("old")},
                                           {QStringLiteral("FileName"), good},
                                           {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});

    const Run update = runLudora(env.root(), {QStringLiteral("update-from-vpt")});
    QVERIFY(update.finished);
    QCOMPARE(update.exitCode, 0);
    QCOMPARE(env.column(goodId, QStringLiteral("DisplayName")).toString(), QStringLiteral("Good Table"));
    // The hostile rows keep their author, and a name (perhaps what a damaged
    // file still had), never a blank row.
    const auto rows =
        CatalogueSql::query(*env.db, QStringLiteral("SELECT DisplayName, Author FROM Tables WHERE ID <> ?"), {goodId});
    QCOMPARE(rows->rowCount(), int(paths.size()));
    for (int r = 0; r < rows->rowCount(); ++r)
        QVERIFY2(!rows->value(r, 0).toString().isEmpty(), qPrintable(rows->value(r, 1).toString()));

    // A scan of the same folder in a fresh catalogue: every hostile entry is
    // absorbed and the good table is added.
    TestEnvironment fresh;
    const Run scan = runLudora(fresh.root(), {QStringLiteral("scan"), tables});
    QVERIFY(scan.finished);
    QVERIFY2(scan.exitCode == 0, qPrintable(scan.err));
    QCOMPARE(CatalogueSql::query(*fresh.db, QStringLiteral("SELECT count(*) FROM Tables WHERE FileName = ?"), {good})
                 ->value(0, 0)
                 .toInt(),
             1);
    QCOMPARE(integrityCheck(*fresh.db), QStringLiteral("ok"));
}

void TestHostileFiles::datFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("updated");
    const QByteArray a = "Alpha\\1.1\\AAAA0001\\Ann\\1991\\Acme\\VPinMame";
    const QByteArray b = "Beta\\2.2\\\\Bob\\1992\\-\\Bally";

    QByteArray junk;
    QRandomGenerator rng(12);
    for (int i = 0; i < 64 * 1024; ++i) {
        const char c = char(rng.bounded(256));
        junk += (c == '\n' || c == '\r') ? 'x' : c; // one long line of junk, then the records
    }
    QTest::newRow("binary junk") << (junk + "\r\n" + a + "\r\n" + b) << 3 << 2;
    QTest::newRow("mixed line ends") << (a + "\r\n" + b + "\n\n" + a + "\r\n") << 4 << 3;
    QTest::newRow("lone CR stays in the line") << (a + "\r" + b + "\n") << 1 << 1;
    QTest::newRow("no final line end") << (b + "\n" + a) << 2 << 2;
    QTest::newRow("byte-order mark") << ("\xEF\xBB\xBF" + a + "\r\n") << 1 << 1;
    QTest::newRow("Windows-1252 text") << (b + "\r\n" + "Alpha\\1.1\\AAAA0001\\J\xE9r\xF4me\\1991\\Acme\\EM\r\n") << 2
                                       << 2;
    QTest::newRow("10 MB line") << (QByteArray(10 * 1024 * 1024, 'z') + "\n" + a + "\n") << 2 << 1;
    QTest::newRow("10 MB field") << ("Alpha\\1\\\\" + QByteArray(10 * 1024 * 1024, 'q') + "\\1\\c\\m\n") << 1 << 1;
    // Beyond the reader's line bound (16 MB) a line is no record, whatever it holds.
    QTest::newRow("17 MB record") << ("Alpha\\1\\\\" + QByteArray(17 * 1024 * 1024, 'q') + "\\1\\c\\m\n" + b) << 2 << 1;
    QTest::newRow("NUL bytes") << (QByteArray("Al\0pha\\1\\\\a\\1\\c\\m\n", 18) + b) << 2 << 1;
}

void TestHostileFiles::datFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    QFETCH(int, updated);
    TestEnvironment env;
    const qint64 alpha = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Alpha")},
                                          {QStringLiteral("CRC"), QStringLiteral("AAAA0001")},
                                          {QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                                          {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    const qint64 beta = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Beta")},
                                         {QStringLiteral("FileName"), QStringLiteral("/t/b.vpt")},
                                         {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    const qint64 other = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Other")},
                                          {QStringLiteral("Author"), QStringLiteral("Keep")},
                                          {QStringLiteral("FileName"), QStringLiteral("/t/o.vpt")},
                                          {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    const QStringList untouched = dumpRows(*env.db, QStringLiteral("WHERE ID = %1").arg(other));
    const QString dat = env.writeFile(QStringLiteral("vpLauncher.dat"), bytes);

    const DatImportResult r = importDatFile(*env.db, dat);
    QVERIFY(r.ok());
    QCOMPARE(r.lines, lines);
    QCOMPARE(r.updated, updated);
    QCOMPARE(dumpRows(*env.db, QStringLiteral("WHERE ID = %1").arg(other)), untouched);
    const QString alphaAuthor = env.column(alpha, QStringLiteral("Author")).toString();
    QVERIFY(alphaAuthor.isEmpty() || alphaAuthor == QLatin1String("Ann")
            || alphaAuthor == QString::fromUtf8("J\u00e9r\u00f4me") || alphaAuthor.size() == 10 * 1024 * 1024);
    const QString betaAuthor = env.column(beta, QStringLiteral("Author")).toString();
    QVERIFY(betaAuthor.isEmpty() || betaAuthor == QLatin1String("Bob"));
    QCOMPARE(integrityCheck(*env.db), QStringLiteral("ok"));
}

void TestHostileFiles::datFileThatIsNoFile()
{
    TestEnvironment env;
    env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Alpha")},
                     {QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                     {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    const QStringList before = dumpRows(*env.db);
    QDir().mkpath(env.path(QStringLiteral("folder.dat")));
    for (const QString& path : {env.path(QStringLiteral("folder.dat")), env.path(QStringLiteral("missing.dat"))}) {
        const Run r = runLudora(env.root(), {QStringLiteral("import-dat"), path});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(path), qPrintable(r.err));
    }
    QCOMPARE(dumpRows(*env.db), before);
}

void TestHostileFiles::hostileTablePathReachesTheSimulatorWhole_data()
{
    QTest::addColumn<QString>("argTemplate");
    QTest::addColumn<QStringList>("expected"); // %P stands for the table's path
    QTest::newRow("no template") << QString() << QStringList{QStringLiteral("-play"), QStringLiteral("%P")};
    QTest::newRow("template") << QStringLiteral("-minimized -play %TABLE%")
                              << QStringList{QStringLiteral("-minimized"), QStringLiteral("-play"),
                                             QStringLiteral("%P")};
}

void TestHostileFiles::hostileTablePathReachesTheSimulatorWhole()
{
    // A table file whose name is full of shell syntax is handed to the simulator
    // as one argument, and nothing of it is ever run. (No backslash: paths split
    // at it, as paths written on Windows need.)
    QFETCH(QString, argTemplate);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    const QString table = env.writeFile(
        QStringLiteral("tables/a'b \"c\" $(touch PWNED); `touch PWNED` | %TABLE% & 100% ;-- \u05e9 \U0001F3B1.vpt"),
        "table");
    const QString argsFile = env.path(QStringLiteral("args.txt"));
    const QString simulator =
        env.writeFile(QStringLiteral("sim.sh"),
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + argsFile.toUtf8() + "\"\n");
    QFile::setPermissions(simulator, QFile::permissions(simulator) | QFileDevice::ExeOwner);
    if (!argTemplate.isEmpty()) {
        env.settings->write(SettingKeys::VpArgs, argTemplate);
        env.settings->sync();
    }
    const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Hostile")},
                                       {QStringLiteral("FileName"), table},
                                       {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    const Run r =
        runLudora(env.root(), {QStringLiteral("play"), QString::number(id), QStringLiteral("--simulator"), simulator});
    QVERIFY(r.finished);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QStringList want;
    for (const QString& e : expected)
        want << (e == QLatin1String("%P") ? table : e);
    QStringList got = QString::fromUtf8([&] {
                          QFile f(argsFile);
                          return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                      }())
                          .split(QLatin1Char('\n'));
    got.removeLast();
    QCOMPARE(got, want);
    QVERIFY(QDir(env.root()).entryList({QStringLiteral("PWNED")}).isEmpty());
    QVERIFY(QDir(env.path(QStringLiteral("tables"))).entryList({QStringLiteral("PWNED")}).isEmpty());
    QCOMPARE(env.column(id, QStringLiteral("TimesPlayed")).toInt(), 1);
}

void TestHostileFiles::pictureFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // a part of the one message the reader gives
    QTest::newRow("folder") << "folder"
                            << "Can't open JPEG file";
    QTest::newRow("zero bytes") << "zero bytes"
                                << "The JPEG file is empty";
    QTest::newRow("not a picture") << "not a picture"
                                   << "FAILED TO READ IMAGE PARAMS";
    QTest::newRow("claims 49168 x 55551") << "huge"
                                          << "The picture is too large (49168 x 55551 pixels)";
    QTest::newRow("truncated") << "truncated"
                               << "FAILED TO READ IMAGE DATA";
}

void TestHostileFiles::pictureFiles()
{
    // Pictures from strangers: one clear message each, no picture, and the BMP
    // reader says the same of the same files.
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    const QByteArray good = pictureFile("JPEG", QSize(64, 48), Qt::blue);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("not a picture"))
            f.write("GIF89a nothing like a JPEG");
        else if (kind == QLatin1String("huge")) // 35 bytes the fuzzer found
            f.write(QByteArray::fromHex("ffd8ffc0001108d8ffc010030122000211010311"
                                        "01ffda000c03010002110"
                                        "3a4275761"));
        else if (kind == QLatin1String("truncated"))
            f.write(good.left(good.size() / 2));
    }
    for (const int scale : {1, 8}) {
        cDIBSection dib;
        QList<PictureMessage> told;
        QVERIFY(!IJL::ReadJPEGFile(dib, path, scale, [&](const PictureMessage& m) { told << m; })
                || kind == QLatin1String("truncated"));
        if (kind == QLatin1String("truncated")) {
            // libjpeg-turbo fills what is missing and warns; either way one message at most.
            QVERIFY(told.size() <= 1);
            continue;
        }
        // The huge claim is refused at 1/8 too: the codec would decode every block of the full size.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().text.contains(message), qPrintable(told.first().text));
        if (!told.first().text.contains(QLatin1String("IMAGE DATA")))
            QVERIFY(dib.isEmpty()); // refused before any picture memory was taken
    }
    cDIBSection bmp;
    int bmpMessages = 0;
    QVERIFY(!bmp.Load(path, [&](const PictureMessage& m) {
        ++bmpMessages;
        QCOMPARE(m.text, QStringLiteral("Can't load BMP image"));
    }));
    QCOMPARE(bmpMessages, 1);
}

LUDORA_TEST_MAIN(TestHostileFiles)
#include "test_hostile_files.moc"
