#include "vps/vpsmatcher.h"

#include "vps/vpsdatabase.h"
#include "vps/vpsnames.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace ludora {

QString vpsVerdictText(VpsVerdict verdict)
{
    switch (verdict) {
    case VpsVerdict::Sure: return QStringLiteral("sure");
    case VpsVerdict::Likely: return QStringLiteral("likely");
    case VpsVerdict::Ambiguous: return QStringLiteral("ambiguous");
    case VpsVerdict::None: break;
    }
    return QStringLiteral("none");
}

namespace {

// Words that say little about which game a name means.
bool isStopWord(const QString& t)
{
    static const QSet<QString> words = {QStringLiteral("the"), QStringLiteral("a"),   QStringLiteral("an"),
                                        QStringLiteral("of"),  QStringLiteral("and"), QStringLiteral("de"),
                                        QStringLiteral("la"),  QStringLiteral("le"),  QStringLiteral("el"),
                                        QStringLiteral("to"),  QStringLiteral("in")};
    return words.contains(t);
}

// Words that file names add to a table's name without naming it.
bool isTagWord(const QString& t)
{
    static const QSet<QString> words = {
        QStringLiteral("vr"),      QStringLiteral("fs"),       QStringLiteral("fss"),
        QStringLiteral("dt"),      QStringLiteral("desktop"),  QStringLiteral("cab"),
        QStringLiteral("cabinet"), QStringLiteral("mod"),      QStringLiteral("hd"),
        QStringLiteral("k"),       QStringLiteral("uw"),       QStringLiteral("ultrawide"),
        QStringLiteral("b2s"),     QStringLiteral("b"),        QStringLiteral("s"),
        QStringLiteral("pup"),     QStringLiteral("night"),    QStringLiteral("nightmod"),
        QStringLiteral("beta"),    QStringLiteral("alpha"),    QStringLiteral("final"),
        QStringLiteral("fix"),     QStringLiteral("fixed"),    QStringLiteral("update"),
        QStringLiteral("hybrid"),  QStringLiteral("mr"),       QStringLiteral("vpx"),
        QStringLiteral("vpt"),     QStringLiteral("vp"),       QStringLiteral("vpw"),
        QStringLiteral("rc"),      QStringLiteral("test"),     QStringLiteral("rom"),
        QStringLiteral("by"),      QStringLiteral("v"),        QStringLiteral("ver"),
        QStringLiteral("version"), QStringLiteral("table"),    QStringLiteral("x"),
        QStringLiteral("mods"),    QStringLiteral("remaster"), QStringLiteral("remastered"),
        QStringLiteral("rev"),     QStringLiteral("physmod"),  QStringLiteral("nf"),
    };
    return words.contains(t);
}

// Two tokens that mean the same word: equal, a plural, a Roman numeral.
bool sameWord(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    if (a.size() >= 3 && b.size() >= 3) {
        if (a.size() == b.size() + 1 && a.endsWith(QLatin1Char('s')) && a.startsWith(b))
            return true;
        if (b.size() == a.size() + 1 && b.endsWith(QLatin1Char('s')) && b.startsWith(a))
            return true;
    }
    static const QHash<QString, QString> roman = {{QStringLiteral("ii"), QStringLiteral("2")},
                                                  {QStringLiteral("iii"), QStringLiteral("3")},
                                                  {QStringLiteral("iv"), QStringLiteral("4")}};
    return roman.value(a) == b || roman.value(b) == a;
}

QString withoutThe(const QStringList& tokens)
{
    QString s;
    for (const QString& t : tokens)
        if (t != QLatin1String("the"))
            s += t;
    return s;
}

// An author as names mention them: "VPin Workshop (VPW)" is "vpinworkshop" or "vpw".
QStringList authorForms(const QString& author)
{
    QStringList forms;
    const qsizetype open = author.indexOf(QLatin1Char('('));
    if (open > 0) {
        forms << vpsCompact(author.left(open));
        const qsizetype close = author.indexOf(QLatin1Char(')'), open);
        forms << vpsCompact(author.mid(open + 1, close < 0 ? -1 : close - open - 1));
    } else {
        forms << vpsCompact(author);
    }
    forms.removeAll(QString());
    return forms;
}

// The authors a row names in its Author texts.
QStringList splitAuthors(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("\\s*(?:,|;|/|\\+|&|\\band\\b|\\bwith\\b)\\s*"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        const QString c = vpsCompact(part);
        if (!c.isEmpty())
            out << c;
    }
    return out;
}

struct GameInfo {
    QStringList tokens; // the name's words
    QString compact; // the name run together, without "the"
    QStringList makerTokens; // the manufacturer's words
    QString makerCompact;
    QList<QList<QStringList>> releaseAuthors; // per release, per author: the author's forms
};

// What one row offers, read once.
struct RowFacts {
    VpsParsedName file;
    VpsParsedName display;
    QString ext;
    QStringList authors; // compact author names from the Author texts
    QString companyCompact;
    QList<int> years; // from the Year column and the names
    QStringList versions;
    QStringList looseWords; // every word of the file name and DisplayName
};

} // namespace

