#include "scores/vpreg.h"

#include "core/regularfile.h"
#include "vptinfo/storagetools.h"
#include "vptinfo/tablefileinput.h"

#include <gsf/gsf.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <cmath>

namespace ludora {

namespace {

std::optional<QByteArray> readBounded(const QString& path, SavedValues* out)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        out->error = QStringLiteral("no such file");
        return std::nullopt;
    }
    if (!info.isFile()) {
        out->error = QStringLiteral("not a regular file");
        return std::nullopt;
    }
    QFile f;
    if (!openRegularFile(path, f)) {
        out->error = f.errorString();
        return std::nullopt;
    }
    QByteArray bytes = f.read(kMaxVpRegBytes + 1);
    if (bytes.size() > kMaxVpRegBytes) {
        out->error = QStringLiteral("larger than %1 bytes").arg(kMaxVpRegBytes);
        return std::nullopt;
    }
    return bytes;
}

template <typename T> void release(T* object)
{
    if (object)
        g_object_unref(object);
}

} // namespace

SavedValues readVpRegStg(const QString& path, const QString& set)
{
    SavedValues out;
    out.path = path;
    out.set = set;
    auto bytes = readBounded(path, &out);
    if (!bytes)
        return out;
    prepareLibgsf();
    GsfInput* input =
        gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes->constData()), gsf_off_t(bytes->size()), FALSE);
    if (!input) {
        out.error = QStringLiteral("cannot be read");
        return out;
    }
    GError* error = nullptr;
    GsfInfile* root = gsf_infile_msole_new(input, &error);
    g_clear_error(&error);
    release(input);
    if (!root) {
        out.error = QStringLiteral("not a compound file");
        return out;
    }
    const QByteArray name = set.toUtf8();
    GsfInput* child = gsf_infile_child_by_name(root, name.constData());
    if (child && GSF_IS_INFILE(child) && gsf_infile_num_children(reinterpret_cast<GsfInfile*>(child)) >= 0) {
        out.found = true;
        auto* storage = reinterpret_cast<GsfInfile*>(child);
        const int n = std::min(gsf_infile_num_children(storage), kMaxSavedValues);
        for (int i = 0; i < n; ++i) {
            GsfInput* stream = gsf_infile_child_by_index(storage, i);
            if (!stream)
                continue;
            const char* streamName = gsf_infile_name_by_index(storage, i);
            const gsf_off_t size = gsf_input_size(stream);
            QByteArray value;
            if (size >= 0 && size <= kMaxSavedValueChars * 2) {
                value.resize(qsizetype(size));
                if (size > 0 && !gsf_input_read(stream, size_t(size), reinterpret_cast<guint8*>(value.data())))
                    value.clear();
            }
            out.values.append({QString::fromUtf8(streamName ? streamName : ""), decodeStreamText(value)});
            release(stream);
        }
    }
    release(child);
    release(root);
    return out;
}

SavedValues readVpRegIni(const QString& path, const QString& set)
{
    SavedValues out;
    out.path = path;
    out.set = set;
    const auto bytes = readBounded(path, &out);
    if (!bytes)
        return out;
    bool inSet = false;
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSet = line.mid(1, line.size() - 2).trimmed().compare(set, Qt::CaseInsensitive) == 0;
            out.found = out.found || inSet;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSet || eq <= 0 || line.startsWith(QLatin1Char(';')) || out.values.size() >= kMaxSavedValues)
            continue;
        out.values.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed().left(kMaxSavedValueChars)});
    }
    return out;
}

namespace {

// A saved score: scripts save numbers as VBScript prints them ("1234500",
// "1.2345E+07", "12345.5").
std::optional<quint64> savedNumber(const QString& text)
{
    bool ok = false;
    const quint64 n = text.trimmed().toULongLong(&ok);
    if (ok)
        return n;
    const double d = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(d) && d >= 0 && d < 9.2e18)
        return quint64(std::llround(d));
    return std::nullopt;
}

} // namespace

QList<ScoreLine> scoresFromSavedValues(const QList<QPair<QString, QString>>& values)
{
    QHash<QString, QString> byName; // lower-case name -> value
    for (const auto& v : values)
        byName.insert(v.first.toLower(), v.second);
    static const QRegularExpression numbered(QStringLiteral("^(?:highscore|hsscore)(\\d{1,3})$"));
    QMap<int, ScoreLine> ranked;
    for (const auto& v : values) {
        const auto m = numbered.match(v.first.toLower());
        if (!m.hasMatch())
            continue;
        const int rank = m.captured(1).toInt();
        const auto score = savedNumber(v.second);
        if (!score)
            continue;
        ScoreLine line;
        line.label = QStringLiteral("High Score #%1").arg(rank);
        line.shortLabel = QStringLiteral("#%1").arg(rank);
        line.score = score;
        for (const QString& key : {QStringLiteral("highscore%1name").arg(rank), QStringLiteral("hsname%1").arg(rank)})
            if (byName.contains(key)) {
                line.initials = byName.value(key);
                break;
            }
        ranked.insert(rank, line);
    }
    if (!ranked.isEmpty())
        return ranked.values();
    for (const QString& key : {QStringLiteral("highscore"), QStringLiteral("hiscore")}) {
        if (!byName.contains(key))
            continue;
        if (const auto score = savedNumber(byName.value(key))) {
            ScoreLine line;
            line.label = QStringLiteral("High Score");
            line.shortLabel = QStringLiteral("HS");
            line.score = score;
            for (const QString& name : {QStringLiteral("hsname"), QStringLiteral("highscorename")})
                if (byName.contains(name)) {
                    line.initials = byName.value(name);
                    break;
                }
            return {line};
        }
    }
    return {};
}

} // namespace ludora
