#include "vps/vpsnames.h"

#include "catalogue/pathparts.h"

#include <QRegularExpression>

namespace ludora {

namespace {

bool isApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019) || c == QChar(0x2018) || c == QLatin1Char('`')
        || c == QChar(0x00B4);
}

} // namespace

QStringList vpsWordTokens(const QString& text)
{
    // Accents are split off and dropped; plain ASCII has none (most names, and
    // the normalisation is the costly part of reading a large database).
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    const QString s = ascii ? text : text.normalized(QString::NormalizationForm_KD);
    QStringList tokens;
    QString current;
    auto flush = [&] {
        if (!current.isEmpty())
            tokens << current.toLower();
        current.clear();
    };
    QChar prev;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isMark())
            continue;
        if (isApostrophe(c))
            continue; // joins: "JP's" reads as "jps"
        if (c == QLatin1Char('&')) {
            flush();
            tokens << QStringLiteral("and");
            prev = QChar();
            continue;
        }
        if (!c.isLetterOrNumber()) {
            flush();
            prev = QChar();
            continue;
        }
        if (!current.isEmpty() && !prev.isNull()) {
            const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
            const bool border = (prev.isLower() && c.isUpper()) || (prev.isUpper() && c.isUpper() && next.isLower())
                || (prev.isDigit() != c.isDigit());
            if (border)
                flush();
        }
        current += c;
        prev = c;
    }
    flush();
    return tokens;
}

QString vpsCompact(const QString& text)
{
    return vpsWordTokens(text).join(QString());
}

QString vpsNormalVersion(const QString& version)
{
    QString v = version.trimmed().toLower();
    static const QRegularExpression prefix(QStringLiteral("^(v(er(sion)?)?\\s*\\.?\\s*)"));
    v.remove(prefix);
    v.replace(QLatin1Char('_'), QLatin1Char('.'));
    while (v.endsWith(QLatin1String(".0")) && v.size() > 3)
        v.chop(2);
    return v;
}

