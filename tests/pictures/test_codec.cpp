#include "pictures/cdibsection.h"
#include "pictures/helpers.h"
#include "pictures/ijl.h"
#include "support/testmain.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <turbojpeg.h>

using namespace ludora;

namespace {

// Collects the messages the picture layer would show.
struct Messages {
    QList<PictureMessage> list;
    PictureMessageSink sink()
    {
        return [this](const PictureMessage& m) { list.append(m); };
    }
};

// A picture whose rows differ: the top half red, the bottom half blue, with a
// horizontal green ramp, so a flipped or shifted copy shows.
QImage sample(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y,
                                y < height / 2 ? QColor(220, x * 255 / qMax(1, width - 1), 10)
                                               : QColor(10, x * 255 / qMax(1, width - 1), 220));
    return image;
}

// JPEG bytes made with the codec directly, in a pixel format of the test's choosing.
QByteArray encodeRaw(const QByteArray& pixels, int width, int height, int pixelFormat, int subsamp)
{
    tjhandle h = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(h, reinterpret_cast<const unsigned char*>(pixels.constData()), width, 0, height,
                               pixelFormat, &out, &size, subsamp, 90, 0);
    QByteArray bytes = rc == 0 ? QByteArray(reinterpret_cast<const char*>(out), qsizetype(size)) : QByteArray();
    tjFree(out);
    tjDestroy(h);
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool near(const QColor& a, const QColor& b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Pixel (x, y), counted from the top, read straight from the bottom-up BGR memory.
QColor memoryPixel(const cDIBSection& dib, int x, int y)
{
    const std::uint8_t* p = dib.DIBSectionBitsPtr() + qint64(dib.dib_height() - 1 - y) * dib.BytesPerScanLine() + x * 3;
    return QColor(p[2], p[1], p[0]);
}

} // namespace

class TestCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowLength_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bytes");
        QTest::newRow("24-bit, 100 wide") << 100 << 3 << 300;
        QTest::newRow("24-bit, 101 wide: one pad byte") << 101 << 3 << 304;
        QTest::newRow("24-bit, 1 wide") << 1 << 3 << 4;
        QTest::newRow("32-bit, 101 wide") << 101 << 4 << 404;
    }
    void rowLength()
    {
        QFETCH(int, width);
        QFETCH(int, channels);
        QFETCH(int, bytes);
        cDIBSection dib;
        QVERIFY(dib.Create(width, 3, channels));
        QCOMPARE(dib.BytesPerScanLine(), bytes);
        QCOMPARE(dib.dib_channels(), channels);
        QCOMPARE(int(dib.header().biSizeImage), bytes * 3);
        QCOMPARE(int(dib.header().biSize), 40);
        QCOMPARE(dib.header().biHeight, 3); // positive: bottom-up rows
        QCOMPARE(int(dib.header().biPlanes), 1);
        QVERIFY(dib.hDib() != 0);

        dib.CleanUp();
        QVERIFY(dib.isEmpty());
        QCOMPARE(dib.hDib(), std::uintptr_t(0));
        QCOMPARE(int(dib.header().biSize), 40);
        QCOMPARE(dib.dib_width(), 0);
        QCOMPARE(dib.BytesPerScanLine(), 0);
    }

    void refusesImpossibleSizes()
    {
        cDIBSection dib;
        QVERIFY(!dib.Create(0, 10));
        QVERIFY(!dib.Create(-5, 10));
        QVERIFY(!dib.Create(60000, 60000)); // more than the codec can address
        QVERIFY(dib.isEmpty());
    }

    // New pictures are black whatever their size (small ones and the large ones
    // of a screen capture take their memory from different places), a second
    // Create gives black memory again, and moving a picture moves its memory.
    void newPicturesAreBlack_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("channels");
        QTest::newRow("small") << 101 << 75 << 3;
        QTest::newRow("just under a megabyte") << 512 << 680 << 3;
        QTest::newRow("1920 x 1080") << 1920 << 1080 << 3;
        QTest::newRow("1920 x 1080, 32-bit") << 1920 << 1080 << 4;
    }
    void newPicturesAreBlack()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, channels);
        const auto black = [](const cDIBSection& d) {
            const std::uint8_t* p = d.DIBSectionBitsPtr();
            return std::all_of(p, p + d.header().biSizeImage, [](std::uint8_t b) { return b == 0; });
        };
        cDIBSection dib;
        QVERIFY(dib.Create(width, height, channels));
        QVERIFY(black(dib));
        std::memset(dib.DIBSectionBitsPtr(), 0x5A, dib.header().biSizeImage);
        QVERIFY(dib.Create(width, height, channels));
        QVERIFY(black(dib));

        dib.DIBSectionBitsPtr()[dib.header().biSizeImage - 1] = 7;
        const std::uint8_t* memory = dib.DIBSectionBitsPtr();
        cDIBSection moved(std::move(dib));
        QVERIFY(dib.isEmpty());
        QCOMPARE(moved.DIBSectionBitsPtr(), memory);
        QCOMPARE(int(moved.DIBSectionBitsPtr()[moved.header().biSizeImage - 1]), 7);
        dib = std::move(moved);
        QCOMPARE(dib.DIBSectionBitsPtr(), memory);
        dib.CleanUp();
        QVERIFY(dib.isEmpty());
    }

    // A screen-sized picture decodes into its memory the right way up.
    void largePictureDecodes()
    {
        cDIBSection source;
        QVERIFY(source.fromQImage(sample(1920, 1080)));
        QByteArray jpeg;
        QVERIFY(IJL::EncodeJPEG(source, &jpeg));
        cDIBSection dib;
        QVERIFY(
            IJL::ReadJPEGBuffer(dib, reinterpret_cast<const std::uint8_t*>(jpeg.constData()), size_t(jpeg.size()), 1));
        QCOMPARE(dib.dib_width(), 1920);
        QCOMPARE(dib.dib_height(), 1080);
        QVERIFY(near(memoryPixel(dib, 0, 0), QColor(220, 0, 10), 40));
        QVERIFY(near(memoryPixel(dib, 1919, 0), QColor(220, 255, 10), 40));
        QVERIFY(near(memoryPixel(dib, 0, 1079), QColor(10, 0, 220), 40));
        QVERIFY(near(memoryPixel(dib, 1919, 1079), QColor(10, 255, 220), 40));
    }

    void scaledDecodeRoundsUp_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1:1") << 1 << 101 << 75;
        QTest::newRow("1:2") << 2 << 51 << 38;
        QTest::newRow("1:4") << 4 << 26 << 19;
        QTest::newRow("1:8") << 8 << 13 << 10;
    }
    void scaledDecodeRoundsUp()
    {
        QFETCH(int, scale);
        QFETCH(int, width);
        QFETCH(int, height);
        cDIBSection source;
        QVERIFY(source.fromQImage(sample(101, 75)));
        QByteArray jpeg;
        QVERIFY(IJL::EncodeJPEG(source, &jpeg));

        cDIBSection dib;
        Messages m;
        QVERIFY(IJL::ReadJPEGBuffer(dib, reinterpret_cast<const std::uint8_t*>(jpeg.constData()), size_t(jpeg.size()),
                                    scale, m.sink()));
        QVERIFY(m.list.isEmpty());
        QCOMPARE(dib.dib_width(), width);
        QCOMPARE(dib.dib_height(), height);
        QCOMPARE(dib.dib_channels(), 3);
        // Reduced by the codec, so the picture is still the picture: red on top, blue below.
        QVERIFY(near(memoryPixel(dib, 0, 0), QColor(220, 0, 10), 40));
        QVERIFY(near(memoryPixel(dib, 0, height - 1), QColor(10, 0, 220), 40));
    }

    void greyJpegHasEqualChannels()
    {
        const int w = 37, h = 21;
        QByteArray grey(w * h, '\0');
        for (int i = 0; i < grey.size(); ++i)
            grey[i] = char((i * 7) % 256);
        const QByteArray jpeg = encodeRaw(grey, w, h, TJPF_GRAY, TJSAMP_GRAY);
        QVERIFY(!jpeg.isEmpty());
        cDIBSection dib;
        QVERIFY(
            IJL::ReadJPEGBuffer(dib, reinterpret_cast<const std::uint8_t*>(jpeg.constData()), size_t(jpeg.size()), 1));
        QCOMPARE(dib.dib_channels(), 3);
        QSet<int> levels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QColor c = memoryPixel(dib, x, y);
                QCOMPARE(c.red(), c.green());
                QCOMPARE(c.green(), c.blue());
                levels.insert(c.red());
            }
        QVERIFY(levels.size() > 20); // real grey levels, not one flat value
    }

    void fourChannelJpegDecodesOrFailsWithTheImageDataMessage()
    {
        const int w = 16, h = 16;
        QByteArray cmyk(w * h * 4, '\0');
        for (int i = 0; i < cmyk.size(); ++i)
            cmyk[i] = char((i * 13) % 256);
        const QByteArray jpeg = encodeRaw(cmyk, w, h, TJPF_CMYK, TJSAMP_444);
        QVERIFY(!jpeg.isEmpty());
        cDIBSection dib;
        Messages m;
        const bool ok = IJL::ReadJPEGBuffer(dib, reinterpret_cast<const std::uint8_t*>(jpeg.constData()),
                                            size_t(jpeg.size()), 1, m.sink());
        if (ok) {
            QVERIFY(m.list.isEmpty());
            QCOMPARE(dib.dib_width(), w);
        } else {
            QCOMPARE(m.list.size(), 1);
            QVERIFY(m.list[0].text.endsWith(QLatin1String(" - FAILED TO READ IMAGE DATA - ")));
        }
    }

    void paletteBitmapIsExpanded()
    {
        QTemporaryDir dir;
        QImage indexed(5, 3, QImage::Format_Indexed8);
        QList<QRgb> colours(256, qRgb(1, 2, 3)); // a full table makes an 8-bit file
        colours[0] = qRgb(255, 0, 0);
        colours[1] = qRgb(0, 128, 0);
        colours[2] = qRgb(10, 20, 250);
        indexed.setColorTable(colours);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                indexed.setPixel(x, y, uint(y));
        const QString path = dir.filePath(QStringLiteral("palette.bmp"));
        QVERIFY(indexed.save(path, "BMP"));
        const QByteArray file = readAll(path);
        QCOMPARE(int(quint8(file.at(28))), 8); // the file really is a palette bitmap

        cDIBSection dib;
        Messages m;
        QVERIFY(dib.Load(path, m.sink()));
        QVERIFY(m.list.isEmpty());
        QCOMPARE(dib.dib_width(), 5);
        QCOMPARE(dib.dib_height(), 3);
        QCOMPARE(dib.dib_channels(), 3);
        QCOMPARE(dib.BytesPerScanLine(), 16);
        for (int x = 0; x < 5; ++x) {
            QCOMPARE(memoryPixel(dib, x, 0), QColor(255, 0, 0));
            QCOMPARE(memoryPixel(dib, x, 1), QColor(0, 128, 0));
            QCOMPARE(memoryPixel(dib, x, 2), QColor(10, 20, 250));
        }
        // The first row in memory is the bottom row.
        QCOMPARE(int(dib.DIBSectionBitsPtr()[0]), 250);
        QCOMPARE(int(dib.DIBSectionBitsPtr()[2]), 10);
    }

    void unreadableBitmapIsReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a bitmap") << QByteArray("BMnonsense that is no bitmap at all");
    }
    void unreadableBitmapIsReported()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.bmp"));
        if (!bytes.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        cDIBSection dib;
        QVERIFY(dib.Create(4, 4));
        Messages m;
        QVERIFY(!dib.Load(path, m.sink()));
        QVERIFY(dib.isEmpty());
        QCOMPARE(m.list.size(), 1);
        QCOMPARE(m.list[0].text, QStringLiteral("Can't load BMP image"));
        QVERIFY(!m.list[0].warning);
    }

    void savedPictureReadsBackTheRightWayUp()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("round.jpg"));
        cDIBSection dib;
        QVERIFY(dib.fromQImage(sample(64, 48)));
        QVERIFY(IJL::WriteJPEGFile(dib, path));

        // Another decoder sees red on top, so the file itself is the right way up.
        const QImage other(path);
        QCOMPARE(other.size(), QSize(64, 48));
        QVERIFY(near(other.pixelColor(2, 2), QColor(220, 0, 10), 30));
        QVERIFY(near(other.pixelColor(2, 45), QColor(10, 0, 220), 30));

        cDIBSection back;
        QVERIFY(IJL::ReadJPEGFile(back, path, 1));
        QCOMPARE(back.dib_width(), 64);
        QCOMPARE(back.dib_height(), 48);
        QVERIFY(near(memoryPixel(back, 2, 2), QColor(220, 0, 10), 30));
        QVERIFY(near(memoryPixel(back, 60, 45), QColor(10, 255, 220), 30));
        QVERIFY(near(back.toQImage().pixelColor(2, 2), QColor(220, 0, 10), 30));
    }

    void tinyPicturesSave_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("1 x 1") << 1;
        QTest::newRow("8 x 8") << 8;
    }
    void tinyPicturesSave()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tiny.jpg"));
        cDIBSection dib;
        QImage image(size, size, QImage::Format_RGB888);
        image.fill(QColor(200, 40, 40));
        QVERIFY(dib.fromQImage(image));
        Messages m;
        QVERIFY(IJL::WriteJPEGFile(dib, path, m.sink()));
        QVERIFY(m.list.isEmpty());
        const QImage back(path);
        QCOMPARE(back.size(), QSize(size, size));
        QVERIFY(near(back.pixelColor(0, 0), QColor(200, 40, 40)));
    }

    void shorterFileReplacesLongerExactly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("over.jpg"));
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(200000, 'x'));
        big.close();

        cDIBSection dib;
        QVERIFY(dib.fromQImage(sample(16, 16)));
        QByteArray expected;
        QVERIFY(IJL::EncodeJPEG(dib, &expected));
        QVERIFY(IJL::WriteJPEGFile(dib, path));
        QCOMPARE(readAll(path), expected);
        QVERIFY(expected.startsWith("\xFF\xD8") && expected.endsWith("\xFF\xD9"));
    }

    void failedSaveLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.jpg"));
        cDIBSection good;
        QVERIFY(good.fromQImage(sample(20, 20)));
        QVERIFY(IJL::WriteJPEGFile(good, path));
        const QByteArray before = readAll(path);

        cDIBSection empty;
        Messages m;
        QVERIFY(!IJL::WriteJPEGFile(empty, path, m.sink()));
        QCOMPARE(m.list.size(), 1);
        QVERIFY(m.list[0].text.startsWith(QLatin1String("IJL ERROR: [")));
        QVERIFY(m.list[0].text.endsWith(QLatin1String(" - Failed to save to JPG")));
        QCOMPARE(readAll(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.jpg")});
    }

    void unwritablePlaceIsReported()
    {
        QTemporaryDir dir;
        cDIBSection dib;
        QVERIFY(dib.fromQImage(sample(8, 8)));
        Messages m;
        QVERIFY(!IJL::WriteJPEGFile(dib, dir.filePath(QStringLiteral("no/such/folder/x.jpg")), m.sink()));
        QCOMPARE(m.list.size(), 1);
        QVERIFY(m.list[0].warning);
    }

    void unreadableJpegIsReported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("textPart");
        QTest::newRow("missing file") << "missing"
                                      << "Can't open JPEG file";
        QTest::newRow("empty file") << "empty"
                                    << "The JPEG file is empty";
        QTest::newRow("not a JPEG") << "garbage"
                                    << " - FAILED TO READ IMAGE PARAMS - ";
        QTest::newRow("cut short") << "truncated"
                                   << " - FAILED TO READ IMAGE DATA - ";
    }
    void unreadableJpegIsReported()
    {
        QFETCH(QString, kind);
        QFETCH(QString, textPart);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.jpg"));
        QByteArray bytes;
        if (kind == QLatin1String("garbage"))
            bytes = QByteArray("P6 1 1 255\n\x01\x02\x03", 14);
        if (kind == QLatin1String("truncated")) {
            cDIBSection dib;
            QVERIFY(dib.fromQImage(sample(256, 256)));
            QVERIFY(IJL::EncodeJPEG(dib, &bytes));
            bytes.truncate(bytes.size() * 3 / 4);
        }
        if (kind != QLatin1String("missing")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        cDIBSection dib;
        Messages m;
        QVERIFY(!IJL::ReadJPEGFile(dib, path, 2, m.sink()));
        QCOMPARE(m.list.size(), 1);
        QVERIFY2(m.list[0].text.contains(textPart), qPrintable(m.list[0].text));
        QCOMPARE(m.list[0].title, QStringLiteral("libjpeg-turbo"));
        QVERIFY(m.list[0].warning);
        if (kind == QLatin1String("truncated")) {
            QVERIFY(m.list[0].text.startsWith(QLatin1String("IJL ERROR: [-1] - ")));
            QCOMPARE(dib.dib_width(), 128); // keeps the size it was created with
        }
    }

    void codecMessageLayout()
    {
        Messages m;
        IJL::ReportCodecError(QStringLiteral("Failed to save to JPG"), -1, QStringLiteral("Invalid argument"),
                              m.sink());
        QCOMPARE(m.list.size(), 1);
        QCOMPARE(m.list[0].text, QStringLiteral("IJL ERROR: [-1] - Invalid argument - Failed to save to JPG"));
        QCOMPARE(m.list[0].title, QStringLiteral("libjpeg-turbo"));
        QVERIFY(m.list[0].warning);
    }

    void cStringToText()
    {
        QCOMPARE(Helpers::CStringToText(nullptr), QString());
        QCOMPARE(Helpers::CStringToText(""), QString());
        QCOMPARE(Helpers::CStringToText("Not a JPEG file"), QStringLiteral("Not a JPEG file"));
    }

    void paintsTheRightWayUpWithoutStretching()
    {
        cDIBSection dib;
        const QImage picture = sample(30, 20);
        QVERIFY(dib.fromQImage(picture));
        QImage target(50, 40, QImage::Format_RGB32);
        target.fill(Qt::white);
        {
            QPainter p(&target);
            dib.PaintPicture(p, 5, 7);
        }
        QCOMPARE(target.copy(5, 7, 30, 20).convertToFormat(QImage::Format_RGB888), picture);
        QCOMPARE(target.pixelColor(4, 7), QColor(Qt::white));
        QCOMPARE(target.pixelColor(35, 26), QColor(Qt::white));

        // A part of the picture: source (10, 12), 8 x 6, to the target's corner.
        target.fill(Qt::white);
        {
            QPainter p(&target);
            dib.PaintPicture(p, 0, 0, 8, 6, 10, 12);
        }
        QCOMPARE(target.copy(0, 0, 8, 6).convertToFormat(QImage::Format_RGB888), picture.copy(10, 12, 8, 6));
        QCOMPARE(target.pixelColor(8, 0), QColor(Qt::white));
        QCOMPARE(dib.toQImage().convertToFormat(QImage::Format_RGB888), picture);
    }

    void commandLinePrintsTheDecodedSize_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("default full size") << QStringList{} << 0 << "101X75\n";
        QTest::newRow("1:8") << QStringList{QStringLiteral("--scale"), QStringLiteral("8")} << 0 << "13X10\n";
        QTest::newRow("bad scale") << QStringList{QStringLiteral("--scale"), QStringLiteral("3")} << 2 << "";
        QTest::newRow("missing file") << QStringList{QStringLiteral("MISSING")} << 1 << "";
    }
    void commandLinePrintsTheDecodedSize()
    {
        QFETCH(QStringList, extra);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cli.jpg"));
        cDIBSection dib;
        QVERIFY(dib.fromQImage(sample(101, 75)));
        QVERIFY(IJL::WriteJPEGFile(dib, path));
        QStringList args{QStringLiteral("--data-dir"), dir.path(), QStringLiteral("jpeg-info")};
        if (extra == QStringList{QStringLiteral("MISSING")})
            args << dir.filePath(QStringLiteral("none.jpg"));
        else
            args << path << extra;
        QProcess p;
        p.start(QStringLiteral(LUDORA_EXECUTABLE), args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), exitCode);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), output);
        if (exitCode != 0)
            QVERIFY(!p.readAllStandardError().isEmpty());
    }
};

LUDORA_TEST_MAIN(TestCodec)
#include "test_codec.moc"
