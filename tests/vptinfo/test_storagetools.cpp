#include "support/tablefilewriter.h"
#include "support/testmain.h"
#include "vptinfo/storagetools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ludora;
using namespace ludora::test;

namespace {

QString nineTextStream(int i)
{
    static const char* const names[] = {"TableName",    "AuthorName",    "TableBlurb",
                                        "TableRules",   "AuthorEmail",   "ReleaseDate",
                                        "TableVersion", "AuthorWebSite", "TableDescription"};
    return QString::fromLatin1(names[i]);
}

// A table file with every standard stream, two custom ones and a sub-storage.
TableFileWriter fullTable()
{
    TableFileWriter w = TableFileWriter::typicalTable();
    w.info(QStringLiteral("TableName"), QStringLiteral("Firepower"))
        .info(QStringLiteral("AuthorName"), QStringLiteral("Steve Ritchie"))
        .info(QStringLiteral("TableBlurb"), QStringLiteral("Space battle"))
        .info(QStringLiteral("TableRules"), QStringLiteral("Lock three balls.\r\nShoot the spinner."))
        .info(QStringLiteral("AuthorEmail"), QStringLiteral("steve@example.org"))
        .info(QStringLiteral("ReleaseDate"), QStringLiteral("1980-02-01"))
        .info(QStringLiteral("TableVersion"), QStringLiteral("1.2"))
        .info(QStringLiteral("AuthorWebSite"), QStringLiteral("www.example.org"))
        .info(QStringLiteral("TableDescription"), QStringLiteral("Williams' first electronic game with multiball."))
        .info(QStringLiteral("CompanyName"), QStringLiteral("Williams"))
        .stream(QStringLiteral("TableInfo/Extras/Note"), QByteArray("x"))
        .info(QStringLiteral("TableSaveRev"), QStringLiteral("12"))
        .screenshot(pictureFile("PNG", QSize(64, 48), Qt::darkBlue));
    return w;
}

// An uncompressed 24-bit TGA 2.0 file (with its footer), bottom-up.
QByteArray tgaFile(QSize size, QColor colour)
{
    QByteArray b(18, '\0');
    b[2] = 2; // true colour, no compression
    b[12] = char(size.width() & 0xff);
    b[13] = char(size.width() >> 8);
    b[14] = char(size.height() & 0xff);
    b[15] = char(size.height() >> 8);
    b[16] = 24;
    for (int i = 0; i < size.width() * size.height(); ++i)
        b.append(char(colour.blue())).append(char(colour.green())).append(char(colour.red()));
    b.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.").append('\0');
    return b;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

} // namespace

class TestStorageTools : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString writeBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return f.fileName();
    }

