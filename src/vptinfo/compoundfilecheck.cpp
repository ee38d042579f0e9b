#include "vptinfo/compoundfilecheck.h"

#include <QtEndian>
#include <optional>
#include <vector>

namespace ludora {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kEntrySize = 128;
constexpr int kMiniSectorSize = 64;
constexpr int kHeaderFatEntries = 109;
constexpr quint8 kStorage = 1;
constexpr quint8 kStream = 2;
constexpr quint8 kRoot = 5;

// One pass over a file's structure. Every table is read once, every chain is
// followed at most once, and a sector (or mini sector) may belong to one part
// of the file only: that rules out cycles and shared chains in one test.
class Checker {
public:
    Checker(const CompoundFileReader& read, qint64 size, const KeptPart& keep)
        : m_read(read), m_size(size), m_keep(keep)
    { }

    CompoundFileCheck run()
    {
        if (!readHeader() || !readFat() || !readDirectory())
            return refused();
        readMiniStream();
        if (!findTableInfo())
            return refused();
        m_result.ok = true;
        return m_result;
    }

private:
    CompoundFileCheck refused()
    {
        CompoundFileCheck r;
        r.reason = m_reason;
        return r;
    }

    bool fail(const QString& reason)
    {
        m_reason = reason;
        return false;
    }

