#include "core/cli.h"

#include "catalogue/catalogdates.h"
#include "catalogue/cataloguerow.h"
#include "catalogue/rowset.h"
#include "catalogue/yesno.h"

#include <QFileDevice>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <string>

namespace ludora {

bool CliContext::confirm(const QString& question) const
{
    if (assumeYes)
        return true;
    if (!interactive) {
        err << question << " (not confirmed: add --yes to run without asking)" << Qt::endl;
        return false;
    }
    err << question << " [y/N] " << Qt::flush;
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    const QString answer = QString::fromStdString(line).trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

bool CliContext::takeFlag(const QString& name)
{
    return args.removeAll(name) > 0;
}

bool CliContext::takeOption(const QString& name, QString* value)
{
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size()) {
                err << "ludora: " << name << " needs a value" << Qt::endl;
                return false;
            }
            *value = args[i + 1];
            args.remove(i, 2);
            return true;
        }
        if (args[i].startsWith(name + QLatin1Char('='))) {
            *value = args[i].mid(name.size() + 1);
            args.remove(i);
            return true;
        }
    }
    return true;
}

void CliRegistry::add(CliCommand command)
{
    m_commands.append(std::move(command));
}

const CliCommand* CliRegistry::find(const QString& name) const
{
    for (const CliCommand& c : m_commands)
        if (c.name == name)
            return &c;
    return nullptr;
}

namespace {

char hexDigit(unsigned n)
{
    return char(n < 10 ? '0' + n : 'a' + n - 10);
}

char* unicodeEscape(char* p, char16_t u)
{
    *p++ = '\\';
    *p++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4)
        *p++ = hexDigit((u >> shift) & 0xF);
    return p;
}

// The text as a JSON string in UTF-8, quotes included. Control characters, DEL
// and the C1 codes become \u escapes (a terminal may act on them), and so does
// half a surrogate pair, which UTF-8 cannot carry.
void appendJsonString(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * 6 + 2); // the most a code unit can take
    char* p = out.data() + start;
    *p++ = '"';
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    while (s < end) {
        const char16_t u = *s++;
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\' && u != 0x7F) {
                *p++ = char(u);
                continue;
            }
            switch (u) {
            case u'"':
                *p++ = '\\';
                *p++ = '"';
                break;
            case u'\\':
                *p++ = '\\';
                *p++ = '\\';
                break;
            case u'\n':
                *p++ = '\\';
                *p++ = 'n';
                break;
            case u'\r':
                *p++ = '\\';
                *p++ = 'r';
                break;
            case u'\t':
                *p++ = '\\';
                *p++ = 't';
                break;
            case u'\b':
                *p++ = '\\';
                *p++ = 'b';
                break;
            case u'\f':
                *p++ = '\\';
                *p++ = 'f';
                break;
            default: p = unicodeEscape(p, u);
            }
        } else if (u < 0x800) {
            if (u <= 0x9F) {
                p = unicodeEscape(p, u);
                continue;
            }
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && s < end && QChar::isLowSurrogate(*s)) {
            const char32_t c = QChar::surrogateToUcs4(u, *s++);
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            p = unicodeEscape(p, u);
        } else {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        }
    }
    *p++ = '"';
    out.truncate(p - out.constData());
}

void appendNumber(QByteArray& out, qint64 n)
{
    char digits[24];
    const auto done = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, done.ptr - digits);
}

// The length of the UTF-8 sequence at p (a code point from U+00A0 up that
// decoding would keep as it is), or 0: a sequence decoding would change (an
// invalid, overlong or surrogate one, a noncharacter) or a C1 code.
int plainUtf8Sequence(const unsigned char* p, const unsigned char* end)
{
    const unsigned char b = p[0];
    int extra = 0;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        c = b & 0x07;
    } else {
        return 0;
    }
    if (end - p <= extra)
        return 0;
    for (int j = 1; j <= extra; ++j) {
        if ((p[j] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[j] & 0x3F);
    }
    const char32_t least = extra == 1 ? 0xA0 : extra == 2 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF)
        || (c & 0xFFFE) == 0xFFFE || c == 0xFEFF)
        return 0;
    return extra + 1;
}

// The most bytes writeJsonUtf8 writes for a text of this many bytes.
constexpr qsizetype jsonUtf8Room(qsizetype textBytes)
{
    return textBytes * 6 + 2;
}

