#include "support/hostilefiles.h"

#include "support/compoundfilebuilder.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace ludora::test {

namespace {

QByteArray utf16(const QString& text)
{
    QByteArray b;
    for (const QChar c : text) {
        b += char(c.unicode() & 0xFF);
        b += char(c.unicode() >> 8);
    }
    return b;
}

int goodTableInfo(CompoundFileBuilder& b)
{
    const int info = b.addStorage(0, QStringLiteral("TableInfo"));
    b.addStream(info, QStringLiteral("TableName"), utf16(QStringLiteral("Good Table")));
    b.addStream(info, QStringLiteral("AuthorName"), utf16(QStringLiteral("Good Author")));
    return info;
}

QByteArray progressiveJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(75);
    writer.write(image);
    return bytes;
}

// The offset just past a marker segment's length field and the segment's end.
struct Segment {
    qsizetype marker; // offset of the FF
    qsizetype end; // first byte after the segment (and, for a scan, its data)
    uchar code;
};

QList<Segment> segments(const QByteArray& jpeg)
{
    QList<Segment> list;
    const auto* p = reinterpret_cast<const uchar*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    qsizetype i = 2;
    while (i + 4 <= n && p[i] == 0xFF) {
        const uchar code = p[i + 1];
        if (code == 0xD9)
            break;
        qsizetype end = i + 2 + ((p[i + 2] << 8) | p[i + 3]);
        if (code == 0xDA)
            while (end + 1 < n && !(p[end] == 0xFF && p[end + 1] != 0 && (p[end + 1] < 0xD0 || p[end + 1] > 0xD7)))
                ++end;
        list.append({i, end, code});
        i = end;
    }
    return list;
}

} // namespace

QString hostileTableName(HostileTable kind)
{
    switch (kind) {
    case HostileTable::DeepStorageChain: return QStringLiteral("deep storage chain");
    case HostileTable::DeepSiblingChain: return QStringLiteral("deep sibling chain");
    case HostileTable::WideDirectory: return QStringLiteral("wide directory");
    case HostileTable::WideTableInfo: return QStringLiteral("wide TableInfo");
    case HostileTable::DeepChainInTableInfo: return QStringLiteral("deep chain in TableInfo");
    case HostileTable::SharedChain: return QStringLiteral("shared chain");
    case HostileTable::SiblingCycle: return QStringLiteral("sibling cycle");
    }
    return {};
}

QByteArray hostileTable(HostileTable kind, int scale)
{
    CompoundFileBuilder b;
    const int info = goodTableInfo(b);
    const int deep = 35000 / scale, wide = 30000 / scale;
    switch (kind) {
    case HostileTable::DeepStorageChain:
    case HostileTable::DeepChainInTableInfo: {
        int parent = kind == HostileTable::DeepStorageChain ? b.addStorage(0, QStringLiteral("GameStg"))
                                                            : b.addStorage(info, QStringLiteral("Extras"));
        for (int i = 0; i < deep; ++i)
            parent = b.addStorage(parent, QStringLiteral("S%1").arg(i));
        break;
    }
    case HostileTable::DeepSiblingChain: {
        const int game = b.addStorage(0, QStringLiteral("GameStg"));
        b.setChained(game, true);
        for (int i = 0; i < deep; ++i)
            b.addStream(game, QStringLiteral("GameItem%1").arg(i), QByteArray());
        break;
    }
    case HostileTable::WideDirectory:
    case HostileTable::WideTableInfo: {
        const int parent = kind == HostileTable::WideDirectory ? b.addStorage(0, QStringLiteral("GameStg")) : info;
        for (int i = 0; i < wide; ++i)
            b.addStream(parent, QStringLiteral("Item%1").arg(i), QByteArray());
        break;
    }
    case HostileTable::SharedChain: {
        const int first = b.addStream(info, QStringLiteral("Custom0"), QByteArray(1024 * 1024 / scale, 'A'));
        for (int i = 1; i < 1000 / scale; ++i)
            b.addStreamSharing(info, QStringLiteral("Custom%1").arg(i), first);
        break;
    }
    case HostileTable::SiblingCycle: {
        const int a = b.addStream(info, QStringLiteral("CustomA"), utf16(QStringLiteral("a")));
        const int c = b.addStream(info, QStringLiteral("CustomB"), utf16(QStringLiteral("b")));
        b.setLinks(a, -1, c, -1);
        b.setLinks(c, -1, a, -1); // back to the first
        b.setLinks(info, -1, -1, a);
        break;
    }
    }
    return b.bytes();
}

QByteArray jpegClaimingSize(int width, int height)
{
    QImage image(16, 16, QImage::Format_Grayscale8);
    image.fill(128);
    QByteArray jpeg = progressiveJpeg(image);
    for (const Segment& s : segments(jpeg)) {
        if (s.code >= 0xC0 && s.code <= 0xCF && s.code != 0xC4 && s.code != 0xC8 && s.code != 0xCC) {
            jpeg[s.marker + 5] = char(height >> 8);
            jpeg[s.marker + 6] = char(height & 0xFF);
            jpeg[s.marker + 7] = char(width >> 8);
            jpeg[s.marker + 8] = char(width & 0xFF);
        }
    }
    return jpeg;
}

QByteArray jpegScanBomb(int scans)
{
    // One grey: every scan is a few bytes of end-of-block runs, yet each one
    // visits all 65,536 blocks.
    QImage image(2048, 2048, QImage::Format_Grayscale8);
    image.fill(128);
    const QByteArray jpeg = progressiveJpeg(image);
    const QList<Segment> list = segments(jpeg);
    // The last scan with the tables defined since the scan before it: repeated,
    // it decodes again and again over the whole picture.
    int last = -1, previous = -1;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].code == 0xDA) {
            previous = last;
            last = i;
        }
    if (last < 0)
        return jpeg;
    const qsizetype from = previous >= 0 ? list[previous].end : list[last].marker;
    const QByteArray scan = jpeg.mid(from, list[last].end - from);
    int have = 0;
    for (const Segment& s : list)
        have += s.code == 0xDA;
    QByteArray out = jpeg.left(list[last].end);
    out.reserve(out.size() + qsizetype(scans - have) * scan.size() + 2);
    for (int i = have; i < scans; ++i)
        out += scan;
    out += "\xFF\xD9";
    return out;
}

} // namespace ludora::test
