// The matcher's accuracy on a labelled set made from the VPS database itself:
// file names written the ways collectors write them (see vpsevalset.h), with
// and without TableInfo, some games held out of the database. Prints, per kind
// of name: the share of rows whose game is right and "sure" or "likely", the
// wrong "sure" verdicts, and the share of right releases where the name or the
// TableInfo gives the authors.
//
// Then the same on real file names labelled by hand (tests/vps/data/realnames.tsv),
// per kind of name, with every wrong "sure" and the update notices that the
// matched rows would get.
//
//   vps_eval [vpsdb.json] [rows per kind] [seed] [realnames.tsv]

#include "vpsevalset.h"
#include "vpsrealnames.h"

#include "vps/vpsupdates.h"

#include "vps/vpsdatabase.h"
#include "vps/vpsmatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <random>

using namespace ludora;
using namespace ludora::bench;

namespace {

struct Tally {
    int rows = 0;
    int sure = 0;
    int right = 0; // right game, sure or likely (ambiguous with the game among the candidates where it cannot be told)
    int wrongSure = 0;
    int wrongLikely = 0;
    int ambiguous = 0;
    int none = 0;
    int authorRows = 0;
    int rightRelease = 0;

    void add(const Tally& o)
    {
        rows += o.rows;
        sure += o.sure;
        right += o.right;
        wrongSure += o.wrongSure;
        wrongLikely += o.wrongLikely;
        ambiguous += o.ambiguous;
        none += o.none;
        authorRows += o.authorRows;
        rightRelease += o.rightRelease;
    }
};

// The plain matcher the goals are set against: the overlap (Jaccard) of the
// lower-case words of the file name and DisplayName with each game's name; the
// release by its first author's name among those words.
struct PlainMatcher {
    const VpsDatabase& db;
    QList<QSet<QString>> names;

    static QSet<QString> words(const QString& s)
    {
        QSet<QString> out;
        for (const QString& w :
             s.toLower().split(QRegularExpression(QStringLiteral("[^\\p{L}\\d]+")), Qt::SkipEmptyParts))
            out.insert(w);
        return out;
    }

    explicit PlainMatcher(const VpsDatabase& d) : db(d)
    {
        for (const VpsGame& g : db.games())
            names.append(words(g.name));
    }

    VpsMatch match(const VpsEvidence& e) const
    {
        const QSet<QString> row =
            words(e.fileName.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, -2)) + words(e.displayName);
        double best = 0, second = 0;
        int bestGame = -1;
        for (int g = 0; g < names.size(); ++g) {
            const double j = double((row & names[g]).size()) / double((row | names[g]).size());
            if (j > best) {
                second = best;
                best = j;
                bestGame = g;
            } else if (j > second) {
                second = j;
            }
        }
        VpsMatch m;
        if (bestGame < 0 || best < 0.3)
            return m;
        const VpsGame& g = db.games()[bestGame];
        m.gameId = g.id;
        m.score = best;
        m.verdict = best >= 0.5 && best - second >= 0.2 ? VpsVerdict::Sure
            : best - second >= 0.1                      ? VpsVerdict::Likely
                                                        : VpsVerdict::Ambiguous;
        const QSet<QString> authorWords = row + words(e.author);
        for (const VpsTableFile& t : g.tableFiles) {
            if (t.tableFormat != QLatin1String("VPX") || t.authors.isEmpty())
                continue;
            if (m.tableFileId.isEmpty())
                m.tableFileId = t.id;
            if (authorWords.contains(t.authors.first().toLower())) {
                m.tableFileId = t.id;
                break;
            }
        }
        return m;
    }
};

QString percent(int part, int whole)
{
    return whole == 0 ? QStringLiteral("-") : QString::number(100.0 * part / whole, 'f', 1);
}

