#include "standalone/tablescript.h"

#include <gsf/gsf.h>
#include "vptinfo/tablefileinput.h"

#include <QtEndian>
#include <algorithm>
#include <optional>

namespace ludora {

namespace {

const QString kGameStorage = QStringLiteral("GameStg");
const QString kGameData = QStringLiteral("GameData");

quint32 u32At(const QByteArray& data, qint64 at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

bool tagIs(const QByteArray& data, qint64 at, const char* tag)
{
    return data.constData()[at] == tag[0] && data.constData()[at + 1] == tag[1] && data.constData()[at + 2] == tag[2]
        && data.constData()[at + 3] == tag[3];
}

TableScript unreadable(const QString& why)
{
    TableScript s;
    s.state = TableScript::State::Unreadable;
    s.error = why;
    return s;
}

// A locked table's script is stored enciphered: bytes no script holds (NUL and
// other control characters) tell it from text.
bool looksLikeScriptText(const QByteArray& bytes)
{
    qsizetype controls = 0;
    for (const char c : bytes) {
        const auto u = uchar(c);
        if (u == 0)
            return false;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f')
            ++controls;
    }
    return controls * 100 <= bytes.size();
}

} // namespace

namespace {

// The walk; the script is taken out of data in place (tables are read by the
// thousand, and a script is most of its game data).
// Tables of the oldest format (GameStg/Version 30 and below) write their
// records without sizes: a tag, then its data. The script is the CODE record:
// its tag, its length and its bytes, the one that fits and reads as text.
std::optional<TableScript> legacyScript(QByteArray& data)
{
    const qint64 n = data.size();
    const auto isTagLetter = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (n < 4 || !std::all_of(data.constBegin(), data.constBegin() + 4, isTagLetter))
        return std::nullopt; // a sized record stream begins with a size
    for (qint64 at = data.indexOf("CODE"); at >= 0 && at + 8 <= n; at = data.indexOf("CODE", at + 1)) {
        const qint64 length = u32At(data, at + 4);
        if (length > n - (at + 8))
            continue;
        QByteArray script = data.mid(qsizetype(at + 8), qsizetype(length));
        if (script.isEmpty())
            return TableScript{TableScript::State::Empty, {}, {}};
        if (looksLikeScriptText(script))
            return TableScript{TableScript::State::Read, std::move(script), {}};
    }
    return unreadable(QStringLiteral("the old table's game data holds no script that can be read"));
}

TableScript walkGameData(QByteArray& data)
{
    if (auto old = legacyScript(data))
        return std::move(*old);
    const qint64 n = data.size();
    qint64 at = 0;
    bool locked = false;
    bool ended = false;
    qint64 codeAt = -1, codeLength = 0;
    while (at + 8 <= n) {
        const quint32 size = u32At(data, at);
        const qint64 tag = at + 4;
        if (tagIs(data, tag, "ENDB")) {
            ended = true;
            break;
        }
        if (tagIs(data, tag, "CODE")) {
            if (size != 4 && size != 0)
                return unreadable(QStringLiteral("the script's record is damaged (size %1)").arg(size));
            const qint64 lengthAt = at + 8;
            if (lengthAt + 4 > n)
                return unreadable(QStringLiteral("the script's length runs past the end of the game data"));
            const qint64 length = u32At(data, lengthAt);
            if (length > n - (lengthAt + 4))
                return unreadable(
                    QStringLiteral("the script (%1 bytes) runs past the end of the game data").arg(length));
            codeAt = lengthAt + 4;
            codeLength = length;
            at = lengthAt + 4 + length;
            continue;
        }
        if (tagIs(data, tag, "SECB"))
            locked = true;
        if (size < 4)
            return unreadable(QStringLiteral("a record of the game data is damaged (size %1)").arg(size));
        if (qint64(size) > n - tag)
            return unreadable(QStringLiteral("a record runs past the end of the game data"));
        at = tag + size;
    }
    if (codeAt < 0) {
        if (locked)
            return TableScript{TableScript::State::Protected, {}, QStringLiteral("the table is locked")};
        if (!ended)
            return unreadable(QStringLiteral("the game data ends before its end record"));
        return TableScript{TableScript::State::NoScript, {}, {}};
    }
    // A script read whole counts even when the end record is missing after it.
    data.remove(0, qsizetype(codeAt));
    data.truncate(qsizetype(codeLength));
    if (locked && (data.isEmpty() || !looksLikeScriptText(data)))
        return TableScript{
            TableScript::State::Protected, {}, QStringLiteral("the table is locked and its script cannot be read")};
    if (data.isEmpty())
        return TableScript{TableScript::State::Empty, {}, {}};
    return TableScript{TableScript::State::Read, std::move(data), {}};
}

} // namespace

TableScript parseGameData(const QByteArray& data)
{
    QByteArray copy = data;
    return walkGameData(copy);
}

TableScript readTableScript(const QString& tablePath)
{
    prepareLibgsf();
    CheckedTableInput opened = openTableFileInput(tablePath, KeptPart{kGameStorage, kGameData});
    if (!opened.input)
        return unreadable(opened.check.reason.isEmpty() ? QStringLiteral("cannot be opened") : opened.check.reason);
    GError* error = nullptr;
    GsfInfile* root = gsf_infile_msole_new(opened.input, &error);
    g_clear_error(&error);
    g_object_unref(opened.input);
    if (!root)
        return unreadable(QStringLiteral("not a compound file"));
    TableScript result;
    GsfInput* storage = gsf_infile_child_by_name(root, "GameStg");
    GsfInput* stream = nullptr;
    if (!storage || !GSF_IS_INFILE(storage) || gsf_infile_num_children(reinterpret_cast<GsfInfile*>(storage)) < 0) {
        result = unreadable(QStringLiteral("no GameStg storage: not a table file"));
    } else if (!opened.check.streamReadable.value(kGameData, false)
               || !(stream = gsf_infile_child_by_name(reinterpret_cast<GsfInfile*>(storage), "GameData"))) {
        result = unreadable(opened.check.streamReadable.contains(kGameData)
                                ? QStringLiteral("the game data's sectors are damaged")
                                : QStringLiteral("no GameStg/GameData stream"));
    } else {
        const gsf_off_t size = gsf_input_size(stream);
        if (size < 0 || size > kMaxGameDataBytes) {
            result = unreadable(QStringLiteral("the game data is larger than %1 MB").arg(kMaxGameDataBytes >> 20));
        } else {
            QByteArray bytes(qsizetype(size), Qt::Uninitialized);
            if (size > 0 && !gsf_input_read(stream, size_t(size), reinterpret_cast<guint8*>(bytes.data())))
                result = unreadable(QStringLiteral("the game data cannot be read"));
            else
                result = walkGameData(bytes);
        }
    }
    if (stream)
        g_object_unref(stream);
    if (storage)
        g_object_unref(storage);
    g_object_unref(root);
    return result;
}

QString tableScriptStateName(TableScript::State state)
{
    switch (state) {
    case TableScript::State::Read: return QStringLiteral("read");
    case TableScript::State::Empty: return QStringLiteral("empty");
    case TableScript::State::Protected: return QStringLiteral("protected");
    case TableScript::State::Unreadable: return QStringLiteral("unreadable");
    case TableScript::State::NoScript: return QStringLiteral("no-script");
    }
    return QStringLiteral("unreadable");
}

} // namespace ludora
