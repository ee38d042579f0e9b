// Writes table files whose GameStg/GameData holds real scripts, one folder per
// table, for the standalone check's benchmark and demonstrations:
//
//   ludora-gen-standalone OUT SCRIPTS COUNT [PAD_MB]
//
// SCRIPTS holds <hash>.vbs.original scripts; table i gets script i mod their
// number, and PAD_MB megabytes of picture data in GameStg (default 1), as real
// tables hold images and sounds beside the script.

#include "support/tablefilewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstdio>

using ludora::test::TableFileWriter;

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray record(const char* tag, const QByteArray& data)
{
    return le32(quint32(4 + data.size())) + QByteArray(tag, 4) + data;
}

QByteArray gameData(const QByteArray& script)
{
    QByteArray d = record("LEFT", le32(0)) + record("TOPX", le32(0)) + record("NAME", QByteArray("Table1"));
    d += le32(4) + QByteArray("CODE", 4) + le32(quint32(script.size())) + script;
    for (int i = 0; i < 40; ++i)
        d += record("MISC", QByteArray(64, char('a' + i % 26)));
    return d + le32(4) + QByteArray("ENDB", 4);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4) {
        std::fprintf(stderr, "usage: ludora-gen-standalone OUT SCRIPTS COUNT [PAD_MB]\n");
        return 2;
    }
    const QString out = a[1];
    const QDir scripts(a[2]);
    const int count = a[3].toInt();
    const int padMb = a.size() > 4 ? a[4].toInt() : 1;
    const QStringList names = scripts.entryList({QStringLiteral("*.vbs.original")}, QDir::Files, QDir::Name);
    if (names.isEmpty() || count <= 0) {
        std::fprintf(stderr, "no scripts in %s\n", qPrintable(a[2]));
        return 1;
    }
    QList<QByteArray> texts;
    for (const QString& n : names) {
        QFile f(scripts.filePath(n));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        texts.append(f.readAll());
    }
    QByteArray pad(qsizetype(padMb) * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < pad.size(); ++i)
        pad[i] = char((i * 2654435761u) >> 13);
    for (int i = 0; i < count; ++i) {
        const QString base = names[i % names.size()].left(12);
        const QString folder = QStringLiteral("%1/%2 (%3)").arg(out, base).arg(i, 4, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        TableFileWriter w;
        w.stream(QStringLiteral("GameStg/Version"), QByteArray("\x58\x02\x00\x00", 4));
        w.stream(QStringLiteral("GameStg/GameData"), gameData(texts[i % texts.size()]));
        for (int item = 0; item < 200; ++item)
            w.stream(QStringLiteral("GameStg/GameItem%1").arg(item), QByteArray(300, char(item)));
        w.info(QStringLiteral("TableName"), base);
        if (padMb > 0)
            w.stream(QStringLiteral("GameStg/Image0"), pad);
        if (!w.write(folder + QStringLiteral("/") + base + QStringLiteral(".vpx"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