// The real names are matched against the whole database: the label says
// which games it lacks.
bool evaluateRealNames(QTextStream& out, const VpsDatabase& db, const QString& path, bool verbose)
{
    QString error;
    const QList<RealName> names = readRealNames(path, &error);
    if (names.isEmpty()) {
        out << "\ncannot read the real names " << path << ": " << error << Qt::endl;
        return false;
    }
    const VpsMatcher matcher(db);
    QMap<QString, Tally> byKind;
    Tally all;
    QStringList wrongSure, misses, notices, releaseMisses;
    int badNotices = 0; // offering a MOD or VR release the row's is not, or a version not higher
    for (const RealName& n : names) {
        VpsEvidence e;
        e.fileName = n.fileName;
        e.displayName = vpsFileBaseName(n.fileName);
        const VpsMatch m = matcher.match(e);
        const RealNameOutcome o = judge(n, m);
        Tally t;
        t.rows = 1;
        t.right = o.right ? 1 : 0;
        t.sure = m.verdict == VpsVerdict::Sure ? 1 : 0;
        t.wrongSure = o.wrongSure ? 1 : 0;
        t.wrongLikely = o.wrongLikely ? 1 : 0;
        t.ambiguous = m.verdict == VpsVerdict::Ambiguous ? 1 : 0;
        t.none = m.verdict == VpsVerdict::None ? 1 : 0;
        t.authorRows = o.releaseCounted ? 1 : 0;
        t.rightRelease = o.rightRelease ? 1 : 0;
        byKind[n.kind].add(t);
        all.add(t);
        const VpsGame* got = db.game(m.gameId);
        const QString line = QStringLiteral("  %1 => %2 %3 %4 [%5] want %6 [%7]")
                                 .arg(n.fileName, vpsVerdictText(m.verdict))
                                 .arg(m.score)
                                 .arg(got ? got->title() : QStringLiteral("-"), m.tableFileId,
                                      n.gameIds.isEmpty() ? QStringLiteral("(absent)") : n.gameIds.join(u'|'),
                                      n.releaseLabelled ? n.tableFileId : QStringLiteral("*"));
        if (o.wrongSure)
            wrongSure << line;
        else if (!o.right)
            misses << line;
        else if (o.releaseCounted && !o.rightRelease)
            releaseMisses << line;
        // The notice a row identified this way would get.
        const bool decided = m.verdict == VpsVerdict::Sure || m.verdict == VpsVerdict::Likely;
        if (decided && !m.tableFileId.isEmpty()) {
            if (const auto u = findVpsUpdate(db, m.gameId, m.tableFileId)) {
                const VpsTableFile* own = db.tableFile(m.tableFileId);
                const VpsTableFile* offered = db.tableFile(u->tableFileId);
                const bool otherKind = offered && own
                    && ((offered->hasFeature(QLatin1String("MOD")) && !own->hasFeature(QLatin1String("MOD")))
                        || (offered->hasFeature(QLatin1String("VR")) && !own->hasFeature(QLatin1String("VR"))));
                const auto order = compareVpsVersions(u->version, own ? own->version : QString());
                badNotices += otherKind || !order || *order <= 0 ? 1 : 0;
                notices << QStringLiteral("  %1 (has %2 by %3): %4")
                               .arg(n.fileName, own ? own->version : QString(), own ? own->authorsText() : QString(),
                                    u->message());
            }
        }
    }
    out << "\nReal file names (" << path << "): " << names.size() << " names\n\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(QStringLiteral("kind of name"), -14)
               .arg(QStringLiteral("rows"), 5)
               .arg(QStringLiteral("right %"), 8)
               .arg(QStringLiteral("sure %"), 7)
               .arg(QStringLiteral("wrong sure"), 10)
               .arg(QStringLiteral("wrong likely"), 12)
               .arg(QStringLiteral("ambig.%"), 8)
               .arg(QStringLiteral("release %"), 9);
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it) {
        const Tally& t = it.value();
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                   .arg(it.key(), -14)
                   .arg(t.rows, 5)
                   .arg(percent(t.right, t.rows), 8)
                   .arg(percent(t.sure, t.rows), 7)
                   .arg(t.wrongSure, 10)
                   .arg(t.wrongLikely, 12)
                   .arg(percent(t.ambiguous, t.rows), 8)
                   .arg(percent(t.rightRelease, t.authorRows), 9);
    }
    out << "\nall real names: " << all.rows << " rows, right " << percent(all.right, all.rows) << " %, wrong sure "
        << all.wrongSure << ", right release " << percent(all.rightRelease, all.authorRows) << " % of "
        << all.authorRows << " names with authors\n";
    out << "wrong sure:\n" << (wrongSure.isEmpty() ? QStringLiteral("  none") : wrongSure.join(u'\n')) << '\n';
    out << "update notices on the identified real names: " << notices.size() << ", of which " << badNotices
        << " offer a MOD/VR release or a version not higher\n"
        << notices.join(u'\n') << '\n';
    if (verbose) {
        out << "not right:\n" << misses.join(u'\n') << "\nwrong release:\n" << releaseMisses.join(u'\n') << '\n';
    }
    return true;
}