QString vpsFileBaseName(const QString& path, QString* ext)
{
    QString name = pathNamePart(path);
    static const QRegularExpression extension(QStringLiteral("\\.(vpx|vpt|fpt|fp|vp9|directb2s|zip|rar|7z)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = extension.match(name);
    if (ext)
        *ext = m.hasMatch() ? m.captured(1).toLower() : QString();
    if (m.hasMatch())
        name.chop(m.capturedLength(0));
    return name;
}

VpsParsedName vpsParseName(const QString& text)
{
    VpsParsedName out;
    // Versions ("v1.2", "1.0.3b", "v2", "Version 1.1") and years mark where the
    // name ends; both are taken out before dots become blanks.
    static const QRegularExpression versionRe(
        QStringLiteral("(?<![\\p{L}\\d])(?:v(?:er(?:sion)?)?[ .]?)?(\\d{1,3}(?:\\.\\d{1,4})+[a-z]?)(?![\\d])"
                       // glued to the name: "ABBAv2.0", "GrandLizardV1.5", "Stargod.RC1.3"
                       "|(?<=[\\p{L}\\d._])(?:v|rc)(\\d{1,3}(?:\\.\\d{1,4})+[a-z]?)(?![\\d])"
                       "|(?<![\\p{L}\\d])v(?:er(?:sion)?)?[ .]?(\\d{1,3}[a-z]?)(?![\\p{L}\\d])"),
        QRegularExpression::CaseInsensitiveOption);
    // Not inside a word: "WRD1972" is an author, not a year.
    static const QRegularExpression yearRe(QStringLiteral("(?<![\\p{L}\\d])(19[3-9]\\d|20[0-2]\\d)(?![\\p{L}\\d])"));

    // Split into the text outside brackets and the text inside them.
    struct Segment {
        QString text;
        bool bracket;
    };
    QList<Segment> segments;
    {
        QString current;
        int depth = 0;
        for (const QChar c : text) {
            const bool open = c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{');
            const bool close = c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}');
            if (open || close) {
                if (!current.trimmed().isEmpty())
                    segments.append({current, depth > 0});
                current.clear();
                depth = open ? depth + 1 : std::max(0, depth - 1);
                continue;
            }
            current += c;
        }
        if (!current.trimmed().isEmpty())
            segments.append({current, depth > 0});
    }

    bool regionDone = false;
    bool regionYearsDone = false;
    for (const Segment& seg : segments) {
        QString s = seg.text;
        s.replace(QLatin1Char('_'), QLatin1Char(' '));
        // Pieces in order: words, and markers where a year (kept as a word for
        // regionYears) or a version stood.
        struct Piece {
            QString text;
            enum Kind { Words, Year, Version } kind;
        };
        QList<Piece> pieces;
        qsizetype at = 0;
        auto addWords = [&](const QString& w) {
            if (!w.trimmed().isEmpty())
                pieces.append({w, Piece::Words});
        };
        auto it = versionRe.globalMatch(s);
        QList<QPair<qsizetype, qsizetype>> versionSpans;
        while (it.hasNext()) {
            const auto m = it.next();
            versionSpans.append({m.capturedStart(0), m.capturedEnd(0)});
            QString v;
            for (int group = 1; group <= 3 && v.isEmpty(); ++group)
                v = m.captured(group);
            out.versions << vpsNormalVersion(v);
        }
        auto inVersion = [&](qsizetype pos) {
            for (const auto& span : versionSpans)
                if (pos >= span.first && pos < span.second)
                    return true;
            return false;
        };
        QList<QPair<qsizetype, int>> yearAt; // start, year
        auto yit = yearRe.globalMatch(s);
        while (yit.hasNext()) {
            const auto m = yit.next();
            if (!inVersion(m.capturedStart(0)))
                yearAt.append({m.capturedStart(0), m.captured(1).toInt()});
        }
        // Walk the segment, cutting at versions and years.
        qsizetype vi = 0, yi = 0;
        while (at < s.size()) {
            const qsizetype nextVersion = vi < versionSpans.size() ? versionSpans[vi].first : s.size();
            const qsizetype nextYear = yi < yearAt.size() ? yearAt[yi].first : s.size();
            const qsizetype cut = std::min(nextVersion, nextYear);
            addWords(s.mid(at, cut - at));
            if (cut >= s.size())
                break;
            if (cut == nextVersion) {
                pieces.append({QString(), Piece::Version});
                at = versionSpans[vi].second;
                ++vi;
                while (yi < yearAt.size() && yearAt[yi].first < at)
                    ++yi;
            } else {
                pieces.append({QString::number(yearAt[yi].second), Piece::Year});
                at = cut + 4;
                ++yi;
            }
        }

        for (const Piece& p : pieces) {
            if (p.kind == Piece::Version) {
                regionDone = regionYearsDone = true;
                continue;
            }
            if (p.kind == Piece::Year) {
                // A year that opens the name ("2001") is part of it.
                if (!seg.bracket && !regionDone && out.region.isEmpty()) {
                    out.region << p.text;
                    out.regionYears << p.text;
                    continue;
                }
                out.years << p.text.toInt();
                if (seg.bracket) {
                    out.bracket << p.text;
                    regionDone = regionYearsDone = true; // "Name (Year) ..."
                    continue;
                }
                regionDone = true;
                if (!regionYearsDone)
                    out.regionYears << p.text;
                continue;
            }
            QString words = p.text;
            words.replace(QLatin1Char('.'), QLatin1Char(' '));
            const QStringList tokens = vpsWordTokens(words);
            if (seg.bracket) {
                out.bracket << tokens;
                if (!out.region.isEmpty())
                    regionDone = regionYearsDone = true;
                continue;
            }
            if (!regionDone) {
                out.region << tokens;
                out.regionYears << tokens;
            } else {
                if (!regionYearsDone && !tokens.isEmpty())
                    regionYearsDone = true;
                out.tail << tokens;
            }
        }
    }
    // A name made only of a bracket ("(Bally 1995)") has no region; use its words.
    return out;
}

} // namespace ludora
