#include "scores/nvscores.h"

#include "scores/nvdecode.h"

namespace ludora {

namespace {

ScoreLine decodeLine(const NvScoreEntry& e, const NvMemory& memory, const NvMap& map)
{
    ScoreLine line;
    line.label = e.label;
    line.shortLabel = e.shortLabel;
    QString error;
    if (e.initials) {
        line.initials = decodeText(*e.initials, memory, map.charMap, &error);
        if (!line.initials)
            line.problem = QStringLiteral("initials: ") + error;
    }
    if (e.score) {
        line.suffix = e.score->suffix;
        line.score = decodeNumber(*e.score, memory, &error);
        if (!line.score && line.problem.isEmpty())
            line.problem = QStringLiteral("score: ") + error;
    }
    return line;
}

// The highest file offset + 1 that the descriptor reads (0 when none is in nvram).
quint64 reach(const NvDescriptor& d, const NvPlatform& p)
{
    quint64 most = 0;
    for (quint32 a : d.addresses)
        for (const NvRegion& r : p.nvram)
            if (a >= r.address && a - r.address < r.size)
                most = std::max(most, quint64(r.fileOffset) + (a - r.address) + 1);
    return most;
}

// The high scores' values all stand in nvram: a file that ends before them is cut short.
quint64 highScoreReach(const NvMap& map)
{
    quint64 most = 0;
    for (const NvScoreEntry& e : map.highScores) {
        if (e.initials)
            most = std::max(most, reach(*e.initials, map.platform));
        if (e.score)
            most = std::max(most, reach(*e.score, map.platform));
    }
    return most;
}

bool inNvram(const NvDescriptor& d, const NvPlatform& p)
{
    for (quint32 a : d.addresses) {
        bool found = false;
        for (const NvRegion& r : p.nvram)
            found = found || (a >= r.address && a - r.address < r.size);
        if (!found)
            return false;
    }
    return true;
}

} // namespace

QStringList badChecksums(const QByteArray& bytes, const NvMap& map)
{
    const NvMemory memory(bytes, map.platform);
    QStringList bad;
    // A broken map may lay thousands of ranges over the whole file: the bytes
    // summed are bounded, and the ranges past the bound count as wrong.
    qint64 budget = 64 * 1024 * 1024;
    for (const NvChecksum& c : map.checksums) {
        const QString label = c.label.isEmpty() ? QStringLiteral("0x%1").arg(c.start, 0, 16) : c.label;
        const quint64 span = quint64(c.end) - c.start + 1;
        const quint64 group = c.groupings ? c.groupings : span;
        bool right = true;
        // Each group's sum: bounded by the range, which is bounded by the
        // memory: an address outside it ends the check as wrong.
        for (quint64 first = c.start; right && first <= c.end; first += group) {
            const quint64 last = std::min<quint64>(first + group - 1, c.end);
            quint64 sum = 0;
            quint8 before = 0, lastByte = 0; // the last two bytes read
            for (quint64 a = first; right && a <= last; ++a) {
                const auto b = memory.byteAt(quint32(a));
                right = b.has_value() && budget-- > 0;
                if (!right)
                    break;
                sum += *b;
                before = lastByte;
                lastByte = *b;
            }
            if (!right)
                break;
            if (!c.sixteenBit) {
                // The bytes with their checksum add up to 0xFF (low byte).
                if (c.checksumAt) {
                    const auto k = memory.byteAt(*c.checksumAt);
                    right = k && ((sum + *k) & 0xFF) == 0xFF;
                } else {
                    right = (sum & 0xFF) == 0xFF;
                }
                continue;
            }
            // 16 bits: 0xFFFF less the sum of the bytes, stored in the platform's order.
            quint8 k0 = 0, k1 = 0;
            if (c.checksumAt) {
                const auto a0 = memory.byteAt(*c.checksumAt);
                const auto a1 = memory.byteAt(*c.checksumAt + 1);
                right = a0 && a1 && *c.checksumAt < 0xFFFFFFFFu;
                if (!right)
                    break;
                k0 = *a0;
                k1 = *a1;
            } else {
                right = last - first + 1 >= 2;
                if (!right)
                    break;
                k0 = before;
                k1 = lastByte;
                sum -= quint64(k0) + k1;
            }
            const quint16 stored = map.platform.littleEndian ? quint16(k1 << 8 | k0) : quint16(k0 << 8 | k1);
            right = stored == quint16((0xFFFF - (sum & 0xFFFF)) & 0xFFFF);
        }
        if (!right)
            bad << label;
    }
    return bad;
}

NvScores decodeNvScores(const QByteArray& bytes, const NvMap& map)
{
    NvScores s;
    const quint64 needed = highScoreReach(map);
    if (quint64(bytes.size()) < needed) {
        s.error = QStringLiteral("the file is truncated: %1 bytes, the high scores reach byte %2")
                      .arg(bytes.size())
                      .arg(needed);
        return s;
    }
    const NvMemory memory(bytes, map.platform);
    for (const NvScoreEntry& e : map.highScores)
        s.highScores << decodeLine(e, memory, map);
    for (const NvScoreEntry& e : map.modeChampions)
        s.modeChampions << decodeLine(e, memory, map);
    // The last game's scores are often kept in working memory only, which the
    // file does not hold: those are left out rather than shown as errors.
    for (const NvScoreEntry& e : map.lastGame)
        if (e.score && inNvram(*e.score, map.platform))
            s.lastGame << decodeLine(e, memory, map);
    if (map.lastPlayed && inNvram(*map.lastPlayed, map.platform)) {
        QString error;
        s.lastPlayed = decodeWpcClock(*map.lastPlayed, memory, &error).value_or(QString());
    }
    s.badChecksums = badChecksums(bytes, map);
    return s;
}

} // namespace ludora