struct VpsMatcherIndex {
    QList<GameInfo> games;
    QHash<QString, QList<int>> byToken; // name word -> games
    QHash<QString, QList<int>> byPrefix; // first four letters of the compact name -> games
    QHash<QString, double> weight; // name word -> weight (rare words weigh more)
    QSet<QString> makerWords; // first words of every manufacturer
    double unknownWeight = 1.0;
};

namespace {

double tokenWeight(const VpsMatcherIndex& index, const VpsMatcherWeights& w, const QString& t)
{
    if (isStopWord(t))
        return w.stopWordWeight;
    // Numbers tell sequels apart ("Bad Cats 2", "Terminator 3"): never cheap.
    if (!t.isEmpty() && t.front().isDigit() && t.back().isDigit())
        return index.unknownWeight;
    const auto it = index.weight.constFind(t);
    return it == index.weight.constEnd() ? index.unknownWeight : *it;
}

} // namespace

VpsMatcher::VpsMatcher(const VpsDatabase& db, const VpsMatcherWeights& weights)
    : m_db(db), m_weights(weights), m_index(std::make_unique<VpsMatcherIndex>())
{
    VpsMatcherIndex& ix = *m_index;
    const QList<VpsGame>& games = db.games();
    ix.games.reserve(games.size());
    QHash<QString, int> documentFrequency;
    for (int g = 0; g < games.size(); ++g) {
        const VpsGame& game = games[g];
        GameInfo info;
        info.tokens = vpsWordTokens(game.name);
        info.compact = withoutThe(info.tokens);
        info.makerTokens = vpsWordTokens(game.manufacturer);
        info.makerCompact = info.makerTokens.join(QString());
        for (const VpsTableFile& t : game.tableFiles) {
            QList<QStringList> authors;
            for (const QString& a : t.authors)
                authors << authorForms(a);
            info.releaseAuthors << authors;
        }
        QSet<QString> seen;
        for (const QString& t : std::as_const(info.tokens)) {
            if (seen.contains(t))
                continue;
            seen.insert(t);
            ++documentFrequency[t];
            ix.byToken[t].append(g);
            if (t.size() > 3 && t.endsWith(QLatin1Char('s')))
                ix.byToken[t.chopped(1)].append(g);
        }
        if (info.compact.size() >= m_weights.prefixLength)
            ix.byPrefix[info.compact.left(m_weights.prefixLength)].append(g);
        if (!info.makerTokens.isEmpty())
            ix.makerWords.insert(info.makerTokens.first());
        ix.games.append(std::move(info));
    }
    const double n = static_cast<double>(std::max<qsizetype>(1, games.size()));
    for (auto it = documentFrequency.cbegin(); it != documentFrequency.cend(); ++it)
        ix.weight.insert(it.key(), std::log(1.0 + n / it.value()));
    ix.unknownWeight = std::log(1.0 + n);
}

