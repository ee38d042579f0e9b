#include "scores/nvmap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace ludora {

namespace {

// Numbers stand as JSON numbers or as hexadecimal (or decimal) text: "0x4D2".
std::optional<quint64> number(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d < 0 || d > 9007199254740992.0 || d != double(quint64(d)))
            return std::nullopt;
        return quint64(d);
    }
    if (v.isString()) {
        bool ok = false;
        const quint64 n = v.toString().trimmed().toULongLong(&ok, 0);
        if (ok)
            return n;
    }
    return std::nullopt;
}

std::optional<qint64> signedNumber(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d < -9007199254740992.0 || d > 9007199254740992.0 || d != double(qint64(d)))
            return std::nullopt;
        return qint64(d);
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok, 0);
        if (ok)
            return n;
    }
    return std::nullopt;
}

std::optional<quint32> address(const QJsonValue& v)
{
    const auto n = number(v);
    if (!n || *n > 0xFFFFFFFFull)
        return std::nullopt;
    return quint32(*n);
}

std::optional<NvNibble> nibbleOf(const QJsonValue& v)
{
    const QString s = v.toString();
    if (s == QLatin1String("both"))
        return NvNibble::Both;
    if (s == QLatin1String("low"))
        return NvNibble::Low;
    if (s == QLatin1String("high"))
        return NvNibble::High;
    return std::nullopt;
}

std::optional<NvDescriptor> parseDescriptor(const QJsonObject& o, const QString& where, QString* error,
                                            const QJsonObject& sharedValues = {})
{
    const auto fail = [&](const QString& why) -> std::optional<NvDescriptor> {
        *error = where + QStringLiteral(": ") + why;
        return std::nullopt;
    };
    NvDescriptor d;
    const QString encoding = o.value(QLatin1String("encoding")).toString();
    if (encoding == QLatin1String("ch"))
        d.encoding = NvDescriptor::Encoding::Ch;
    else if (encoding == QLatin1String("bcd"))
        d.encoding = NvDescriptor::Encoding::Bcd;
    else if (encoding == QLatin1String("int"))
        d.encoding = NvDescriptor::Encoding::Int;
    else if (encoding == QLatin1String("wpc_rtc"))
        d.encoding = NvDescriptor::Encoding::WpcRtc;
    else if (encoding == QLatin1String("bool"))
        d.encoding = NvDescriptor::Encoding::Bool;
    else if (encoding == QLatin1String("bits"))
        d.encoding = NvDescriptor::Encoding::Bits;
    else if (encoding == QLatin1String("enum"))
        d.encoding = NvDescriptor::Encoding::Enum;
    else if (encoding == QLatin1String("raw"))
        d.encoding = NvDescriptor::Encoding::Raw;
    else if (encoding == QLatin1String("dipsw"))
        d.encoding = NvDescriptor::Encoding::Dipsw;
    else if (encoding.isEmpty())
        return fail(QStringLiteral("no encoding"));

    if (o.contains(QLatin1String("offsets"))) {
        const QJsonArray offsets = o.value(QLatin1String("offsets")).toArray();
        if (offsets.isEmpty() || offsets.size() > kMaxDescriptorUnits)
            return fail(QStringLiteral("offsets: between 1 and %1 addresses expected").arg(kMaxDescriptorUnits));
        for (const QJsonValue& v : offsets) {
            const auto a = address(v);
            if (!a)
                return fail(QStringLiteral("an offset is not an address"));
            d.addresses << *a;
        }
    } else {
        const auto start = address(o.value(QLatin1String("start")));
        if (!start)
            return fail(QStringLiteral("no start address"));
        quint64 count = 1;
        if (o.contains(QLatin1String("end"))) {
            const auto end = address(o.value(QLatin1String("end")));
            if (!end || *end < *start)
                return fail(QStringLiteral("the end is not an address at or after the start"));
            count = quint64(*end) - *start + 1;
        } else if (o.contains(QLatin1String("length"))) {
            const auto length = number(o.value(QLatin1String("length")));
            if (!length || *length < 1)
                return fail(QStringLiteral("the length is not a number of at least 1"));
            count = *length;
        }
        if (count > quint64(kMaxDescriptorUnits))
            return fail(
                QStringLiteral("%1 units is longer than any value (at most %2)").arg(count).arg(kMaxDescriptorUnits));
        if (quint64(*start) + count - 1 > 0xFFFFFFFFull)
            return fail(QStringLiteral("the range runs past the address space"));
        for (quint64 i = 0; i < count; ++i)
            d.addresses << quint32(*start + i);
    }

    if (o.contains(QLatin1String("nibble"))) {
        d.nibble = nibbleOf(o.value(QLatin1String("nibble")));
        if (!d.nibble)
            return fail(QStringLiteral("nibble is not both, low or high"));
    }
    if (o.contains(QLatin1String("endian"))) {
        const QString e = o.value(QLatin1String("endian")).toString();
        if (e != QLatin1String("big") && e != QLatin1String("little"))
            return fail(QStringLiteral("endian is not big or little"));
        d.littleEndian = e == QLatin1String("little");
    }
    if (o.contains(QLatin1String("mask"))) {
        const auto m = number(o.value(QLatin1String("mask")));
        if (!m || *m > 0xFF)
            return fail(QStringLiteral("the mask is not a byte"));
        d.mask = quint8(*m);
    }
    const QString null = o.value(QLatin1String("null")).toString();
    if (null == QLatin1String("truncate"))
        d.null = NvDescriptor::Null::Truncate;
    else if (null == QLatin1String("terminate"))
        d.null = NvDescriptor::Null::Terminate;
    if (o.contains(QLatin1String("scale"))) {
        const auto s = number(o.value(QLatin1String("scale")));
        if (!s || *s < 1)
            return fail(QStringLiteral("the scale is not a whole number of at least 1"));
        d.scale = *s;
    }
    if (o.contains(QLatin1String("offset"))) {
        const auto s = signedNumber(o.value(QLatin1String("offset")));
        if (!s)
            return fail(QStringLiteral("the offset is not a whole number"));
        d.offset = *s;
    }
    d.suffix = o.value(QLatin1String("suffix")).toString();
    d.invert = o.value(QLatin1String("invert")).toBool();
    QJsonValue values = o.value(QLatin1String("values"));
    if (values.isString())
        values = sharedValues.value(values.toString());
    if (!values.isUndefined() && !values.isArray())
        return fail(QStringLiteral("values is not a list"));
    const QJsonArray list = values.toArray();
    if (list.size() > kMaxMapEntries)
        return fail(QStringLiteral("values holds more than %1 entries").arg(kMaxMapEntries));
    for (const QJsonValue& v : list)
        d.values << (v.isDouble() ? QString::number(qint64(v.toDouble())) : v.toString());
    if (d.encoding == NvDescriptor::Encoding::Dipsw) {
        // Switch numbers, 1 to 48 (the last six bytes of the file), not addresses.
        for (quint32 sw : d.addresses)
            if (sw < 1 || sw > 48)
                return fail(QStringLiteral("switch %1 is not one of 1 to 48").arg(sw));
    }
    return d;
}

