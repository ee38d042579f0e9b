// Hostile pictures and other files given where a picture, a CRC's file or
// vpLauncher.dat is expected: JPEGs that claim 49,168 x 55,551 pixels or hold
// 20,000 scans, SVG pictures that point at other files, FIFOs and devices.
// Each is refused at once with a message that says what failed.
// (bench/reliability/hostile.sh times the JPEGs as whole commands.)

#include "pictures/rasterimage.h"
#include "pictures/cdibsection.h"
#include "pictures/ijl.h"
#include "reliability/reliabilitysupport.h"
#include "support/hostilefiles.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "vptinfo/storagetools.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <sys/stat.h>

using namespace ludora;
using namespace ludora::test;

namespace {

QByteArray progressive(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

// An SVG picture whose image is the file at target.
QByteArray svgShowing(const QString& target)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
                          " width='8' height='6'><image width='8' height='6' xlink:href='file://%1'/></svg>")
        .arg(target)
        .toUtf8();
}

} // namespace

class TestHostilePictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void jpegBombsAreRefusedBeforeDecoding_data();
    void jpegBombsAreRefusedBeforeDecoding();
    void soundProgressiveJpegsStillDecode();
    void pictureAndCoefficientsAreBoundedTogether();
    void onlyRasterFormatsAreDecoded_data();
    void onlyRasterFormatsAreDecoded();
    void svgScreenshotIsNoPicture();
    void jpegInfoSaysWhatFailed_data();
    void jpegInfoSaysWhatFailed();
    void commandsRefuseWhatIsNoRegularFile_data();
    void commandsRefuseWhatIsNoRegularFile();
};

void TestHostilePictures::jpegBombsAreRefusedBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QString>("message");
    QTest::newRow("claims 49168 x 55551")
        << jpegClaimingSize(49168, 55551) << "The picture is too large (49168 x 55551 pixels)";
    QTest::newRow("claims 20000 x 20000")
        << jpegClaimingSize(20000, 20000) << "The picture is too large (20000 x 20000 pixels)";
    QTest::newRow("20,000 scans") << jpegScanBomb(20000) << "The picture has more than 100 scans";
    QTest::newRow("101 scans") << jpegScanBomb(101) << "The picture has more than 100 scans";
}

void TestHostilePictures::jpegBombsAreRefusedBeforeDecoding()
{
    // At every scale, through the codec layer and through the raster-image
    // reader the screenshots use: one message, no picture.
    QFETCH(QByteArray, jpeg);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.jpg"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size());
    f.close();
    for (const int scale : {1, 2, 4, 8}) {
        cDIBSection dib;
        QStringList told;
        QVERIFY(!IJL::ReadJPEGFile(dib, path, scale, [&](const PictureMessage& m) { told << m.text; }));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(message), qPrintable(told.first()));
        QVERIFY(dib.isEmpty());
    }
    QString why;
    QVERIFY(readRasterImage(jpeg, nullptr, &why).isNull());
    QCOMPARE(why, message);
    QVERIFY(readRasterImageFile(path).isNull());
    QCOMPARE(jpegDecodeRefusal(reinterpret_cast<const uchar*>(jpeg.constData()), jpeg.size()), message);
}

void TestHostilePictures::soundProgressiveJpegsStillDecode()
{
    // The bounds leave real pictures alone: a progressive photo-sized JPEG
    // decodes, and the scan bound starts above 100 scans.
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QByteArray jpeg = progressive(image);
    cDIBSection dib;
    QStringList told;
    QVERIFY(IJL::ReadJPEGBuffer(dib, reinterpret_cast<const std::uint8_t*>(jpeg.constData()), size_t(jpeg.size()), 1,
                                [&](const PictureMessage& m) { told << m.text; }));
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    QCOMPARE(readRasterImage(jpeg).size(), QSize(1600, 1200));
    const QByteArray most = jpegScanBomb(kMaxJpegScans);
    QCOMPARE(jpegDecodeRefusal(reinterpret_cast<const uchar*>(most.constData()), most.size()), QString());
}