VpsMatcher::~VpsMatcher() = default;

namespace {

// The scored proposal for one game.
struct Scored {
    int game = -1;
    double score = 0;
    double nameSimilarity = 0;
    int release = -1;
    bool authorUnconfirmed = false; // the row names someone who made none of the game's releases
};

// Does the text of a row mention this author (one of its forms)?
bool mentionsAuthor(const QStringList& forms, const RowFacts& row, const QString& leftover, int minLength)
{
    for (const QString& f : forms) {
        if (f.size() < 2)
            continue;
        for (const QString& a : row.authors)
            if (a == f || (f.size() >= minLength && a.size() >= minLength && (a.contains(f) || f.contains(a))))
                return true;
        if (f.size() >= minLength ? leftover.contains(f) : false)
            return true;
    }
    return false;
}

class Scorer {
public:
    Scorer(const VpsMatcherIndex& index, const VpsDatabase& db, const VpsMatcherWeights& weights, const RowFacts& row)
        : m_ix(index), m_db(db), m_w(weights), m_row(row)
    { }

    Scored score(int g) const;

private:
    double similarity(const QStringList& region, const GameInfo& game) const;
    double nameSimilarity(const VpsParsedName& name, const GameInfo& game) const;
    int explainedWords(const QStringList& region, const GameInfo& game) const;
    int chooseRelease(const VpsGame& vg, const GameInfo& game, const QString& leftover, double* authorBonus,
                      bool* formatFits) const;

