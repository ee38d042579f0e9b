// Writes the seed inputs of the TableInfo fuzz target into the folder given:
// small compound files shaped like table files.
//   build/tests/fuzz_tableinfo_seeds tests/fuzz/corpus/tableinfo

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
    if (argc != 2)
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    dir.mkpath(QStringLiteral("."));
    auto save = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    bool ok = true;
    ok &= save("standard.vpt", TableFileWriter()
                                   .info(QStringLiteral("TableName"), QStringLiteral("Firepower"))
                                   .info(QStringLiteral("AuthorName"), QStringLiteral("Tom O'Neil"))
                                   .info(QStringLiteral("TableVersion"), QStringLiteral("1.2"))
                                   .info(QStringLiteral("ReleaseDate"), QStringLiteral("1980"))
                                   .info(QStringLiteral("Custom One"), QStringLiteral("custom text"))
                                   .stream(QStringLiteral("GameStg/GameData"), QByteArray(64, 'g'))
                                   .bytes());
    ok &= save("eightbit.vpt", TableFileWriter()
                                   .info8Bit(QStringLiteral("TableName"), QString::fromUtf8("Caf\u00e9 \u20ac"))
                                   .infoBytes(QStringLiteral("TableBlurb"), QByteArray("odd\0len", 7))
                                   .storage(QStringLiteral("TableInfo/Sub"))
                                   .bytes());
    ok &= save("screenshot.vpt", TableFileWriter()
                                     .info(QStringLiteral("TableName"), QStringLiteral("Shot"))
                                     .screenshot(pictureFile("PNG", QSize(8, 6), Qt::darkGreen))
                                     .bytes());
    ok &= save("noinfo.vpt", TableFileWriter().stream(QStringLiteral("GameStg/Version"), "\x06\x00\x00\x00").bytes());
    ok &= save("notcompound.vpt", notACompoundFile());
    return ok ? 0 : 1;
}