// The UTF-8 text as a JSON string at p (room for jsonUtf8Room bytes), as
// appendJsonString writes its decoded form; the end of what was written, or
// nullptr when the bytes need decoding to get that form.
char* writeJsonUtf8(char* p, QByteArrayView text)
{
    *p++ = '"';
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = s + text.size();
    while (s < end) {
        const unsigned char u = *s;
        if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\') {
            *p++ = char(u);
            ++s;
            continue;
        }
        if (u >= 0x80) {
            if (u == 0xC2 && end - s >= 2 && s[1] >= 0x80 && s[1] <= 0x9F) {
                p = unicodeEscape(p, s[1]); // a C1 code
                s += 2;
                continue;
            }
            const int n = plainUtf8Sequence(s, end);
            if (n == 0)
                return nullptr;
            for (int j = 0; j < n; ++j)
                *p++ = char(s[j]);
            s += n;
            continue;
        }
        ++s;
        switch (u) {
        case '"':
            *p++ = '\\';
            *p++ = '"';
            break;
        case '\\':
            *p++ = '\\';
            *p++ = '\\';
            break;
        case '\n':
            *p++ = '\\';
            *p++ = 'n';
            break;
        case '\r':
            *p++ = '\\';
            *p++ = 'r';
            break;
        case '\t':
            *p++ = '\\';
            *p++ = 't';
            break;
        case '\b':
            *p++ = '\\';
            *p++ = 'b';
            break;
        case '\f':
            *p++ = '\\';
            *p++ = 'f';
            break;
        default: p = unicodeEscape(p, u);
        }
    }
    *p++ = '"';
    return p;
}

char* writeBytes(char* p, QByteArrayView bytes)
{
    std::memcpy(p, bytes.data(), size_t(bytes.size()));
    return p + bytes.size();
}

} // namespace

QString terminalText(const QString& text)
{
    QString safe = text;
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n') || (u >= 0x7F && u <= 0x9F))
            c = QChar::ReplacementCharacter;
    }
    return safe;
}

QString jsonString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        default:
            // C1 codes too: JSON allows them raw, a terminal may act on them.
            if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
                out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

JsonRowWriter::JsonRowWriter()
{
    m_text.reserve(1 << 17);
    m_text += "[\n";
}

void JsonRowWriter::setColumns(const QStringList& columns)
{
    // Keys in name order; of two columns with one name the later one stands.
    QList<int> order(columns.size());
    for (int c = 0; c < columns.size(); ++c)
        order[c] = c;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return columns[a] < columns[b]; });
    m_keys.clear();
    for (int i = 0; i < order.size(); ++i) {
        const QString& name = columns[order[i]];
        if (i + 1 < order.size() && columns[order[i + 1]] == name)
            continue;
        auto is = [&](const char* column) { return name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0; };
        const Kind kind = is("PinMame") || is("Favorite") ? Kind::YesNo
            : is("ID") || is("TimesPlayed")               ? Kind::Integer
                                                          : Kind::Text;
        QByteArray prefix("        ");
        appendJsonString(prefix, name);
        prefix += ": ";
        m_keys.append({order[i], kind, prefix});
    }
    // What every row holds whatever its values: the braces, the keys and the separators.
    m_fixedRowRoom = 16;
    for (const Key& key : std::as_const(m_keys))
        m_fixedRowRoom += key.prefix.size() + 2;
}

void JsonRowWriter::appendValue(const Key& key, const QVariant& v)
{
    if (key.kind == Kind::YesNo) // read as the filters read it (NULL is no)
        m_text += isYes(v) ? "true" : "false";
    else if (!v.isValid() || v.isNull())
        m_text += "null";
    else if (key.kind == Kind::Integer)
        appendNumber(m_text, v.toLongLong());
    else if (v.metaType().id() == QMetaType::QString)
        appendJsonString(m_text, *static_cast<const QString*>(v.constData()));
    else
        appendJsonString(m_text, v.toString());
}

void JsonRowWriter::addRow(const std::function<QVariant(int)>& valueAt)
{
    m_text += m_rows > 0 ? ",\n    {\n" : "    {\n";
    for (int i = 0; i < m_keys.size(); ++i) {
        const Key& key = m_keys[i];
        m_text += key.prefix;
        appendValue(key, valueAt(key.column));
        m_text += i + 1 < m_keys.size() ? ",\n" : "\n";
    }
    m_text += "    }";
    ++m_rows;
}

