#include "scores/scorestext.h"

#include "core/cli.h"

namespace ludora {

QString scoreText(const ScoreLine& line, const QLocale& locale)
{
    if (!line.score)
        return QString();
    QString text = locale.toString(qulonglong(*line.score));
    if (!line.suffix.isEmpty())
        text += line.suffix;
    return text;
}

namespace {

void appendLines(QString* out, const QList<ScoreLine>& lines, const QLocale& locale)
{
    int labelWidth = 0;
    for (const ScoreLine& l : lines)
        labelWidth = std::max(labelWidth, int(terminalText(l.label).size()));
    for (const ScoreLine& l : lines) {
        QString row = QStringLiteral("  ") + terminalText(l.label).leftJustified(labelWidth);
        row += QStringLiteral("  ") + terminalText(l.initials.value_or(QString())).leftJustified(3);
        row += QStringLiteral("  ") + (l.score ? scoreText(l, locale) : terminalText(l.problem));
        *out += row.trimmed().isEmpty() ? QString() : row + QLatin1Char('\n');
    }
}

} // namespace

QString scoresText(const NvScores& s, const QLocale& locale)
{
    QString out = terminalText(s.rom);
    if (!s.source.isEmpty())
        out += QStringLiteral(" (") + terminalText(s.source) + QLatin1Char(')');
    out += QLatin1Char('\n');
    if (!s.ok())
        return out + QStringLiteral("  ") + terminalText(s.error) + QLatin1Char('\n');
    appendLines(&out, s.highScores, locale);
    if (!s.modeChampions.isEmpty()) {
        out += QStringLiteral(" Mode champions\n");
        appendLines(&out, s.modeChampions, locale);
    }
    if (!s.lastGame.isEmpty()) {
        out += QStringLiteral(" Last game\n");
        appendLines(&out, s.lastGame, locale);
    }
    if (!s.badChecksums.isEmpty())
        out += QStringLiteral("  bad checksum: ") + terminalText(s.badChecksums.join(QStringLiteral(", ")))
            + QLatin1Char('\n');
    return out;
}

} // namespace ludora