bool parseEntries(const QJsonValue& list, const QString& section, QList<NvScoreEntry>* to, QString* error)
{
    if (list.isUndefined())
        return true;
    if (!list.isArray()) {
        *error = section + QStringLiteral(" is not a list");
        return false;
    }
    const QJsonArray a = list.toArray();
    if (a.size() > kMaxMapEntries) {
        *error = section + QStringLiteral(" holds more than %1 entries").arg(kMaxMapEntries);
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QJsonObject o = a.at(i).toObject();
        const QString where = QStringLiteral("%1[%2]").arg(section).arg(i);
        NvScoreEntry e;
        e.label = o.value(QLatin1String("label")).toString();
        e.shortLabel = o.value(QLatin1String("short_label")).toString();
        if (o.value(QLatin1String("initials")).isObject()) {
            e.initials = parseDescriptor(o.value(QLatin1String("initials")).toObject(),
                                         where + QStringLiteral(".initials"), error);
            if (!e.initials)
                return false;
        }
        // A mode champion keeps a score, or else a count of what was done.
        for (const char* key : {"score", "counter"}) {
            const QJsonValue v = o.value(QLatin1String(key));
            if (!e.score && v.isObject()) {
                e.score = parseDescriptor(v.toObject(), where + QLatin1Char('.') + QLatin1String(key), error);
                if (!e.score)
                    return false;
            }
        }
        to->append(e);
    }
    return true;
}

// game_state.scores: a list of descriptors with their labels.
bool parseLastGame(const QJsonValue& list, QList<NvScoreEntry>* to, QString* error)
{
    if (!list.isArray())
        return true;
    const QJsonArray a = list.toArray();
    if (a.size() > kMaxMapEntries) {
        *error = QStringLiteral("game_state.scores holds more than %1 entries").arg(kMaxMapEntries);
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QJsonObject o = a.at(i).toObject();
        NvScoreEntry e;
        e.label = o.value(QLatin1String("label")).toString();
        e.score = parseDescriptor(o, QStringLiteral("game_state.scores[%1]").arg(i), error);
        if (!e.score)
            return false;
        to->append(e);
    }
    return true;
}