    const VpsMatcherIndex& m_ix;
    const VpsDatabase& m_db;
    const VpsMatcherWeights& m_w;
    const RowFacts& m_row;
};

// Weighted overlap of words (a Dice coefficient where rare words weigh more),
// or 1 when the two run together the same.
double Scorer::similarity(const QStringList& region, const GameInfo& game) const
{
    if (region.isEmpty() || game.tokens.isEmpty())
        return 0;
    if (!game.compact.isEmpty() && withoutThe(region) == game.compact)
        return 1.0;
    double regionWeight = 0;
    for (const QString& t : region)
        regionWeight += tokenWeight(m_ix, m_w, t);
    double gameWeight = 0;
    double matched = 0;
    QList<bool> used(region.size(), false);
    for (const QString& t : game.tokens) {
        const double w = tokenWeight(m_ix, m_w, t);
        gameWeight += w;
        for (int i = 0; i < region.size(); ++i) {
            if (!used[i] && sameWord(region[i], t)) {
                used[i] = true;
                matched += w;
                break;
            }
        }
    }
    if (regionWeight + gameWeight <= 0)
        return 0;
    return 2.0 * matched / (regionWeight + gameWeight);
}

// How many words at the end of the region this game explains: a tag, its
// manufacturer, or one of its releases' authors written over one to three words
// ("Bigus1" reads as "bigus 1"). 0 when the last word is none of these.
int Scorer::explainedWords(const QStringList& region, const GameInfo& game) const
{
    const QString& last = region.last();
    if (isTagWord(last) || game.makerTokens.contains(last))
        return 1;
    // The longest run of words that spells an author wins: "jp salas" is one author.
    for (int k = static_cast<int>(std::min<qsizetype>(3, region.size() - 1)); k >= 1; --k) {
        QString tail;
        for (qsizetype i = region.size() - k; i < region.size(); ++i)
            tail += region[i];
        if (tail.size() < 3)
            continue;
        for (const QList<QStringList>& release : game.releaseAuthors)
            for (const QStringList& forms : release)
                for (const QString& f : forms)
                    if (f == tail || (f.size() >= m_w.minAuthorLength && f.contains(tail)))
                        return k;
    }
    return 0;
}

// The best of the name's readings: as written, and with the words at its end
// that this game's manufacturer, authors or the usual tags explain left out.
double Scorer::nameSimilarity(const VpsParsedName& name, const GameInfo& game) const
{
    double best = 0;
    for (const QStringList* region : {&name.region, &name.regionYears}) {
        QStringList r = *region;
        best = std::max(best, similarity(r, game));
        while (r.size() > 1) {
            const int k = explainedWords(r, game);
            if (k == 0)
                break;
            r.resize(r.size() - k);
            best = std::max(best, similarity(r, game));
        }
    }
    // Only a bracket: "(Attack from Mars)".
    if (name.region.isEmpty() && !name.bracket.isEmpty())
        best = std::max(best, m_w.bracketOnlyFactor * similarity(name.bracket, game));
    return std::min(best, 1.0);
}

int Scorer::chooseRelease(const VpsGame& vg, const GameInfo& game, const QString& leftover, double* authorBonus,
                          bool* formatFits) const
{
    *authorBonus = 0;
    *formatFits = true;
    if (vg.tableFiles.isEmpty())
        return -1;
    const QString wanted = m_row.ext == QLatin1String("vpx") ? QStringLiteral("VPX")
        : m_row.ext == QLatin1String("vpt")                  ? QStringLiteral("VP9")
        : m_row.ext == QLatin1String("fpt")                  ? QStringLiteral("FP")
                                                             : QString();
    QList<double> scores(vg.tableFiles.size(), -1e9);
    double bestEvidence = 0;
    int formatMatches = 0;
    int formatIndex = -1;
    for (int r = 0; r < vg.tableFiles.size(); ++r) {
        const VpsTableFile& t = vg.tableFiles[r];
        double s = 0;
        bool rightFormat = true;
        if (!wanted.isEmpty()) {
            rightFormat =
                t.tableFormat == wanted || (wanted == QLatin1String("VP9") && t.tableFormat == QLatin1String("VPX"));
            s += t.tableFormat == wanted ? m_w.releaseFormatExact
                : rightFormat            ? m_w.releaseFormatClose
                                         : m_w.releaseFormatWrong;
        }
        if (rightFormat) {
            ++formatMatches;
            formatIndex = r;
        }
        double evidence = 0;
        const QList<QStringList>& authors = game.releaseAuthors[r];
        int matchedAuthors = 0;
        for (int a = 0; a < authors.size(); ++a) {
            if (mentionsAuthor(authors[a], m_row, leftover, m_w.minAuthorLength)) {
                evidence += a == 0 ? m_w.releaseFirstAuthor : m_w.releaseOtherAuthor;
                ++matchedAuthors;
            }
        }
        if (matchedAuthors > 0) {
            evidence += m_w.releaseAuthorShare * double(matchedAuthors) / static_cast<double>(authors.size());
            *authorBonus = std::max(*authorBonus,
                                    evidence >= m_w.releaseFirstAuthor ? m_w.authorBonusFirst : m_w.authorBonusOther);
        }
        const QString version = vpsNormalVersion(t.version);
        if (!version.isEmpty() && m_row.versions.contains(version))
            evidence += m_w.releaseVersion;
        scores[r] = s + evidence;
        bestEvidence = std::max(bestEvidence, evidence);
    }
    *formatFits = wanted.isEmpty() || formatMatches > 0;
    // Without a word on who made it or which version it is, a release is named
    // only when the game has one in the file's format.
    if (bestEvidence <= 0)
        return formatMatches == 1 ? formatIndex : -1;
    // Of the releases that fit best (alike within a little), the newest: the
    // one a collector most likely has when the name says no more.
    const double top = *std::max_element(scores.begin(), scores.end());
    int best = -1;
    for (int r = 0; r < scores.size(); ++r)
        if (scores[r] >= top - m_w.releaseTie
            && (best < 0 || vg.tableFiles[r].createdAt > vg.tableFiles[best].createdAt))
            best = r;
    return best;
}

Scored Scorer::score(int g) const
{
    const GameInfo& game = m_ix.games[g];
    const VpsGame& vg = m_db.games()[g];
    Scored out;
    out.game = g;
    const double fileSim = nameSimilarity(m_row.file, game);
    const double displaySim = m_row.display.isEmpty() ? 0 : nameSimilarity(m_row.display, game);
    out.nameSimilarity = std::max(fileSim, displaySim);

    // The words the name leaves over: where authors and the manufacturer are looked for.
    QString leftover;
    for (const QString& w : m_row.looseWords)
        if (!game.tokens.contains(w))
            leftover += w;

    double s = m_w.nameWeight * out.nameSimilarity;

    // Manufacturer: agreement anywhere; disagreement only where the row names one
    // (the Company column or a bracket) that is some other maker's.
    if (!game.makerCompact.isEmpty()) {
        const QString first = game.makerTokens.first();
        const bool inCompany = !m_row.companyCompact.isEmpty()
            && (m_row.companyCompact == game.makerCompact
                || (m_row.companyCompact.size() >= 4 && game.makerCompact.startsWith(m_row.companyCompact))
                || (game.makerCompact.size() >= 4 && m_row.companyCompact.startsWith(game.makerCompact))
                || (first.size() >= 4 && m_row.companyCompact.startsWith(first)));
        const bool inWords = m_row.file.bracket.contains(first) || m_row.display.bracket.contains(first)
            || (first.size() >= 4 && !game.tokens.contains(first) && m_row.looseWords.contains(first));
        if (inCompany || inWords) {
            s += m_w.makerAgrees;
        } else {
            bool otherMaker = !m_row.companyCompact.isEmpty();
            for (const QString& w : m_row.file.bracket)
                otherMaker = otherMaker || (m_ix.makerWords.contains(w) && !game.tokens.contains(w));
            for (const QString& w : m_row.display.bracket)
                otherMaker = otherMaker || (m_ix.makerWords.contains(w) && !game.tokens.contains(w));
            if (otherMaker)
                s += m_w.makerDisagrees;
        }
    }

    // Year: a year that is part of the game's name is no evidence of its date.
    if (vg.year > 0) {
        bool any = false;
        int nearest = 1000;
        for (int y : m_row.years) {
            if (game.tokens.contains(QString::number(y)))
                continue;
            any = true;
            nearest = std::min(nearest, std::abs(y - vg.year));
        }
        if (any)
            s += nearest == 0 ? m_w.yearExact : nearest == 1 ? m_w.yearOffByOne : m_w.yearWrong;
    }

    double authorBonus = 0;
    bool formatFits = true;
    out.release = chooseRelease(vg, game, leftover, &authorBonus, &formatFits);
    s += authorBonus;
    // Words after the name that are no tag, maker or number name someone; if
    // neither they nor the Author texts match a release, the game may be a
    // namesake the database lacks.
    QString someone;
    for (const VpsParsedName* n : {&m_row.file, &m_row.display})
        for (const QString& w : n->tail)
            if (!isTagWord(w) && !game.makerTokens.contains(w) && !game.tokens.contains(w) && !w.front().isDigit())
                someone += w;
    out.authorUnconfirmed = authorBonus <= 0 && (!m_row.authors.isEmpty() || someone.size() >= m_w.minSomeoneLength);
    // A .vpx file is no table of a game that has only Future Pinball or Zen releases.
    if (!formatFits)
        s += m_w.formatMisfit;
    out.score = std::clamp(s, 0.0, 1.0);
    return out;
}

RowFacts readRow(const VpsEvidence& e)
{
    RowFacts row;
    const QString base = vpsFileBaseName(e.fileName, &row.ext);
    row.file = vpsParseName(base);
    // Without the TableInfo pass DisplayName is the file's base name: nothing new.
    const QString display = e.displayName.trimmed();
    if (!display.isEmpty() && display.compare(base, Qt::CaseInsensitive) != 0)
        row.display = vpsParseName(display);
    for (const QString* a : {&e.author, &e.tableInfoAuthor})
        for (const QString& c : splitAuthors(*a))
            if (!row.authors.contains(c))
                row.authors << c;
    row.companyCompact = vpsCompact(e.company);
    static const QRegularExpression yearRe(QStringLiteral("(?<!\\d)(1[89]\\d\\d|20\\d\\d)(?!\\d)"));
    const auto m = yearRe.match(e.year);
    if (m.hasMatch())
        row.years << m.captured(1).toInt();
    row.years << row.file.years << row.display.years;
    row.versions << row.file.versions << row.display.versions;
    for (const QString* v : {&e.version, &e.tableInfoVersion})
        if (!v->trimmed().isEmpty())
            row.versions << vpsNormalVersion(*v);
    for (const VpsParsedName* n : {&row.file, &row.display})
        row.looseWords << n->region << n->tail << n->bracket;
    return row;
}

} // namespace

