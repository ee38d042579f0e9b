#include "support/compoundfilebuilder.h"

#include <QFile>
#include <QtEndian>
#include <vector>

namespace ludora::test {

namespace {

constexpr quint32 kNone = 0xFFFFFFFF;
constexpr quint32 kEnd = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr int kSector = 512;
constexpr int kMini = 64;
constexpr int kThreshold = 4096;

void put32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}
void put16(QByteArray& b, qsizetype at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

qsizetype roundUp(qsizetype n, qsizetype unit)
{
    return (n + unit - 1) / unit * unit;
}

} // namespace

CompoundFileBuilder::CompoundFileBuilder()
{
    Entry root;
    root.name = QStringLiteral("Root Entry");
    root.type = 5;
    m_entries.append(root);
}

int CompoundFileBuilder::add(Entry e)
{
    m_entries.append(std::move(e));
    return int(m_entries.size() - 1);
}

int CompoundFileBuilder::addStorage(int parent, const QString& name)
{
    Entry e;
    e.name = name;
    e.type = 1;
    e.parent = parent;
    return add(e);
}

int CompoundFileBuilder::addStream(int parent, const QString& name, const QByteArray& bytes)
{
    Entry e;
    e.name = name;
    e.parent = parent;
    e.bytes = bytes;
    return add(e);
}

int CompoundFileBuilder::addStreamSharing(int parent, const QString& name, int other)
{
    Entry e;
    e.name = name;
    e.parent = parent;
    e.sharing = other;
    return add(e);
}

void CompoundFileBuilder::setChained(int storage, bool chained)
{
    m_entries[storage].chained = chained;
}

void CompoundFileBuilder::setLinks(int id, int left, int right, int child)
{
    Entry& e = m_entries[id];
    e.overridden = true;
    e.left = left < 0 ? kNone : quint32(left);
    e.right = right < 0 ? kNone : quint32(right);
    e.child = child < 0 ? kNone : quint32(child);
}

QByteArray CompoundFileBuilder::bytes() const
{
    QList<Entry> entries = m_entries;
    const int n = int(entries.size());

    // The trees of children.
    std::vector<std::vector<int>> children(static_cast<size_t>(n));
    for (int i = 1; i < n; ++i)
        children[size_t(entries[i].parent)].push_back(i);
    std::vector<quint32> left(static_cast<size_t>(n), kNone), right(left), child(left);
    for (int p = 0; p < n; ++p) {
        const std::vector<int>& c = children[size_t(p)];
        if (c.empty())
            continue;
        if (entries[p].chained) {
            child[size_t(p)] = quint32(c[0]);
            for (size_t k = 0; k + 1 < c.size(); ++k)
                right[size_t(c[k])] = quint32(c[k + 1]);
            continue;
        }
        // Balanced, built without recursion: (from, to, where the top goes).
        struct Span {
            size_t from, to;
            quint32* slot;
        };
        std::vector<Span> work{{0, c.size(), &child[size_t(p)]}};
        while (!work.empty()) {
            const Span s = work.back();
            work.pop_back();
            if (s.from >= s.to)
                continue;
            const size_t mid = s.from + (s.to - s.from) / 2;
            *s.slot = quint32(c[mid]);
            work.push_back({s.from, mid, &left[size_t(c[mid])]});
            work.push_back({mid + 1, s.to, &right[size_t(c[mid])]});
        }
    }
    for (int i = 0; i < n; ++i)
        if (entries[i].overridden) {
            left[size_t(i)] = entries[i].left;
            right[size_t(i)] = entries[i].right;
            child[size_t(i)] = entries[i].child;
        }

    // Where each stream's bytes go: big streams in sectors, small ones in the mini stream.
    QByteArray big, mini;
    std::vector<quint32> start(static_cast<size_t>(n), kEnd);
    std::vector<quint32> fat, miniFat;
    for (int i = 1; i < n; ++i) {
        const Entry& e = entries[i];
        if (e.type != 2 || e.sharing >= 0 || e.bytes.isEmpty())
            continue;
        if (e.bytes.size() >= kThreshold) {
            const quint32 first = quint32(big.size() / kSector);
            big += e.bytes;
            big.resize(roundUp(big.size(), kSector), '\0');
            const quint32 last = quint32(big.size() / kSector);
            start[size_t(i)] = first;
            for (quint32 s = first; s < last; ++s)
                fat.push_back(s + 1 == last ? kEnd : s + 1);
        } else {
            const quint32 first = quint32(mini.size() / kMini);
            mini += e.bytes;
            mini.resize(roundUp(mini.size(), kMini), '\0');
            const quint32 last = quint32(mini.size() / kMini);
            start[size_t(i)] = first;
            for (quint32 s = first; s < last; ++s)
                miniFat.push_back(s + 1 == last ? kEnd : s + 1);
        }
    }
    for (int i = 1; i < n; ++i)
        if (entries[i].sharing >= 0) {
            start[size_t(i)] = start[size_t(entries[i].sharing)];
            entries[i].bytes = entries[entries[i].sharing].bytes;
        }
    auto chainOf = [&fat](qsizetype sectors) {
        const quint32 first = quint32(fat.size());
        for (qsizetype k = 0; k < sectors; ++k)
            fat.push_back(k + 1 == sectors ? kEnd : quint32(fat.size() + 1));
        return sectors ? first : kEnd;
    };
    const qsizetype miniSectors = roundUp(mini.size(), kSector) / kSector;
    const quint32 miniStart = chainOf(miniSectors);
    QByteArray miniFatBytes(roundUp(qsizetype(miniFat.size()) * 4, kSector), '\xFF');
    for (size_t k = 0; k < miniFat.size(); ++k)
        put32(miniFatBytes, qsizetype(k) * 4, miniFat[k]);
    const qsizetype miniFatSectors = miniFatBytes.size() / kSector;
    const quint32 miniFatStart = chainOf(miniFatSectors);
    const qsizetype dirSectors = roundUp(qsizetype(n) * 128, kSector) / kSector;
    const quint32 dirStart = chainOf(dirSectors);

    // The FAT covers itself and the DIFAT.
    qsizetype fatSectors = 0, difatSectors = 0;
    for (;;) {
        const qsizetype total = qsizetype(fat.size()) + fatSectors + difatSectors;
        const qsizetype f = roundUp(total, 128) / 128;
        const qsizetype d = f > 109 ? roundUp(f - 109, 127) / 127 : 0;
        if (f == fatSectors && d == difatSectors)
            break;
        fatSectors = f;
        difatSectors = d;
    }
    const quint32 difatStart = quint32(fat.size());
    for (qsizetype k = 0; k < difatSectors; ++k)
        fat.push_back(kDifatSector);
    const quint32 fatStart = quint32(fat.size());
    for (qsizetype k = 0; k < fatSectors; ++k)
        fat.push_back(kFatSector);
    fat.resize(size_t(fatSectors * 128), kNone);

    QByteArray dir(dirSectors * kSector, '\0');
    for (int i = 0; i < n; ++i) {
        const qsizetype at = qsizetype(i) * 128;
        const Entry& e = entries[i];
        const QString name = e.name.left(31);
        for (int k = 0; k < name.size(); ++k)
            put16(dir, at + 2 * k, name[k].unicode());
        put16(dir, at + 64, quint16((name.size() + 1) * 2));
        dir[at + 66] = char(e.type);
        dir[at + 67] = 1;
        put32(dir, at + 68, left[size_t(i)]);
        put32(dir, at + 72, right[size_t(i)]);
        put32(dir, at + 76, child[size_t(i)]);
        if (i == 0) {
            put32(dir, at + 116, mini.isEmpty() ? kEnd : miniStart);
            put32(dir, at + 120, quint32(mini.size()));
        } else if (e.type == 2) {
            put32(dir, at + 116, e.bytes.isEmpty() ? kEnd : start[size_t(i)]);
            put32(dir, at + 120, quint32(e.bytes.size()));
        }
    }
    for (int i = n; i < dirSectors * 4; ++i) { // unused entries
        put32(dir, qsizetype(i) * 128 + 68, kNone);
        put32(dir, qsizetype(i) * 128 + 72, kNone);
        put32(dir, qsizetype(i) * 128 + 76, kNone);
    }

    QByteArray header(kSector, '\0');
    const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header.replace(0, 8, QByteArray(signature, 8));
    put16(header, 0x18, 0x3E);
    put16(header, 0x1A, 3);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, quint32(fatSectors));
    put32(header, 0x30, dirStart);
    put32(header, 0x38, kThreshold);
    put32(header, 0x3C, miniFatSectors ? miniFatStart : kEnd);
    put32(header, 0x40, quint32(miniFatSectors));
    put32(header, 0x44, difatSectors ? difatStart : kEnd);
    put32(header, 0x48, quint32(difatSectors));
    for (int k = 0; k < 109; ++k)
        put32(header, 0x4C + 4 * k, k < fatSectors ? fatStart + quint32(k) : kNone);
    QByteArray difat(difatSectors * kSector, '\xFF');
    for (qsizetype k = 109; k < fatSectors; ++k) {
        const qsizetype d = (k - 109) / 127, slot = (k - 109) % 127;
        put32(difat, d * kSector + slot * 4, fatStart + quint32(k));
    }
    for (qsizetype d = 0; d < difatSectors; ++d)
        put32(difat, d * kSector + 127 * 4, d + 1 < difatSectors ? difatStart + quint32(d + 1) : kEnd);
    QByteArray fatBytes(fatSectors * kSector, '\0');
    for (size_t k = 0; k < fat.size(); ++k)
        put32(fatBytes, qsizetype(k) * 4, fat[k]);

    QByteArray miniPadded = mini;
    miniPadded.resize(miniSectors * kSector, '\0');
    return header + big + miniPadded + miniFatBytes + dir + difat + fatBytes;
}

bool CompoundFileBuilder::write(const QString& path) const
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes()) >= 0 && f.flush();
}

} // namespace ludora::test