bool parseChecksums(const QJsonValue& list, bool sixteen, QList<NvChecksum>* to, QString* error)
{
    if (list.isUndefined())
        return true;
    const QString section = sixteen ? QStringLiteral("checksum16") : QStringLiteral("checksum8");
    const QJsonArray a = list.toArray();
    if (!list.isArray() || a.size() > kMaxMapEntries) {
        *error = section + QStringLiteral(" is not a list of at most %1 ranges").arg(kMaxMapEntries);
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QJsonObject o = a.at(i).toObject();
        const auto fail = [&](const QString& why) {
            *error = QStringLiteral("%1[%2]: %3").arg(section).arg(i).arg(why);
            return false;
        };
        NvChecksum c;
        c.sixteenBit = sixteen;
        c.label = o.value(QLatin1String("label")).toString();
        const auto start = address(o.value(QLatin1String("start")));
        if (!start)
            return fail(QStringLiteral("no start address"));
        c.start = *start;
        if (o.contains(QLatin1String("end"))) {
            const auto end = address(o.value(QLatin1String("end")));
            if (!end || *end < *start)
                return fail(QStringLiteral("the end is not an address at or after the start"));
            c.end = *end;
        } else {
            const auto length = number(
                o.value(QLatin1String("length")).isUndefined() ? QJsonValue(1) : o.value(QLatin1String("length")));
            if (!length || *length < 1 || *start + *length - 1 > 0xFFFFFFFFull)
                return fail(QStringLiteral("the length is not a number of at least 1"));
            c.end = quint32(*start + *length - 1);
        }
        if (o.contains(QLatin1String("groupings"))) {
            const auto g = number(o.value(QLatin1String("groupings")));
            if (!g || *g < 1 || *g > 0xFFFFFFFFull)
                return fail(QStringLiteral("groupings is not a number of at least 1"));
            c.groupings = quint32(*g);
        }
        if (o.contains(QLatin1String("checksum"))) {
            c.checksumAt = address(o.value(QLatin1String("checksum")));
            if (!c.checksumAt)
                return fail(QStringLiteral("the checksum is not an address"));
        }
        to->append(c);
    }
    return true;
}

} // namespace

std::optional<NvDescriptor> parseNvDescriptor(const QJsonObject& json, const QJsonObject& sharedValues,
                                              const QString& where, QString* error)
{
    return parseDescriptor(json, where, error, sharedValues);
}

std::optional<QJsonObject> parseJsonObject(const QByteArray& bytes, QString* error)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON (%1 at byte %2)").arg(parse.errorString()).arg(parse.offset);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return doc.object();
}

std::optional<NvPlatform> parseNvPlatform(const QJsonObject& json, QString* error)
{
    NvPlatform p;
    p.littleEndian = json.value(QLatin1String("endian")).toString() == QLatin1String("little");
    const QJsonArray layout = json.value(QLatin1String("memory_layout")).toArray();
    if (layout.size() > kMaxMapEntries) {
        *error = QStringLiteral("memory_layout holds more than %1 regions").arg(kMaxMapEntries);
        return std::nullopt;
    }
    quint64 offset = 0;
    for (const QJsonValue& v : layout) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("type")).toString() != QLatin1String("nvram"))
            continue;
        const auto a = address(o.value(QLatin1String("address")));
        const auto size = address(o.value(QLatin1String("size")));
        if (!a || !size || *size == 0 || quint64(*a) + *size - 1 > 0xFFFFFFFFull) {
            *error = QStringLiteral("an nvram region has no address or size");
            return std::nullopt;
        }
        NvRegion r;
        r.address = *a;
        r.size = *size;
        r.fileOffset = quint32(offset);
        if (o.contains(QLatin1String("nibble"))) {
            const auto n = nibbleOf(o.value(QLatin1String("nibble")));
            if (!n) {
                *error = QStringLiteral("an nvram region's nibble is not both, low or high");
                return std::nullopt;
            }
            r.nibble = *n;
        }
        offset += *size;
        if (offset > 0xFFFFFFFFull) {
            *error = QStringLiteral("the nvram regions are larger than any file");
            return std::nullopt;
        }
        p.nvram << r;
    }
    if (p.nvram.isEmpty()) {
        *error = QStringLiteral("the memory layout has no nvram region");
        return std::nullopt;
    }
    return p;
}

QString nvMapPlatformName(const QJsonObject& json)
{
    return json.value(QLatin1String("_metadata")).toObject().value(QLatin1String("platform")).toString();
}

std::optional<NvMap> parseNvMap(const QJsonObject& json, const NvPlatform& platform, QString* error)
{
    NvMap m;
    m.platform = platform;
    const QJsonObject metadata = json.value(QLatin1String("_metadata")).toObject();
    if (metadata.value(QLatin1String("char_map")).isString())
        m.charMap = metadata.value(QLatin1String("char_map")).toString();
    if (!json.value(QLatin1String("high_scores")).isUndefined()
        && !json.value(QLatin1String("high_scores")).isArray()) {
        *error = QStringLiteral("high_scores is not a list");
        return std::nullopt;
    }
    if (!parseEntries(json.value(QLatin1String("high_scores")), QStringLiteral("high_scores"), &m.highScores, error)
        || !parseEntries(json.value(QLatin1String("mode_champions")), QStringLiteral("mode_champions"),
                         &m.modeChampions, error)
        || !parseLastGame(json.value(QLatin1String("game_state")).toObject().value(QLatin1String("scores")),
                          &m.lastGame, error)
        || !parseChecksums(json.value(QLatin1String("checksum8")), false, &m.checksums, error)
        || !parseChecksums(json.value(QLatin1String("checksum16")), true, &m.checksums, error))
        return std::nullopt;
    if (json.value(QLatin1String("last_played")).isObject()) {
        m.lastPlayed =
            parseDescriptor(json.value(QLatin1String("last_played")).toObject(), QStringLiteral("last_played"), error);
        if (!m.lastPlayed)
            return std::nullopt;
    }
    return m;
}

} // namespace ludora