void TestHostilePictures::pictureAndCoefficientsAreBoundedTogether()
{
    // A grey progressive 9,400 x 9,400 JPEG: its coefficients (169 MB) and its
    // picture at full size (253 MB) each pass their own bound, but libjpeg holds
    // both at once (434 MB). Their sum is bounded: refused at 1/1; at 1/2 the
    // picture is a quarter and the sum fits, so the size is no reason there.
    const QByteArray jpeg = jpegClaimingSize(9400, 9400);
    QCOMPARE(jpegDecodeRefusal(reinterpret_cast<const uchar*>(jpeg.constData()), jpeg.size()), QString());
    for (const int scale : {1, 2, 4}) {
        cDIBSection dib;
        QStringList told;
        IJL::ReadJPEGBuffer(dib, reinterpret_cast<const std::uint8_t*>(jpeg.constData()), size_t(jpeg.size()), scale,
                            [&](const PictureMessage& m) { told << m.text; });
        const bool tooLarge = told.join(QLatin1Char('\n')).contains(QStringLiteral("too large (9400 x 9400 pixels)"));
        QVERIFY2(tooLarge == (scale == 1), qPrintable(QString::number(scale) + told.join(QLatin1Char('\n'))));
    }
}

void TestHostilePictures::onlyRasterFormatsAreDecoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format"); // empty: refused
    QTest::addColumn<QSize>("size");
    for (const char* f : {"PNG", "JPEG", "BMP", "WEBP"})
        QTest::newRow(f) << pictureFile(f, QSize(8, 6), Qt::red) << QByteArray(f).toLower() << QSize(8, 6);
    // Qt writes neither GIF nor TGA: a 1 x 1 GIF, and an 8 x 6 TGA 2.0 (24-bit, with its footer).
    QTest::newRow("GIF") << QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c0000000001"
                                                "0001000002024401003b")
                         << QByteArray("gif") << QSize(1, 1);
    QByteArray tga = QByteArray::fromHex("000002000000000000000000080006001820") + QByteArray(8 * 6 * 3, '\x40');
    tga += QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.\0", 18);
    QTest::newRow("TGA 2.0") << tga << QByteArray("tga") << QSize(8, 6);
    QTest::newRow("SVG") << svgShowing(QStringLiteral("/etc/hostname")) << QByteArray() << QSize();
    QTest::newRow("ICO") << pictureFile("ICO", QSize(8, 6), Qt::red) << QByteArray() << QSize();
    QTest::newRow("XPM") << pictureFile("XPM", QSize(8, 6), Qt::red) << QByteArray() << QSize();
    QTest::newRow("TIFF") << pictureFile("TIFF", QSize(8, 6), Qt::red) << QByteArray() << QSize();
}

void TestHostilePictures::onlyRasterFormatsAreDecoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QVERIFY(!bytes.isEmpty());
    QByteArray found;
    const QImage image = readRasterImage(bytes, &found);
    QCOMPARE(found, format);
    QCOMPARE(image.isNull(), format.isEmpty());
    QCOMPARE(image.size(), format.isEmpty() ? QSize(0, 0) : size);
    // The same bytes as a table's screenshot.
    const TableInfoFile table = TableInfoFile::fromBytes(TableFileWriter().screenshot(bytes).bytes());
    QImage shot;
    QCOMPARE(table.readScreenshot(&shot), !format.isEmpty());
}

