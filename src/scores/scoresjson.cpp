#include "scores/scoresjson.h"

#include "core/cli.h"

namespace ludora {

namespace {

QByteArray str(const QString& s)
{
    return jsonString(s).toUtf8();
}

QByteArray lines(const QList<ScoreLine>& list, const QByteArray& pad)
{
    if (list.isEmpty())
        return "[]";
    QByteArray out = "[\n";
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ScoreLine& l = list.at(i);
        out += pad + "    {\"label\": " + str(l.label);
        if (!l.shortLabel.isEmpty())
            out += ", \"short_label\": " + str(l.shortLabel);
        if (l.initials)
            out += ", \"initials\": " + str(*l.initials);
        // A line whose game keeps no score (a champion of initials only) has none;
        // one whose score cannot be read says null, and why.
        if (l.score)
            out += ", \"score\": " + QByteArray::number(*l.score);
        else if (!l.problem.isEmpty())
            out += ", \"score\": null";
        if (!l.suffix.isEmpty())
            out += ", \"suffix\": " + str(l.suffix);
        if (!l.problem.isEmpty())
            out += ", \"problem\": " + str(l.problem);
        out += i + 1 < list.size() ? "},\n" : "}\n";
    }
    return out + pad + "]";
}

} // namespace

QByteArray scoresJson(const NvScores& s, int indent)
{
    const QByteArray pad(indent, ' ');
    const QByteArray in = pad + "    ";
    QByteArray out = pad + "{\n";
    out += in + "\"rom\": " + str(s.rom) + ",\n";
    out += in + "\"source\": " + (s.source.isEmpty() ? QByteArray("null") : str(s.source)) + ",\n";
    if (!s.ok())
        out += in + "\"error\": " + str(s.error) + ",\n";
    out += in + "\"high_scores\": " + lines(s.highScores, in) + ",\n";
    out += in + "\"mode_champions\": " + lines(s.modeChampions, in) + ",\n";
    out += in + "\"last_game\": " + lines(s.lastGame, in);
    if (!s.lastPlayed.isEmpty())
        out += ",\n" + in + "\"last_played\": " + str(s.lastPlayed);
    QByteArray bad = "[";
    for (qsizetype i = 0; i < s.badChecksums.size(); ++i)
        bad += (i ? ", " : "") + str(s.badChecksums.at(i));
    out += ",\n" + in + "\"bad_checksums\": " + bad + "]\n";
    return out + pad + "}";
}

} // namespace ludora