VpsMatch VpsMatcher::match(const VpsEvidence& evidence) const
{
    VpsMatch result;
    result.id = evidence.id;
    const RowFacts row = readRow(evidence);

    // The games worth scoring: those that share a word of the name, or begin
    // the same way when the name is written without blanks.
    QSet<int> candidates;
    auto addWord = [&](const QString& w) {
        if (isStopWord(w) || w.size() < 2)
            return;
        const auto it = m_index->byToken.constFind(w);
        if (it != m_index->byToken.constEnd() && it->size() <= m_weights.maxGamesPerWord)
            for (int g : *it)
                candidates.insert(g);
    };
    auto addPrefix = [&](const QStringList& region) {
        const QString c = withoutThe(region);
        if (c.size() >= m_weights.prefixLength)
            for (int g : m_index->byPrefix.value(c.left(m_weights.prefixLength)))
                candidates.insert(g);
    };
    for (const VpsParsedName* n : {&row.file, &row.display}) {
        for (const QString& w : n->regionYears)
            addWord(w);
        if (n->region.isEmpty())
            for (const QString& w : n->bracket)
                addWord(w);
        addPrefix(n->region);
    }

    QList<Scored> scored;
    scored.reserve(candidates.size());
    const Scorer scorer(*m_index, m_db, m_weights, row);
    for (int g : std::as_const(candidates)) {
        const Scored s = scorer.score(g);
        if (s.nameSimilarity >= m_weights.minNameSimilarity)
            scored.append(s);
    }
    std::sort(scored.begin(), scored.end(), [&](const Scored& a, const Scored& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return m_db.games()[a.game].id < m_db.games()[b.game].id; // a stable order for equal scores
    });

    for (int i = 0; i < scored.size() && i < maxCandidates; ++i) {
        const VpsGame& g = m_db.games()[scored[i].game];
        result.candidates.append({g.id, scored[i].release >= 0 ? g.tableFiles[scored[i].release].id : QString(),
                                  std::round(scored[i].score * 1000.0) / 1000.0});
    }
    if (scored.isEmpty() || scored.first().score < m_weights.noneBelow)
        return result; // none

    const Scored& best = scored.first();
    const double margin = best.score - (scored.size() > 1 ? scored[1].score : 0.0);
    result.gameId = result.candidates.first().gameId;
    result.tableFileId = result.candidates.first().tableFileId;
    result.score = result.candidates.first().score;
    const VpsMatcherWeights& w = m_weights;
    if (best.score >= w.sureScore && margin >= w.sureMargin && best.nameSimilarity >= w.sureNameSimilarity
        && !best.authorUnconfirmed)
        result.verdict = VpsVerdict::Sure;
    else if (best.score >= w.likelyScore && margin >= w.likelyMargin)
        result.verdict = VpsVerdict::Likely;
    else
        result.verdict = VpsVerdict::Ambiguous;
    return result;
}

QList<VpsMatch> VpsMatcher::matchAll(const QList<VpsEvidence>& rows,
                                     const std::function<bool(int, int)>& progress) const
{
    QList<VpsMatch> out;
    out.reserve(rows.size());
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        if (progress && i % 50 == 0 && !progress(i, total))
            return out;
        out.append(match(rows[i]));
    }
    if (progress)
        progress(total, total);
    return out;
}

} // namespace ludora
