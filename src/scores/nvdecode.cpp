#include "scores/nvdecode.h"

#include <QList>

namespace ludora {

NvMemory::NvMemory(const QByteArray& bytes, const NvPlatform& platform) : m_bytes(bytes), m_platform(platform) { }

const NvRegion* NvMemory::regionOf(quint32 address) const
{
    for (const NvRegion& r : m_platform.nvram)
        if (address >= r.address && address - r.address < r.size)
            return &r;
    return nullptr;
}

std::optional<quint8> NvMemory::byteAt(quint32 address) const
{
    const NvRegion* r = regionOf(address);
    if (!r)
        return std::nullopt;
    const quint64 offset = quint64(r->fileOffset) + (address - r->address);
    if (offset >= quint64(m_bytes.size()))
        return std::nullopt;
    return quint8(m_bytes.at(qsizetype(offset)));
}

std::optional<bool> NvMemory::dipSwitch(quint32 number) const
{
    if (number < 1 || number > 48 || m_bytes.size() < 6)
        return std::nullopt;
    const quint8 byte = quint8(m_bytes.at(m_bytes.size() - 6 + qsizetype((number - 1) / 8)));
    return ((byte >> ((number - 1) % 8)) & 1) != 0;
}

NvNibble NvMemory::nibbleAt(quint32 address) const
{
    const NvRegion* r = regionOf(address);
    return r ? r->nibble : NvNibble::Both;
}

namespace {

// The descriptor's units (bytes, or nibbles on nibble-wide memory), masked, in
// storage order.
std::optional<QList<quint8>> readUnits(const NvDescriptor& d, const NvMemory& memory, NvNibble* nibble, QString* error)
{
    if (d.addresses.isEmpty()) {
        *error = QStringLiteral("no address");
        return std::nullopt;
    }
    *nibble = d.nibble.value_or(memory.nibbleAt(d.addresses.first()));
    QList<quint8> units;
    units.reserve(d.addresses.size());
    for (quint32 a : d.addresses) {
        const auto b = memory.byteAt(a);
        if (!b) {
            *error = QStringLiteral("address 0x%1 is outside the file's %2 bytes of memory")
                         .arg(a, 0, 16)
                         .arg(memory.fileSize());
            return std::nullopt;
        }
        const quint8 masked = quint8(*b & d.mask);
        switch (*nibble) {
        case NvNibble::Both: units << masked; break;
        case NvNibble::Low: units << quint8(masked & 0x0F); break;
        case NvNibble::High: units << quint8(masked >> 4); break;
        }
    }
    return units;
}

bool mulAdd(quint64* value, quint64 factor, quint64 add)
{
    return !__builtin_mul_overflow(*value, factor, value) && !__builtin_add_overflow(*value, add, value);
}

} // namespace

std::optional<quint64> decodeNumber(const NvDescriptor& d, const NvMemory& memory, QString* error)
{
    if (d.encoding != NvDescriptor::Encoding::Bcd && d.encoding != NvDescriptor::Encoding::Int
        && d.encoding != NvDescriptor::Encoding::Bool && d.encoding != NvDescriptor::Encoding::Bits) {
        *error = QStringLiteral("not a number encoding");
        return std::nullopt;
    }
    NvNibble nibble = NvNibble::Both;
    auto units = readUnits(d, memory, &nibble, error);
    if (!units)
        return std::nullopt;
    // The byte order applies to the units as stored: a little-endian value keeps
    // its least significant unit first.
    if (d.littleEndian.value_or(memory.littleEndian()))
        std::reverse(units->begin(), units->end());
    const bool bcd = d.encoding == NvDescriptor::Encoding::Bcd;
    // bool and bits read their bytes as int does.
    quint64 value = 0;
    bool fits = true;
    for (quint8 u : *units) {
        if (nibble != NvNibble::Both) {
            // One digit per nibble; 0xA to 0xF stand for blanks, read as 0.
            fits = fits && (bcd ? mulAdd(&value, 10, u < 10 ? u : 0) : mulAdd(&value, 16, u));
        } else if (bcd) {
            const quint8 hi = quint8(u >> 4);
            const quint8 lo = quint8(u & 0x0F);
            fits = fits && mulAdd(&value, 100, quint64(hi < 10 ? hi : 0) * 10 + (lo < 10 ? lo : 0));
        } else {
            fits = fits && mulAdd(&value, 256, u);
        }
    }
    fits = fits && !__builtin_mul_overflow(value, d.scale, &value);
    if (fits && d.offset < 0) {
        const quint64 minus = quint64(-(d.offset + 1)) + 1;
        fits = value >= minus;
        value -= fits ? minus : 0;
    } else if (fits) {
        fits = !__builtin_add_overflow(value, quint64(d.offset), &value);
    }
    if (!fits) {
        *error = QStringLiteral("the number does not fit 64 bits");
        return std::nullopt;
    }
    return value;
}

std::optional<QString> decodeText(const NvDescriptor& d, const NvMemory& memory, const std::optional<QString>& charMap,
                                  QString* error)
{
    if (d.encoding != NvDescriptor::Encoding::Ch) {
        *error = QStringLiteral("not a text encoding");
        return std::nullopt;
    }
    NvNibble nibble = NvNibble::Both;
    const auto units = readUnits(d, memory, &nibble, error);
    if (!units)
        return std::nullopt;
    QList<quint8> bytes;
    if (nibble == NvNibble::Both) {
        bytes = *units;
    } else {
        for (qsizetype i = 0; i + 1 < units->size(); i += 2)
            bytes << quint8((units->at(i) << 4) | units->at(i + 1));
    }
    QString text;
    for (quint8 b : bytes) {
        if (charMap) {
            // Every byte, NUL included, is an index into the map's characters.
            text += b < charMap->size() ? charMap->at(b) : QChar(u'?');
            continue;
        }
        if (b == 0) {
            if (d.null == NvDescriptor::Null::Ignore)
                continue;
            break;
        }
        // Seven-bit ASCII; anything else is not a character the game shows.
        text += b < 0x80 ? QChar(char16_t(b)) : QChar(u'?');
    }
    return text;
}

std::optional<QString> decodeValueText(const NvDescriptor& d, const NvMemory& memory,
                                       const std::optional<QString>& charMap, QString* error)
{
    using E = NvDescriptor::Encoding;
    switch (d.encoding) {
    case E::Ch: return decodeText(d, memory, charMap, error);
    case E::Bcd:
    case E::Int: {
        const auto n = decodeNumber(d, memory, error);
        return n ? std::optional<QString>(QString::number(*n)) : std::nullopt;
    }
    case E::Bool: {
        NvDescriptor plain = d;
        plain.scale = 1;
        plain.offset = 0;
        const auto n = decodeNumber(plain, memory, error);
        if (!n)
            return std::nullopt;
        return ((*n != 0) != d.invert) ? QStringLiteral("true") : QStringLiteral("false");
    }
    case E::Bits: {
        NvDescriptor plain = d;
        plain.encoding = E::Int;
        plain.scale = 1;
        plain.offset = 0;
        const auto n = decodeNumber(plain, memory, error);
        if (!n)
            return std::nullopt;
        qint64 sum = 0;
        for (qsizetype bit = 0; bit < d.values.size() && bit < 64; ++bit)
            if ((*n >> bit) & 1)
                sum += d.values.at(bit).toLongLong();
        return QString::number(sum);
    }
    case E::Enum: {
        NvNibble nibble = NvNibble::Both;
        NvDescriptor first = d;
        first.addresses = d.addresses.mid(0, 1);
        const auto units = readUnits(first, memory, &nibble, error);
        if (!units)
            return std::nullopt;
        const quint8 index = units->at(0);
        if (index >= d.values.size()) {
            *error = QStringLiteral("value %1 is not one of the %2 listed").arg(index).arg(d.values.size());
            return std::nullopt;
        }
        return d.values.at(index);
    }
    case E::Raw: {
        NvNibble nibble = NvNibble::Both;
        const auto units = readUnits(d, memory, &nibble, error);
        if (!units)
            return std::nullopt;
        QByteArray bytes;
        for (quint8 u : *units)
            bytes.append(char(u));
        return QString::fromLatin1(bytes.toHex());
    }
    case E::WpcRtc: return decodeWpcClock(d, memory, error);
    case E::Dipsw: {
        quint32 index = 0;
        for (quint32 sw : d.addresses) {
            const auto on = memory.dipSwitch(sw);
            if (!on) {
                *error = QStringLiteral("the file holds no DIP switches");
                return std::nullopt;
            }
            index = index << 1 | (*on ? 1u : 0u);
        }
        if (index >= quint32(d.values.size())) {
            *error = QStringLiteral("setting %1 is not one of the %2 listed").arg(index).arg(d.values.size());
            return std::nullopt;
        }
        return d.values.at(qsizetype(index));
    }
    case E::Unsupported: break;
    }
    *error = QStringLiteral("an encoding this program does not read");
    return std::nullopt;
}

std::optional<QString> decodeWpcClock(const NvDescriptor& d, const NvMemory& memory, QString* error)
{
    NvNibble nibble = NvNibble::Both;
    const auto units = readUnits(d, memory, &nibble, error);
    if (!units)
        return std::nullopt;
    if (units->size() < 7) {
        *error = QStringLiteral("a clock needs 7 bytes");
        return std::nullopt;
    }
    const int year = units->at(0) * 256 + units->at(1);
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(units->at(2), 2, 10, QLatin1Char('0'))
        .arg(units->at(3), 2, 10, QLatin1Char('0'))
        .arg(units->at(5), 2, 10, QLatin1Char('0'))
        .arg(units->at(6), 2, 10, QLatin1Char('0'));
}

} // namespace ludora