// Every release of the database as a table's own: no notice may offer a MOD or
// VR release the table's is not, another author list, or a version not higher.
void checkEveryNotice(QTextStream& out, const VpsDatabase& db)
{
    int releases = 0, notices = 0, bad = 0;
    for (const VpsGame& g : db.games()) {
        for (const VpsTableFile& own : g.tableFiles) {
            ++releases;
            const auto u = findVpsUpdate(db, g.id, own.id);
            if (!u)
                continue;
            ++notices;
            const VpsTableFile* offered = db.tableFile(u->tableFileId);
            const auto order = compareVpsVersions(u->version, own.version);
            const bool otherKind = (offered->hasFeature(QLatin1String("MOD")) && !own.hasFeature(QLatin1String("MOD")))
                || (offered->hasFeature(QLatin1String("VR")) && !own.hasFeature(QLatin1String("VR")));
            auto folded = [](const QStringList& l) {
                QSet<QString> f;
                for (const QString& a : l)
                    f.insert(a.trimmed().toCaseFolded());
                return f;
            };
            if (otherKind || !order || *order <= 0 || folded(offered->authors) != folded(own.authors)) {
                ++bad;
                out << "  bad notice: " << g.title() << " " << own.version << " -> " << u->message() << '\n';
            }
        }
    }
    out << "update notices over the whole database: " << releases << " releases, " << notices << " notices, " << bad
        << " offering a MOD/VR release, other authors or a version not higher\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("../shared/vps/vpsdb.json");
    const int perKind = argc > 2 ? std::atoi(argv[2]) : 300;
    const unsigned seed = argc > 3 ? unsigned(std::atoi(argv[3])) : 7;
    const bool verbose = qEnvironmentVariableIsSet("VPS_EVAL_VERBOSE");

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out << "cannot read " << path << Qt::endl;
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const auto full = VpsDatabase::fromJson(bytes);
    if (!full) {
        out << path << " is not a VPS database" << Qt::endl;
        return 1;
    }
    // Hold one game in 25 out of the database: names of tables the database
    // does not know must not come out "sure".
    std::mt19937 rng(seed);
    QSet<QString> heldOutIds;
    QList<VpsGame> heldOut;
    for (const VpsGame& g : full->games())
        if (rng() % 25 == 0) {
            heldOutIds.insert(g.id);
            heldOut.append(g);
        }
    QJsonArray kept;
    for (const QJsonValue& v : QJsonDocument::fromJson(bytes).array())
        if (!heldOutIds.contains(v.toObject().value(QStringLiteral("id")).toString()))
            kept.append(v);
    const auto db = VpsDatabase::fromJson(QJsonDocument(kept).toJson(QJsonDocument::Compact));

    const QList<EvalRow> rows = makeEvalRows(*db, heldOut, perKind, seed);
    const VpsMatcher matcher(*db);

    const PlainMatcher plain(*db);
    Tally plainAll;
    QMap<QString, Tally> byKind[2];
    QMap<QString, int> undecidable[2];
    Tally told; // the rows whose evidence tells their game from every other
    for (const EvalRow& r : rows) {
        const VpsMatch m = matcher.match(r.evidence);
        Tally one;
        Tally& t = one;
        if (!r.resolvable)
            ++undecidable[r.tableInfo ? 1 : 0][r.kind];
        ++t.rows;
        const bool decided = m.verdict == VpsVerdict::Sure || m.verdict == VpsVerdict::Likely;
        const bool rightGame = !r.gameId.isEmpty() && m.gameId == r.gameId;
        bool right = false;
        if (r.gameId.isEmpty()) {
            right = !decided;
        } else if (!r.resolvable) {
            right = (m.verdict == VpsVerdict::Ambiguous
                     && std::any_of(m.candidates.begin(), m.candidates.end(),
                                    [&](const VpsCandidate& c) { return c.gameId == r.gameId; }))
                || (decided && rightGame);
        } else {
            right = decided && rightGame;
        }
        t.right += right ? 1 : 0;
        t.sure += m.verdict == VpsVerdict::Sure ? 1 : 0;
        t.wrongSure += m.verdict == VpsVerdict::Sure && !rightGame ? 1 : 0;
        t.wrongLikely += m.verdict == VpsVerdict::Likely && !rightGame ? 1 : 0;
        t.ambiguous += m.verdict == VpsVerdict::Ambiguous ? 1 : 0;
        t.none += m.verdict == VpsVerdict::None ? 1 : 0;
        if (r.authorsKnown && !r.gameId.isEmpty()) {
            ++t.authorRows;
            t.rightRelease += m.tableFileId == r.tableFileId ? 1 : 0;
        }
        byKind[r.tableInfo ? 1 : 0][r.kind].add(one);
        {
            const VpsMatch p = plain.match(r.evidence);
            const bool pDecided = p.verdict == VpsVerdict::Sure || p.verdict == VpsVerdict::Likely;
            const bool pRightGame = !r.gameId.isEmpty() && p.gameId == r.gameId;
            ++plainAll.rows;
            plainAll.right += (r.gameId.isEmpty() ? !pDecided
                                                  : (r.resolvable ? pDecided && pRightGame
                                                                  : pRightGame || p.verdict == VpsVerdict::Ambiguous))
                ? 1
                : 0;
            plainAll.wrongSure += p.verdict == VpsVerdict::Sure && !pRightGame ? 1 : 0;
            if (r.authorsKnown && !r.gameId.isEmpty()) {
                ++plainAll.authorRows;
                plainAll.rightRelease += p.tableFileId == r.tableFileId ? 1 : 0;
            }
        }
        if (r.resolvable && !r.gameId.isEmpty())
            told.add(one);
        if (verbose && (!right || (r.authorsKnown && !r.gameId.isEmpty() && m.tableFileId != r.tableFileId))) {
            const VpsGame* want = db->game(r.gameId);
            const VpsGame* got = db->game(m.gameId);
            out << r.kind << (r.tableInfo ? " +TI" : "") << " | " << r.evidence.fileName << " | "
                << r.evidence.displayName << " | " << r.evidence.author << " => " << vpsVerdictText(m.verdict) << ' '
                << m.score << ' ' << (got ? got->title() : QStringLiteral("-")) << " [" << m.tableFileId << "] want "
                << (want ? want->title() : QStringLiteral("(absent)")) << " [" << r.tableFileId << "]";
            if (m.candidates.size() > 1)
                out << " 2nd " << m.candidates[1].score;
            out << '\n';
        }
    }

    out << "VPS identification, " << db->games().size() << " games (" << heldOut.size() << " more held out), "
        << rows.size() << " rows, seed " << seed << "\n\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
               .arg(QStringLiteral("kind of name"), -22)
               .arg(QStringLiteral("TableInfo"), -9)
               .arg(QStringLiteral("rows"), 5)
               .arg(QStringLiteral("right %"), 8)
               .arg(QStringLiteral("sure %"), 7)
               .arg(QStringLiteral("wrong sure"), 10)
               .arg(QStringLiteral("wrong likely"), 12)
               .arg(QStringLiteral("ambig.%"), 8)
               .arg(QStringLiteral("release %"), 9)
               .arg(QStringLiteral("undecidable"), 11);
    Tally all;
    for (int info = 0; info < 2; ++info) {
        for (const QString& kind : evalKinds()) {
            if (!byKind[info].contains(kind))
                continue;
            const Tally& t = byKind[info][kind];
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                       .arg(kind, -22)
                       .arg(info ? QStringLiteral("yes") : QStringLiteral("no"), -9)
                       .arg(t.rows, 5)
                       .arg(percent(t.right, t.rows), 8)
                       .arg(percent(t.sure, t.rows), 7)
                       .arg(t.wrongSure, 10)
                       .arg(t.wrongLikely, 12)
                       .arg(percent(t.ambiguous, t.rows), 8)
                       .arg(percent(t.rightRelease, t.authorRows), 9)
                       .arg(undecidable[info].value(kind), 11);
            all.add(t);
        }
    }
    out << "\nall rows:              " << all.rows << " rows, right " << percent(all.right, all.rows)
        << " %, wrong sure " << all.wrongSure << " (1 in "
        << (all.wrongSure ? QString::number(all.rows / all.wrongSure) : QStringLiteral("-")) << "), right release "
        << percent(all.rightRelease, all.authorRows) << " % of " << all.authorRows << " rows with authors\n";
    out << "rows whose evidence tells the game: " << told.rows << ", right game sure or likely "
        << percent(told.right, told.rows) << " %, wrong sure " << told.wrongSure << ", right release "
        << percent(told.rightRelease, told.authorRows) << " % of " << told.authorRows << "\n";
    out << "plain word overlap, same rows: right " << percent(plainAll.right, plainAll.rows) << " %, wrong sure "
        << plainAll.wrongSure << ", right release " << percent(plainAll.rightRelease, plainAll.authorRows) << " %\n";
    out << "goals: wrong sure <= 1 in 400, right game sure or likely >= 98 %, right release >= 90 % with authors\n";

    const QString realPath = argc > 4 ? QString::fromLocal8Bit(argv[4])
                                      : QString::fromUtf8(LUDORA_SOURCE_DIR "/tests/vps/data/realnames.tsv");
    const bool ok = evaluateRealNames(out, *full, realPath, verbose);
    checkEveryNotice(out, *full);
    return ok ? 0 : 1;
}