    static quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }
    static quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }

    qint64 sectorOffset(quint32 s) const { return (qint64(s) + 1) << m_shift; }

    // A sector's bytes; the file's last sector may be cut short and reads as if
    // padded with zeros.
    bool readSector(quint32 s, char* to) const
    {
        const qint64 at = sectorOffset(s);
        const qint64 n = std::min(m_sectorSize, m_size - at);
        if (n <= 0 || !m_read(to, n, at))
            return false;
        std::fill(to + n, to + m_sectorSize, 0);
        return true;
    }

    // The sectors' bytes one after another, with one read for each run of
    // neighbouring sectors (FAT and directory are nearly always one run).
    bool readSectors(const std::vector<quint32>& sectors, char* to) const
    {
        for (size_t i = 0; i < sectors.size();) {
            size_t run = 1;
            while (i + run < sectors.size() && sectors[i + run] == sectors[i] + run)
                ++run;
            const qint64 at = sectorOffset(sectors[i]);
            const qint64 want = qint64(run) * m_sectorSize;
            const qint64 n = std::min(want, m_size - at);
            if (n <= 0 || !m_read(to, n, at))
                return false;
            std::fill(to + n, to + want, 0);
            to += want;
            i += run;
        }
        return true;
    }

    bool readHeader()
    {
        char h[512];
        if (m_size < 512 || !m_read(h, 512, 0))
            return fail(QStringLiteral("not a compound file"));
        static const char signature[8] = {char(0xD0), char(0xCF), 0x11, char(0xE0),
                                          char(0xA1), char(0xB1), 0x1A, char(0xE1)};
        if (!std::equal(signature, signature + 8, h) || u16(h + 0x1C) != 0xFFFE)
            return fail(QStringLiteral("not a compound file"));
        m_shift = u16(h + 0x1E);
        if ((m_shift != 9 && m_shift != 12) || u16(h + 0x20) != 6)
            return fail(QStringLiteral("unknown sector size"));
        m_sectorSize = qint64(1) << m_shift;
        m_sectorCount = m_size > m_sectorSize ? quint32((m_size - m_sectorSize + m_sectorSize - 1) / m_sectorSize) : 0;
        m_fatSectors = u32(h + 0x2C);
        m_directoryStart = u32(h + 0x30);
        m_threshold = u32(h + 0x38);
        m_miniFatStart = u32(h + 0x3C);
        m_miniFatSectors = u32(h + 0x40);
        m_difatStart = u32(h + 0x44);
        m_difatSectors = u32(h + 0x48);
        for (int i = 0; i < kHeaderFatEntries; ++i)
            m_headerFat[i] = u32(h + 0x4C + 4 * i);
        if (m_fatSectors == 0 || m_fatSectors > m_sectorCount || m_difatSectors > m_sectorCount
            || m_miniFatSectors > m_sectorCount)
            return fail(QStringLiteral("the header claims more sectors than the file holds"));
        m_used.assign(m_sectorCount, 0);
        return true;
    }

    bool claim(quint32 s)
    {
        if (s >= m_sectorCount || m_used[s])
            return false;
        m_used[s] = 1;
        return true;
    }

    bool readFat()
    {
        std::vector<quint32> fatSectors;
        fatSectors.reserve(m_fatSectors);
        for (int i = 0; i < kHeaderFatEntries && fatSectors.size() < m_fatSectors; ++i)
            fatSectors.push_back(m_headerFat[i]);
        const quint32 perDifat = quint32(m_sectorSize / 4) - 1;
        std::vector<char> sector(static_cast<size_t>(m_sectorSize));
        quint32 difat = m_difatStart;
        for (quint32 d = 0; fatSectors.size() < m_fatSectors; ++d) {
            if (d >= m_difatSectors || !claim(difat) || !readSector(difat, sector.data()))
                return fail(QStringLiteral("the list of FAT sectors is damaged"));
            for (quint32 i = 0; i < perDifat && fatSectors.size() < m_fatSectors; ++i)
                fatSectors.push_back(u32(sector.data() + 4 * i));
            difat = u32(sector.data() + 4 * perDifat);
        }
        const quint32 perSector = quint32(m_sectorSize / 4);
        for (const quint32 s : fatSectors)
            if (!claim(s))
                return fail(QStringLiteral("a FAT sector is missing or used twice"));
        std::vector<char> bytes(size_t(m_fatSectors) * size_t(m_sectorSize));
        if (!readSectors(fatSectors, bytes.data()))
            return fail(QStringLiteral("the FAT cannot be read"));
        m_fat.resize(size_t(m_fatSectors) * perSector);
        for (size_t k = 0; k < m_fat.size(); ++k)
            m_fat[k] = u32(bytes.data() + 4 * k);
        return true;
    }

    // Follows a chain of sectors in table from start, claiming each one: at most
    // want sectors, or to the end of the chain when want is negative. False when
    // it leaves the file or meets a sector that is already claimed.
    static bool follow(const std::vector<quint32>& table, std::vector<quint8>& used, quint32 start, qint64 want,
                       std::vector<quint32>* chain)
    {
        quint32 s = start;
        for (qint64 n = 0; want < 0 || n < want; ++n) {
            if (want < 0 && s == kEndOfChain)
                return true;
            if (s >= used.size() || s >= table.size() || used[s])
                return false;
            used[s] = 1;
            if (chain)
                chain->push_back(s);
            s = table[s];
        }
        return true;
    }

    bool readDirectory()
    {
        if (!follow(m_fat, m_used, m_directoryStart, -1, &m_directorySectors) || m_directorySectors.empty())
            return fail(QStringLiteral("the directory's sector chain is damaged"));
        const qint64 perSector = m_sectorSize / kEntrySize;
        m_entries = qint64(m_directorySectors.size()) * perSector;
        if (m_entries > kMaxDirectoryEntries)
            return fail(QStringLiteral("the directory holds more than %1 entries").arg(kMaxDirectoryEntries));
        m_directory.resize(qsizetype(m_entries * kEntrySize));
        if (!readSectors(m_directorySectors, m_directory.data()))
            return fail(QStringLiteral("the directory cannot be read"));
        if (type(0) != kRoot)
            return fail(QStringLiteral("the directory has no root"));
        m_seen.assign(size_t(m_entries), 0);
        m_seen[0] = 1;
        return true;
    }

    const char* entry(quint32 id) const { return m_directory.constData() + qsizetype(id) * kEntrySize; }
    quint8 type(quint32 id) const { return quint8(entry(id)[66]); }
    quint32 left(quint32 id) const { return u32(entry(id) + 68); }
    quint32 right(quint32 id) const { return u32(entry(id) + 72); }
    quint32 child(quint32 id) const { return u32(entry(id) + 76); }
    quint32 start(quint32 id) const { return u32(entry(id) + 116); }
    // The compound-file library reads the low 32 bits of the size.
    quint32 streamSize(quint32 id) const { return u32(entry(id) + 120); }

    // The entry's name, or nothing when its length field is not a name's.
    std::optional<QString> name(quint32 id) const
    {
        const quint16 bytes = u16(entry(id) + 64);
        if (bytes == 0)
            return QString();
        if (bytes > 64 || bytes % 2 != 0)
            return std::nullopt;
        QString text(bytes / 2 - 1, Qt::Uninitialized);
        for (int i = 0; i < text.size(); ++i)
            text[i] = QChar(u16(entry(id) + 2 * i));
        return text;
    }

    qint64 entryOffset(quint32 id) const
    {
        const qint64 perSector = m_sectorSize / kEntrySize;
        return sectorOffset(m_directorySectors[size_t(id / perSector)]) + (id % perSector) * kEntrySize;
    }

    // The mini stream (the root's stream, which holds the small streams in
    // 64-byte mini sectors) and its table. Damage there leaves the small
    // streams unreadable, nothing more.
    void readMiniStream()
    {
        std::vector<quint32> miniFatChain;
        if (m_miniFatSectors == 0 || !follow(m_fat, m_used, m_miniFatStart, m_miniFatSectors, &miniFatChain))
            return;
        const quint32 perSector = quint32(m_sectorSize / 4);
        std::vector<char> sector(static_cast<size_t>(m_sectorSize));
        m_miniFat.resize(size_t(m_miniFatSectors) * perSector);
        for (size_t i = 0; i < miniFatChain.size(); ++i) {
            if (!readSector(miniFatChain[i], sector.data()))
                return;
            for (quint32 k = 0; k < perSector; ++k)
                m_miniFat[i * perSector + k] = u32(sector.data() + 4 * k);
        }
        const quint32 size = streamSize(0);
        const qint64 sectors = (qint64(size) + m_sectorSize - 1) / m_sectorSize;
        if (!follow(m_fat, m_used, start(0), sectors, nullptr))
            return;
        m_miniUsed.assign(size_t((qint64(size) + kMiniSectorSize - 1) / kMiniSectorSize), 0);
        m_miniOk = true;
    }

    // The entries of a storage's tree of children, in no particular order. With
    // strict, an entry seen before or a link out of the directory fails the
    // walk; otherwise such links are not followed.
    bool children(quint32 storage, bool strict, std::vector<quint32>* out)
    {
        std::vector<quint32> stack{child(storage)};
        while (!stack.empty()) {
            const quint32 id = stack.back();
            stack.pop_back();
            if (id == kNoStream)
                continue;
            if (id >= m_entries || m_seen[id]) {
                if (strict)
                    return fail(QStringLiteral("the directory's tree is damaged"));
                continue;
            }
            m_seen[id] = 1;
            out->push_back(id);
            if (strict && out->size() > size_t(kMaxTableInfoElements))
                return fail(QStringLiteral("TableInfo holds more than %1 elements").arg(kMaxTableInfoElements));
            stack.push_back(left(id));
            stack.push_back(right(id));
        }
        return true;
    }

    void setLinks(quint32 id, quint32 l, quint32 r, quint32 c)
    {
        QByteArray links(12, Qt::Uninitialized);
        qToLittleEndian(l, links.data());
        qToLittleEndian(r, links.data() + 4);
        qToLittleEndian(c, links.data() + 8);
        m_result.overlay[entryOffset(id) + 68] = links;
    }

    // Links ids[from, to) into a balanced tree; returns its top. The library
    // sorts children itself, so the shape changes nothing it reports.
    quint32 balance(const std::vector<quint32>& ids, size_t from, size_t to)
    {
        if (from >= to)
            return kNoStream;
        const size_t mid = from + (to - from) / 2;
        setLinks(ids[mid], balance(ids, from, mid), balance(ids, mid + 1, to), kNoStream);
        return ids[mid];
    }

    bool streamIsWhole(quint32 id)
    {
        const quint32 size = streamSize(id);
        if (size < m_threshold) {
            return m_miniOk
                && follow(m_miniFat, m_miniUsed, start(id), (qint64(size) + kMiniSectorSize - 1) / kMiniSectorSize,
                          nullptr);
        }
        return follow(m_fat, m_used, start(id), (qint64(size) + m_sectorSize - 1) / m_sectorSize, nullptr);
    }

    bool findTableInfo()
    {
        // The root's own elements (the table's game data among them) are only
        // looked through for TableInfo; the library never sees them.
        std::vector<quint32> top;
        children(0, false, &top);
        quint32 tableInfo = kNoStream;
        for (const quint32 id : top) {
            const auto n = name(id);
            if (n && *n == m_keep.storage && (type(id) == kStorage || type(id) == kStream)) {
                tableInfo = id;
                break;
            }
        }
        setLinks(0, kNoStream, kNoStream, tableInfo);
        if (tableInfo == kNoStream)
            return true;
        m_result.hasTableInfo = true;
        m_result.tableInfoIsStorage = type(tableInfo) == kStorage;
        if (!m_result.tableInfoIsStorage) {
            setLinks(tableInfo, kNoStream, kNoStream, kNoStream);
            return true;
        }
        // TableInfo's elements are handed over, so their tree must be sound.
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_seen[0] = m_seen[tableInfo] = 1;
        std::vector<quint32> elements;
        if (!m_keep.stream.isEmpty())
            return keepOneStream(tableInfo);
        if (!children(tableInfo, true, &elements))
            return false;
        for (const quint32 id : elements) {
            const auto n = name(id);
            if (!n || (type(id) != kStorage && type(id) != kStream))
                return fail(QStringLiteral("TableInfo holds an element that is neither stream nor storage"));
            if (type(id) == kStream) {
                const bool whole = streamIsWhole(id);
                m_result.streamReadable[*n] = m_result.streamReadable.value(*n, true) && whole;
            }
        }
        setLinks(tableInfo, kNoStream, kNoStream, balance(elements, 0, elements.size()));
        return true;
    }

    // Only the one stream of the storage is handed over; the others are looked
    // through for it as the root's are.
    bool keepOneStream(quint32 storage)
    {
        std::vector<quint32> elements;
        children(storage, false, &elements);
        quint32 kept = kNoStream;
        for (const quint32 id : elements) {
            const auto n = name(id);
            if (n && *n == m_keep.stream && type(id) == kStream) {
                kept = id;
                break;
            }
        }
        setLinks(storage, kNoStream, kNoStream, kept);
        if (kept != kNoStream) {
            setLinks(kept, kNoStream, kNoStream, kNoStream);
            m_result.streamReadable[m_keep.stream] = streamIsWhole(kept);
        }
        return true;
    }

    const CompoundFileReader& m_read;
    const qint64 m_size;
    const KeptPart m_keep;
    int m_shift = 9;
    qint64 m_sectorSize = 512;
    quint32 m_sectorCount = 0;
    quint32 m_fatSectors = 0, m_directoryStart = 0, m_threshold = 4096, m_miniFatStart = 0, m_miniFatSectors = 0,
            m_difatStart = 0, m_difatSectors = 0;
    quint32 m_headerFat[kHeaderFatEntries] = {};
    std::vector<quint32> m_fat, m_miniFat, m_directorySectors;
    std::vector<quint8> m_used, m_miniUsed, m_seen;
    bool m_miniOk = false;
    QByteArray m_directory;
    qint64 m_entries = 0;
    QString m_reason;
    CompoundFileCheck m_result;
};

} // namespace

CompoundFileCheck checkCompoundFile(const CompoundFileReader& read, qint64 fileSize, const KeptPart& keep)
{
    return Checker(read, fileSize, keep).run();
}

void applyOverlay(const std::map<qint64, QByteArray>& overlay, char* bytes, qint64 n, qint64 offset)
{
    // Every piece is 12 bytes, so only pieces starting less than that before the
    // read can reach into it.
    for (auto it = overlay.lower_bound(offset - 16); it != overlay.end() && it->first < offset + n; ++it) {
        const qint64 from = std::max(offset, it->first);
        const qint64 to = std::min(offset + n, it->first + qint64(it->second.size()));
        for (qint64 at = from; at < to; ++at)
            bytes[at - offset] = it->second[qsizetype(at - it->first)];
    }
}

} // namespace ludora