void JsonRowWriter::addRow(const CatalogueRow& row)
{
    // The row is written through one pointer into room made for it at its
    // longest: a row is some fifty pieces, each appended on its own cost more
    // than the rest of the listing.
    // Each column's type and text are asked once, for the room and the writing.
    QVarLengthArray<CatalogueRow::Type, 32> types(m_keys.size());
    QVarLengthArray<QByteArrayView, 32> texts(m_keys.size());
    qsizetype room = m_fixedRowRoom;
    for (int i = 0; i < m_keys.size(); ++i) {
        types[i] = row.type(m_keys[i].column);
        if (types[i] == CatalogueRow::Type::Text) {
            texts[i] = row.utf8(m_keys[i].column);
            room += jsonUtf8Room(texts[i].size());
        } else {
            room += 24; // a number, true, false or null
        }
    }
    qsizetype start = m_text.size();
    m_text.resize(start + room);
    char* p = writeBytes(m_text.data() + start, m_rows > 0 ? QByteArrayView(",\n    {\n") : QByteArrayView("    {\n"));
    for (int i = 0; i < m_keys.size(); ++i) {
        const Key& key = m_keys[i];
        p = writeBytes(p, key.prefix);
        const CatalogueRow::Type type = types[i];
        // The common cases are written from SQLite's own values; every other
        // one (a number in a text column, text that is not clean UTF-8) takes
        // the general path.
        char* written = nullptr;
        if (type == CatalogueRow::Type::Null)
            written = writeBytes(p, key.kind == Kind::YesNo ? QByteArrayView("false") : QByteArrayView("null"));
        else if (type == CatalogueRow::Type::Integer && key.kind == Kind::YesNo)
            written = writeBytes(p, row.integer(key.column) != 0 ? QByteArrayView("true") : QByteArrayView("false"));
        else if (type == CatalogueRow::Type::Integer && key.kind == Kind::Integer)
            written = std::to_chars(p, p + 24, row.integer(key.column)).ptr;
        else if (type == CatalogueRow::Type::Text && key.kind == Kind::Text)
            written = writeJsonUtf8(p, texts[i]);
        if (!written) {
            // The general path appends: the room left is made again after it.
            const qsizetype left = m_text.size() - (p - m_text.constData());
            m_text.truncate(p - m_text.constData());
            appendValue(key, row.value(key.column));
            start = m_text.size();
            m_text.resize(start + left);
            written = m_text.data() + start;
        }
        p = writeBytes(written, i + 1 < m_keys.size() ? QByteArrayView(",\n") : QByteArrayView("\n"));
    }
    p = writeBytes(p, "    }");
    m_text.truncate(p - m_text.constData());
    ++m_rows;
}

void JsonRowWriter::finish()
{
    m_text += m_rows > 0 ? "\n]\n" : "]\n";
}

void writeUtf8(QTextStream& out, const QByteArray& text)
{
    if (QIODevice* device = out.device()) {
        out.flush();
        device->write(text);
        // The stream's flush leaves the device's own buffer alone when the
        // stream holds nothing: flush it, so that a message after this text
        // does not overtake it.
        if (auto* file = qobject_cast<QFileDevice*>(device))
            file->flush();
    } else {
        out << QString::fromUtf8(text);
    }
}

QString rowsToJson(const RowSet& rows)
{
    JsonRowWriter writer;
    writer.setColumns(rows.columnNames());
    for (int r = 0; r < rows.rowCount(); ++r)
        writer.addRow([&](int c) { return rows.value(r, c); });
    writer.finish();
    return QString::fromUtf8(writer.text());
}

QString rowsToText(const RowSet& rows, const QStringList& columns)
{
    QList<int> index;
    QList<int> width;
    for (const QString& c : columns) {
        index.append(rows.columnIndex(c));
        width.append(int(c.size()));
    }
    auto cell = [&](int r, int i) {
        QString t = rows.value(r, index[i]).toString();
        t.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        // A long text is cut with an ellipsis, so that it does not pass for whole.
        return terminalText(t.size() > 60 ? t.left(59) + QChar(0x2026) : t);
    };
    for (int r = 0; r < rows.rowCount(); ++r)
        for (int i = 0; i < columns.size(); ++i)
            width[i] = std::max(width[i], int(cell(r, i).size()));
    QString out;
    for (int i = 0; i < columns.size(); ++i)
        out += columns[i].leftJustified(width[i] + 2);
    out = out.trimmed() + QLatin1Char('\n');
    for (int r = 0; r < rows.rowCount(); ++r) {
        QString line;
        for (int i = 0; i < columns.size(); ++i)
            line += cell(r, i).leftJustified(width[i] + 2);
        out += line.trimmed() + QLatin1Char('\n');
    }
    return out;
}

} // namespace ludora
