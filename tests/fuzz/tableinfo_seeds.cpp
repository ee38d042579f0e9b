// Writes the seed inputs of the TableInfo fuzz target into the folder given:
// small compound files shaped like table files, and compound files built byte
// by byte with the hostile structures (deep and wide directories, shared
// chains, loops) at a fiftieth of the counts that broke the reader. With a
// second folder, the JPEG target's hostile seeds go there: huge claimed sizes
// and progressive files with more scans than are decoded.
//   build/tests/fuzz_tableinfo_seeds tests/fuzz/corpus/tableinfo [tests/fuzz/corpus/jpeg]

#include "support/hostilefiles.h"
#include "support/tablefilewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

using namespace ludora::test;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3)
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    dir.mkpath(QStringLiteral("."));
    auto save = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    bool ok = true;
    ok &= save("standard.vpt",
               TableFileWriter()
                   .info(QStringLiteral("TableName"), QStringLiteral("Firepower"))
                   .info(QStringLiteral("AuthorName"), QStringLiteral("Tom O'Neil"))
                   .info(QStringLiteral("TableVersion"), QStringLiteral("1.2"))
                   .info(QStringLiteral("ReleaseDate"), QStringLiteral("1980"))
                   .info(QStringLiteral("Custom One"), QStringLiteral("custom text"))
                   .stream(QStringLiteral("GameStg/GameData"), QByteArray(64, 'g'))
                   .bytes());
    ok &= save("eightbit.vpt",
               TableFileWriter()
                   .info8Bit(QStringLiteral("TableName"), QString::fromUtf8("Caf\u00e9 \u20ac"))
                   .infoBytes(QStringLiteral("TableBlurb"), QByteArray("odd\0len", 7))
                   .storage(QStringLiteral("TableInfo/Sub"))
                   .bytes());
    ok &= save("screenshot.vpt",
               TableFileWriter()
                   .info(QStringLiteral("TableName"), QStringLiteral("Shot"))
                   .screenshot(pictureFile("PNG", QSize(8, 6), Qt::darkGreen))
                   .bytes());
    ok &= save("noinfo.vpt", TableFileWriter().stream(QStringLiteral("GameStg/Version"), "\x06\x00\x00\x00").bytes());
    ok &= save("notcompound.vpt", notACompoundFile());
    for (const HostileTable kind :
         {HostileTable::DeepStorageChain, HostileTable::DeepSiblingChain, HostileTable::WideDirectory,
          HostileTable::WideTableInfo, HostileTable::DeepChainInTableInfo, HostileTable::SharedChain,
          HostileTable::SiblingCycle}) {
        const QByteArray name =
            "hostile-" + hostileTableName(kind).replace(QLatin1Char(' '), QLatin1Char('-')).toLatin1() + ".vpt";
        ok &= save(name.constData(), hostileTable(kind, 50));
    }
    if (argc == 3) {
        const QDir jpegs(QString::fromLocal8Bit(argv[2]));
        jpegs.mkpath(QStringLiteral("."));
        auto saveJpeg = [&](const char* name, const QByteArray& bytes) {
            QFile f(jpegs.filePath(QLatin1String(name)));
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
        };
        ok &= saveJpeg("hostile-claims-49168x55551.jpg", jpegClaimingSize(49168, 55551));
        ok &= saveJpeg("hostile-150-scans.jpg", jpegScanBomb(150));
        ok &= saveJpeg("hostile-100-scans.jpg", jpegScanBomb(100));
    }
    return ok ? 0 : 1;
}