private Q_SLOTS:
    void readsEveryStreamOfATable()
    {
        const QString file = path(QStringLiteral("full.vpt"));
        QVERIFY(fullTable().write(file));

        QVERIFY(HasTableInfo(file));
        QCOMPARE(ReadTableInfoStream(file, QStringLiteral("TableName")), QStringLiteral("Firepower"));
        QCOMPARE(ReadTableInfoStream(file, QStringLiteral("TableRules")),
                 QStringLiteral("Lock three balls.\r\nShoot the spinner."));
        QCOMPARE(ReadTableInfoStream(file, QStringLiteral("TableDescription")),
                 QStringLiteral("Williams' first electronic game with multiball."));
        QCOMPARE(ReadTableInfoStream(file, QStringLiteral("CompanyName")), QStringLiteral("Williams"));
        QCOMPARE(ReadTableInfoStream(file, QStringLiteral("CompanyYear")), QString()); // not there
        QCOMPARE(ReadTableInfoStream(file, QStringLiteral("Extras")), QString()); // a storage

        QStringList custom{QStringLiteral("kept")};
        // Twelve streams and the sub-storage.
        QCOMPARE(ListCustomStreams(file, custom), 13);
        QCOMPARE(custom,
                 (QStringList{QStringLiteral("kept"), QStringLiteral("CompanyName"), QStringLiteral("TableSaveRev")}));

        const QImage shot = ReadScreenshot(file);
        QCOMPARE(shot.size(), QSize(64, 48));
        QCOMPARE(QColor(shot.pixel(60, 5)), QColor(Qt::darkBlue));
    }

    // Every failure is absorbed the same way: no table info, empty texts, no
    // custom streams, no picture.
    void absorbsFilesWithoutTableInfo_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("hasTableInfo");
        QTest::addColumn<int>("elements");

        const QByteArray full = fullTable().bytes();
        QTest::newRow("no TableInfo") << TableFileWriter::typicalTable().bytes() << false << 0;
        QTest::newRow("tableinfo in other case")
            << TableFileWriter::typicalTable()
                   .stream(QStringLiteral("tableinfo/TableName"), utf16le(QStringLiteral("X")))
                   .bytes()
            << false << 0;
        QTest::newRow("TableInfo is a stream")
            << TableFileWriter::typicalTable().stream(QStringLiteral("TableInfo"), utf16le(QStringLiteral("X"))).bytes()
            << true << 0;
        QTest::newRow("empty TableInfo") << TableFileWriter::typicalTable().storage(QStringLiteral("TableInfo")).bytes()
                                         << true << 0;
        QTest::newRow("not a compound file") << notACompoundFile() << false << 0;
        QTest::newRow("empty file") << QByteArray() << false << 0;
        QTest::newRow("header only") << full.left(512) << false << 0;
        QTest::newRow("compound signature and junk")
            << (QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(4000, '\xff')) << false << 0;
    }
    void absorbsFilesWithoutTableInfo()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hasTableInfo);
        QFETCH(int, elements);
        const QString file = writeBytes(QStringLiteral("odd.vpt"), bytes);

        QCOMPARE(HasTableInfo(file), hasTableInfo);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(ReadTableInfoStream(file, nineTextStream(i)), QString());
        QStringList custom;
        QCOMPARE(ListCustomStreams(file, custom), elements);
        QVERIFY(custom.isEmpty());
        QVERIFY(ReadScreenshot(file).isNull());

        // The same bytes in memory answer the same.
        const TableInfoFile memory = TableInfoFile::fromBytes(bytes);
        QCOMPARE(memory.hasTableInfo(), hasTableInfo);
        QCOMPARE(memory.readText(QStringLiteral("TableName")), QString());
    }

    void aMissingPathBehavesLikeAFileWithoutTableInfo()
    {
        const QString file = path(QStringLiteral("nowhere/missing.vpt"));
        QVERIFY(!HasTableInfo(file));
        QCOMPARE(ReadTableInfoStream(file, QStringLiteral("TableName")), QString());
        QStringList custom;
        QCOMPARE(ListCustomStreams(file, custom), 0);
        QVERIFY(ReadScreenshot(file).isNull());
        QVERIFY(!HasTableInfo(QString()));
        QVERIFY(!HasTableInfo(m_dir.path())); // a folder
    }

    void aTruncatedFileNeverGivesWrongText()
    {
        TableFileWriter w = fullTable();
        const QString rules = QStringLiteral("Rule ").repeated(3000);
        w.info(QStringLiteral("TableRules"), rules);
        const QByteArray whole = w.bytes();
        for (const double part : {0.25, 0.5, 0.75, 0.95}) {
            const QString file =
                writeBytes(QStringLiteral("cut.vpt"), whole.left(qsizetype(static_cast<double>(whole.size()) * part)));
            const QString name = ReadTableInfoStream(file, QStringLiteral("TableName"));
            QVERIFY2(name.isEmpty() || name == QLatin1String("Firepower"), qPrintable(name));
            const QString read = ReadTableInfoStream(file, QStringLiteral("TableRules"));
            QVERIFY(read.isEmpty() || read == rules);
            QStringList custom;
            ListCustomStreams(file, custom);
            ReadScreenshot(file);
        }
    }

    void zeroByteStreamsReadEmpty()
    {
        const QString file = path(QStringLiteral("zero.vpt"));
        QVERIFY(TableFileWriter::typicalTable()
                    .infoBytes(QStringLiteral("TableName"), {})
                    .infoBytes(QStringLiteral("AuthorName"), {})
                    .infoBytes(QStringLiteral("Screenshot"), {})
                    .write(file));
        QVERIFY(HasTableInfo(file));
        QCOMPARE(ReadTableInfoStream(file, QStringLiteral("TableName")), QString());
        QVERIFY(ReadScreenshot(file).isNull());
        QStringList custom;
        QCOMPARE(ListCustomStreams(file, custom), 3);
        QVERIFY(custom.isEmpty());
    }

    void customStreamsComeInDirectoryOrder()
    {
        // Compound files keep a directory sorted by name length, then name
        // without regard to case; insertion order does not matter.
        const QString file = path(QStringLiteral("order.vpt"));
        QVERIFY(TableFileWriter()
                    .info(QStringLiteral("CompanyName"), QStringLiteral("Bally"))
                    .info(QStringLiteral("TableName"), QStringLiteral("Eight Ball"))
                    .info(QStringLiteral("tablename"), QStringLiteral("other case"))
                    .info(QStringLiteral("Alpha"), QStringLiteral("a"))
                    .info(QStringLiteral("zeta"), QStringLiteral("z"))
                    .info(QStringLiteral("CompanyYear"), QStringLiteral("1977"))
                    .write(file));
        QStringList custom;
        QCOMPARE(ListCustomStreams(file, custom), 6);
        QCOMPARE(custom,
                 (QStringList{QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("tablename"),
                              QStringLiteral("CompanyName"), QStringLiteral("CompanyYear")}));
        QCOMPARE(ReadTableInfoStream(file, QStringLiteral("tablename")), QStringLiteral("other case"));
        QCOMPARE(ReadTableInfoStream(file, QStringLiteral("TableName")), QStringLiteral("Eight Ball"));
        QCOMPARE(TableInfoFile(file).streamNames().size(), 6);
    }

    void standardNamesCompareExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("standard");
        QTest::newRow("TableName") << "TableName" << true;
        QTest::newRow("Screenshot") << "Screenshot" << true;
        QTest::newRow("TableDescription") << "TableDescription" << true;
        QTest::newRow("other case") << "tablename" << false;
        QTest::newRow("blank after") << "TableName " << false;
        QTest::newRow("CompanyName") << "CompanyName" << false;
        QTest::newRow("TableSaveDate") << "TableSaveDate" << false;
        QTest::newRow("empty") << "" << false;
    }
    void standardNamesCompareExactly()
    {
        QFETCH(QString, name);
        QFETCH(bool, standard);
        QCOMPARE(IsStandardStreamName(name), standard);
    }

    void decodesStreamTexts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-16LE") << utf16le(QStringLiteral("Black Knight")) << QStringLiteral("Black Knight");
        QTest::newRow("UTF-16LE accents") << utf16le(QStringLiteral("Café Élan")) << QStringLiteral("Café Élan");
        QTest::newRow("UTF-16LE Cyrillic") << utf16le(QStringLiteral("Привет мир")) << QStringLiteral("Привет мир");
        QTest::newRow("UTF-16LE Cyrillic only") << utf16le(QStringLiteral("Пинбол")) << QStringLiteral("Пинбол");
        QTest::newRow("UTF-16LE quote, CR LF")
            << utf16le(QStringLiteral("Gottlieb's\r\nbest")) << QStringLiteral("Gottlieb's\r\nbest");
        QTest::newRow("UTF-16LE one char") << utf16le(QStringLiteral("X")) << QStringLiteral("X");
        QTest::newRow("8-bit") << QByteArray("Firepower") << QStringLiteral("Firepower");
        QTest::newRow("8-bit even length") << QByteArray("Gorgar") << QStringLiteral("Gorgar");
        QTest::newRow("8-bit Windows-1252") << QByteArray("Caf\xe9 \x80 5") << QStringLiteral("Café € 5");
        QTest::newRow("8-bit NUL terminated") << QByteArray("Hello\0", 6) << QStringLiteral("Hello");
        QTest::newRow("8-bit three and NUL") << QByteArray("Hel\0", 4) << QStringLiteral("Hel");
        QTest::newRow("8-bit two NULs") << QByteArray("Hi\0\0", 4) << QStringLiteral("Hi");
        QTest::newRow("odd length with NULs") << QByteArray("A\0B\0C", 5) << QStringLiteral("ABC");
        QTest::newRow("only NULs") << QByteArray(8, '\0') << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("UTF-16LE with terminator")
            << (utf16le(QStringLiteral("Xenon")) + QByteArray(2, '\0')) << QStringLiteral("Xenon");
    }
    void decodesStreamTexts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeStreamText(bytes), text);
    }

    void readsEightBitAndUtf16StreamsAlike()
    {
        const QString file = path(QStringLiteral("mixed.vpt"));
        QVERIFY(TableFileWriter()
                    .info(QStringLiteral("TableName"), QStringLiteral("Café Olé"))
                    .info8Bit(QStringLiteral("AuthorName"), QStringLiteral("Café Olé"))
                    .write(file));
        QCOMPARE(ReadTableInfoStream(file, QStringLiteral("TableName")), QStringLiteral("Café Olé"));
        QCOMPARE(ReadTableInfoStream(file, QStringLiteral("AuthorName")), QStringLiteral("Café Olé"));
    }

    void readsScreenshotsOfEveryFormat_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << pictureFile("PNG", QSize(40, 30), Qt::red) << QByteArray("png");
        QTest::newRow("jpeg") << pictureFile("JPEG", QSize(40, 30), Qt::red) << QByteArray("jpeg");
        QTest::newRow("bmp") << pictureFile("BMP", QSize(40, 30), Qt::red) << QByteArray("bmp");
        // These two come with Qt's extra image format plugins.
        QTest::newRow("webp") << pictureFile("WEBP", QSize(40, 30), Qt::red) << QByteArray("webp");
        QTest::newRow("tga") << tgaFile(QSize(40, 30), Qt::red) << QByteArray("tga");
    }
    void readsScreenshotsOfEveryFormat()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QByteArray, format);
        const QByteArray file = TableFileWriter().screenshot(picture).bytes();
        const TableInfoFile table = TableInfoFile::fromBytes(file);
        QImage image;
        QByteArray found;
        QVERIFY(table.readScreenshot(&image, &found));
        QCOMPARE(found, format);
        QCOMPARE(image.size(), QSize(40, 30));
        const QColor centre(image.pixel(35, 3));
        QVERIFY2(centre.red() > 200 && centre.green() < 60, qPrintable(centre.name()));
        const PictureFacts facts = inspectPicture(picture);
        QCOMPARE(facts.format, format);
        QCOMPARE(facts.size, QSize(40, 30));
    }

    void aScreenshotThatIsNoPictureLeavesTheImage()
    {
        const TableInfoFile table =
            TableInfoFile::fromBytes(TableFileWriter().screenshot(QByteArray("not a picture at all")).bytes());
        QImage image(5, 5, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(!table.readScreenshot(&image));
        QCOMPARE(image.size(), QSize(5, 5));
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::green));
        QVERIFY(inspectPicture("not a picture at all").format.isEmpty());
    }

    // Streams of every size come back byte for byte, from disk and from memory:
    // small ones (kept in the compound file's mini stream), ones spanning many
    // pages of the reader's cache, and large ones read in one go.
    void readsStreamsOfEverySizeExactly()
    {
        TableFileWriter w = TableFileWriter::typicalTable();
        QList<QPair<QString, QByteArray>> streams;
        quint32 seed = 12345;
        for (const int size : {1, 63, 4095, 4096, 4097, 9000, 16383, 16384, 70001, 300000}) {
            QByteArray bytes(size, Qt::Uninitialized);
            for (char& c : bytes) {
                seed = seed * 1103515245u + 12345u;
                c = char(seed >> 16);
            }
            const QString name = QStringLiteral("Blob%1").arg(size);
            streams.append({name, bytes});
            w.infoBytes(name, bytes);
        }
        const QString file = path(QStringLiteral("sizes.vpt"));
        QVERIFY(w.write(file));
        const TableInfoFile onDisk(file);
        const TableInfoFile inMemory = TableInfoFile::fromBytes(w.bytes());
        // Backwards as well, so the cache is asked for pages out of order.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < streams.size(); ++i) {
                const auto& [name, bytes] = streams[pass ? streams.size() - 1 - i : i];
                QCOMPARE(onDisk.streamBytes(name).value_or(QByteArray("missing")), bytes);
                QCOMPARE(inMemory.streamBytes(name).value_or(QByteArray("missing")), bytes);
            }
        }
    }

    void neverLeavesAFileOpen()
    {
        const QString good = path(QStringLiteral("fd.vpt"));
        QVERIFY(fullTable().write(good));
        const QString bad = writeBytes(QStringLiteral("fd-bad.vpt"), notACompoundFile());
        const int before = openDescriptors();
        for (int i = 0; i < 20; ++i) {
            for (const QString& file : {good, bad}) {
                HasTableInfo(file);
                ReadTableInfoStream(file, QStringLiteral("TableName"));
                QStringList custom;
                ListCustomStreams(file, custom);
                ReadScreenshot(file);
            }
        }
        QCOMPARE(openDescriptors(), before);
        // And nothing was written to the file.
        QFile f(good);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), fullTable().bytes());
    }
};

LUDORA_TEST_MAIN(TestStorageTools)
#include "test_storagetools.moc"