void TestHostilePictures::svgScreenshotIsNoPicture()
{
    // An SVG screenshot whose image is a FIFO made Qt's SVG reader wait for a
    // writer for ever; it is not even looked at now, in the window's loader or
    // in the picture-file reader.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString table = dir.filePath(QStringLiteral("t.vpt"));
    QVERIFY(TableFileWriter()
                .info(QStringLiteral("TableName"), QStringLiteral("T"))
                .screenshot(svgShowing(fifo))
                .write(table));
    QVERIFY(ReadScreenshot(table).isNull());
    const QString svgFile = dir.filePath(QStringLiteral("picture.svg"));
    QFile f(svgFile);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(svgShowing(fifo)) > 0);
    f.close();
    QString why;
    QVERIFY(readRasterImageFile(svgFile, &why).isNull());
    QVERIFY2(why.contains(QLatin1String("not a picture in a format Ludora reads")), qPrintable(why));
    QVERIFY(readRasterImageFile(fifo, &why).isNull());
    QCOMPARE(why, QStringLiteral("not a regular file"));
    // The capture window's BMP reader goes through the same door.
    cDIBSection bmp;
    QStringList told;
    QVERIFY(!bmp.Load(fifo, [&](const PictureMessage& m) { told << m.text; }));
    QCOMPARE(told, QStringList{QStringLiteral("Can't load BMP image")});
}

void TestHostilePictures::jpegInfoSaysWhatFailed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("FF D8 alone") << QByteArray("\xFF\xD8", 2) << "The file holds no picture (no frame header)";
    QTest::newRow("FF D8 FF D9") << QByteArray("\xFF\xD8\xFF\xD9", 4) << "The file holds no picture (no frame header)";
    QTest::newRow("empty") << QByteArray() << "The JPEG file is empty";
    QTest::newRow("huge claim") << jpegClaimingSize(49168, 55551) << "The picture is too large (49168 x 55551 pixels)";
}

void TestHostilePictures::jpegInfoSaysWhatFailed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TestEnvironment env;
    const QString path = env.writeFile(QStringLiteral("p.jpg"), bytes);
    const Run r =
        runLudora(env.root(), {QStringLiteral("jpeg-info"), path, QStringLiteral("--scale"), QStringLiteral("8")});
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(QLatin1String("ludora: ")) && r.err.contains(message), qPrintable(r.err));
}

void TestHostilePictures::commandsRefuseWhatIsNoRegularFile_data()
{
    QTest::addColumn<QStringList>("command"); // %F stands for the file
    QTest::addColumn<QString>("message");
    QTest::newRow("jpeg-info") << QStringList{QStringLiteral("jpeg-info"), QStringLiteral("%F")}
                               << QStringLiteral("Not a regular file");
    QTest::newRow("crc") << QStringList{QStringLiteral("crc"), QStringLiteral("%F")}
                         << QStringLiteral(": not a regular file");
    QTest::newRow("import-dat") << QStringList{QStringLiteral("import-dat"), QStringLiteral("%F")}
                                << QStringLiteral("it is not a regular file");
    QTest::newRow("info") << QStringList{QStringLiteral("info"), QStringLiteral("%F")}
                          << QStringLiteral("is not a table file (not a regular file)");
}

void TestHostilePictures::commandsRefuseWhatIsNoRegularFile()
{
    // A FIFO without a writer would block the reader; /dev/null reads as an
    // empty file ("0" as its CRC) and /dev/zero never ends. Each is refused
    // before it is read, and the catalogue is left as it was.
    QFETCH(QStringList, command);
    QFETCH(QString, message);
    TestEnvironment env;
    env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Alpha")},
                     {QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                     {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    const QStringList before = dumpRows(*env.db);
    const QString fifo = env.path(QStringLiteral("fifo.dat"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& file : {fifo, QStringLiteral("/dev/null")}) {
        QStringList args;
        for (const QString& a : command)
            args << (a == QLatin1String("%F") ? file : a);
        const Run r = runLudora(env.root(), args);
        QVERIFY2(r.finished, qPrintable(file));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(file) && r.err.contains(message), qPrintable(r.err));
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    }
    QCOMPARE(dumpRows(*env.db), before);
}

LUDORA_TEST_MAIN(TestHostilePictures)
#include "test_hostile_pictures.moc"
