#include "vps/vpsmatcher.h"

#include "vps/vpsdatabase.h"
#include "vps/vpsnames.h"
#include "core/parallelfor.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>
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

// An author as names mention them: "VPin Workshop (VPW)" is "vpinworkshop" or
// "vpw"; "Bigus1" also "bigus", "Dozer316" "dozer" (the number left off);
// "HauntFreaks" also "hf" (the capitals). The community's own shortenings of
// the few groups that sign most tables are written out below.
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
    if (forms.isEmpty())
        return forms;
    const QString whole = forms.first();
    static const QHash<QString, QString> shortenings = {
        {QStringLiteral("vpinworkshop"), QStringLiteral("vpw")}, {QStringLiteral("vpwteam"), QStringLiteral("vpw")},
        {QStringLiteral("idigstuff"), QStringLiteral("idig")},   {QStringLiteral("hauntfreaks"), QStringLiteral("hf")},
        {QStringLiteral("thalamus"), QStringLiteral("thal")},    {QStringLiteral("32assassin"), QStringLiteral("32a")},
    };
    if (const auto it = shortenings.constFind(whole); it != shortenings.constEnd())
        forms << *it;
    // A name with a number at its end: the name alone.
    qsizetype letters = whole.size();
    while (letters > 0 && whole[letters - 1].isDigit())
        --letters;
    if (letters >= 4 && letters < whole.size())
        forms << whole.left(letters);
    // The capitals of a name written in camel case: "HauntFreaks" -> "hf".
    QString capitals;
    for (const QChar c : author.left(open > 0 ? open : author.size()))
        if (c.isUpper())
            capitals += c.toLower();
    if (capitals.size() >= 2 && capitals.size() <= 3 && capitals.size() < whole.size())
        forms << capitals;
    forms.removeDuplicates();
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
    QList<QPair<QStringList, double>> variants; // shorter readings of the name and their factors
    QStringList initials; // the first letters of its words, with and without "of", "the"...: "gotg"
    QStringList makerTokens; // the manufacturer's words
    QString makerCompact;
    QList<QList<QStringList>> releaseAuthors; // per release looked at, per author: the author's forms
    QStringList releaseVersions; // per release looked at: its normal version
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
    QString type; // "EM" or "SS" when a name says so
};

} // namespace

struct VpsMatcherIndex {
    QList<GameInfo> games;
    QHash<QString, QList<int>> byToken; // name word -> games
    QHash<QString, QList<int>> byPrefix; // first letters of the compact name -> games
    QHash<QString, QList<int>> byCompact; // a name run together shorter than a prefix -> games
    QHash<QString, QList<int>> byInitials; // the first letters of a name's words -> games
    QHash<QString, double> weight; // name word -> weight (rare words weigh more)
    QSet<QString> makerWords; // first words of every manufacturer
    QSet<QString> authorForms; // every author form of 3 letters or more, and the known shortenings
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

QStringList boundedTokens(const QString& text, const VpsMatcherWeights& w)
{
    QStringList t = vpsWordTokens(text.left(w.maxNameChars));
    if (t.size() > w.maxNameWords)
        t.resize(w.maxNameWords);
    return t;
}

// The shorter readings collectors use of a game's name.
QList<QPair<QStringList, double>> nameVariants(const QString& name, const QStringList& tokens,
                                               const VpsMatcherWeights& w)
{
    QList<QPair<QStringList, double>> out;
    auto add = [&](const QString& part, double factor) {
        const QStringList t = boundedTokens(part, w);
        if (!t.isEmpty() && t.size() < tokens.size())
            out.append({t, factor});
    };
    const QString bounded = name.left(w.maxNameChars);
    if (const qsizetype comma = bounded.indexOf(QLatin1Char(',')); comma > 0)
        add(bounded.left(comma), w.variantFactor); // "Avatar, James Cameron's"
    if (const qsizetype dash = bounded.indexOf(QLatin1String(" - ")); dash > 0)
        add(bounded.left(dash), w.subtitleFactor); // "A Real American Hero - Operation P.I.N.B.A.L.L."
    if (tokens.size() > 1 && tokens.last() == QLatin1String("pinball")) {
        QStringList t = tokens;
        t.removeLast();
        out.append({t, w.variantFactor}); // "The Big Lebowski Pinball"
    }
    return out;
}

} // namespace

VpsMatcher::VpsMatcher(const VpsDatabase& db, const VpsMatcherWeights& weights)
    : m_db(db), m_weights(weights), m_index(std::make_unique<VpsMatcherIndex>())
{
    VpsMatcherIndex& ix = *m_index;
    const VpsMatcherWeights& w = m_weights;
    const QList<VpsGame>& games = db.games();
    ix.games.reserve(games.size());
    ix.byToken.reserve(games.size()); // about a new word per game: no rehashing as they come
    ix.weight.reserve(games.size());
    for (int g = 0; g < games.size(); ++g) {
        const VpsGame& game = games[g];
        GameInfo info;
        info.tokens = boundedTokens(game.name, w);
        info.compact = withoutThe(info.tokens);
        info.variants = nameVariants(game.name, info.tokens, w);
        if (info.tokens.size() >= 2) {
            QString all, significant;
            for (const QString& t : std::as_const(info.tokens)) {
                all += t.front();
                if (!isStopWord(t))
                    significant += t.front();
            }
            for (const QString& i : {all, significant})
                if (i.size() >= 2 && !info.initials.contains(i)) {
                    info.initials << i;
                    ix.byInitials[i].append(g);
                }
        }
        info.makerTokens = boundedTokens(game.manufacturer, w);
        info.makerCompact = info.makerTokens.join(QString());
        int formBudget = w.maxAuthorFormsPerGame;
        const qsizetype releases = std::min<qsizetype>(game.tableFiles.size(), w.maxReleasesPerGame);
        for (qsizetype r = 0; r < releases; ++r) {
            const VpsTableFile& t = game.tableFiles[r];
            QList<QStringList> authors;
            for (const QString& a : t.authors) {
                if (formBudget <= 0)
                    break;
                QStringList forms = authorForms(a.left(w.maxNameChars));
                formBudget -= int(forms.size());
                for (const QString& f : std::as_const(forms))
                    if (f.size() >= 3 || (f.size() == 2 && f != forms.first()))
                        ix.authorForms.insert(f);
                authors << std::move(forms);
            }
            info.releaseAuthors << authors;
            info.releaseVersions << vpsNormalVersion(t.version.left(w.maxNameChars));
        }
        for (qsizetype i = 0; i < info.tokens.size(); ++i) {
            const QString& t = info.tokens[i];
            if (info.tokens.indexOf(t) < i)
                continue; // a word the name repeats counts once
            ix.weight[t] += 1; // the games that have the word, turned into a weight below
            ix.byToken[t].append(g);
            if (t.size() > 3 && t.endsWith(QLatin1Char('s')))
                ix.byToken[t.chopped(1)].append(g);
        }
        if (info.compact.size() >= w.prefixLength)
            ix.byPrefix[info.compact.left(w.prefixLength)].append(g);
        else if (!info.compact.isEmpty())
            ix.byCompact[info.compact].append(g); // too short for a prefix: "123" for "1-2-3"
        if (!info.makerTokens.isEmpty())
            ix.makerWords.insert(info.makerTokens.first());
        ix.games.append(std::move(info));
    }
    const double n = static_cast<double>(std::max<qsizetype>(1, games.size()));
    for (auto it = ix.weight.begin(); it != ix.weight.end(); ++it)
        *it = std::log(1.0 + n / *it);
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

// The words a row has beside a game's name: where authors and tags are.
struct Leftover {
    QStringList words;
    QString compact;
};

// Does the text of a row mention this author (one of its forms)? Forms of four
// letters or more are looked for anywhere in the words beside the name ("Bigus"
// in "Bigus(MOD)1.1", "vpw" in "VPWmod"), three-letter ones too; two letters
// only as a word of their own ("HF").
bool mentionsAuthor(const QStringList& forms, const RowFacts& row, const Leftover& left, int minLength)
{
    for (const QString& f : forms) {
        if (f.size() < 2)
            continue;
        for (const QString& a : row.authors)
            if (a == f || (f.size() >= minLength && a.size() >= minLength && (a.contains(f) || f.contains(a))))
                return true;
        if (f.size() >= 3 ? left.compact.contains(f) : left.words.contains(f))
            return true;
        // A word that begins a long name: "anti" for Antisect.
        if (f.size() >= 6)
            for (const QString& word : left.words)
                if (word.size() >= minLength && !isTagWord(word) && f.startsWith(word))
                    return true;
    }
    return false;
}

// Is every author the row names among this release's?
bool namesOnly(const QStringList& named, const QList<QStringList>& authors)
{
    for (const QString& n : named) {
        bool found = false;
        for (const QStringList& forms : authors)
            for (const QString& f : forms)
                found = found || f == n || (n.size() >= 3 && f.contains(n));
        if (!found)
            return false;
    }
    return true;
}

class Scorer {
public:
    Scorer(const VpsMatcherIndex& index, const VpsDatabase& db, const VpsMatcherWeights& weights, const RowFacts& row)
        : m_ix(index), m_db(db), m_w(weights), m_row(row)
    {
        // Who the row names that is an author somewhere in the database.
        for (const QString& a : row.authors)
            if (index.authorForms.contains(a) && !m_namedForms.contains(a))
                m_namedForms << a;
        for (const VpsParsedName* n : {&row.file, &row.display})
            for (const QStringList* part : {&n->tail, &n->bracket})
                for (const QString& word : *part)
                    if (!word.front().isDigit() && index.authorForms.contains(word) && !index.makerWords.contains(word)
                        && !m_namedForms.contains(word))
                        m_namedForms << word;
        m_namedAuthors = !m_namedForms.isEmpty();
    }

    double nameOnly(int g) const;
    Scored score(int g, double nameSimilarity) const;

private:
    double similarity(const QStringList& region, const QStringList& tokens) const;
    double similarity(const QStringList& region, const GameInfo& game) const;
    double nameSimilarity(const VpsParsedName& name, const GameInfo& game) const;
    int explainedWords(const QStringList& region, const GameInfo& game) const;
    int chooseRelease(const VpsGame& vg, const GameInfo& game, const Leftover& left, double* authorBonus,
                      bool* formatFits, bool* versionFits) const;

    const VpsMatcherIndex& m_ix;
    const VpsDatabase& m_db;
    const VpsMatcherWeights& m_w;
    const RowFacts& m_row;
    QStringList m_namedForms; // author forms the row names, as words of its own
    bool m_namedAuthors = false;
};

// The word of a name that may be initials ("GOTG", "SMB-TT-NZ"): the first, of
// two to six letters and no common word, the rest at most two letters each.
QString initialsWord(const QStringList& region)
{
    if (region.isEmpty() || region.first().size() < 2 || region.first().size() > 6 || isStopWord(region.first()))
        return {};
    for (const QChar c : region.first())
        if (!c.isLetter())
            return {};
    for (qsizetype i = 1; i < region.size(); ++i)
        if (region[i].size() > 2)
            return {};
    return region.first();
}

// Editions as names shorten them.
QStringList withEditionsWritten(const QStringList& region)
{
    static const QHash<QString, QStringList> editions = {
        {QStringLiteral("le"), {QStringLiteral("limited"), QStringLiteral("edition")}},
        {QStringLiteral("se"), {QStringLiteral("special"), QStringLiteral("edition")}},
        {QStringLiteral("ve"), {QStringLiteral("vault"), QStringLiteral("edition")}},
        {QStringLiteral("ce"), {QStringLiteral("collectors"), QStringLiteral("edition")}},
    };
    QStringList out;
    for (const QString& t : region) {
        const auto it = editions.constFind(t);
        if (it == editions.constEnd())
            out << t;
        else
            out << *it;
    }
    return out;
}

// Weighted overlap of words (a Dice coefficient where rare words weigh more),
// or 1 when the two run together the same.
double Scorer::similarity(const QStringList& region, const QStringList& tokens) const
{
    if (region.isEmpty() || tokens.isEmpty())
        return 0;
    if (withoutThe(region) == withoutThe(tokens))
        return 1.0;
    double regionWeight = 0;
    for (const QString& t : region)
        regionWeight += tokenWeight(m_ix, m_w, t);
    double gameWeight = 0;
    double matched = 0;
    QList<bool> used(region.size(), false);
    for (const QString& t : tokens) {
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

// The name as written and its shorter readings; a name run together that
// begins with the game's ("jurassicparklimitededition", "ABBAv2.0").
double Scorer::similarity(const QStringList& region, const GameInfo& game) const
{
    double best = similarity(region, game.tokens);
    const QStringList written = withEditionsWritten(region);
    if (written != region)
        best = std::max(best, similarity(written, game.tokens));
    for (const auto& [variant, factor] : game.variants)
        best = std::max(best, factor * similarity(region, variant));
    // A name written as its initials: "GOTG", "SMB".
    if (const QString initials = initialsWord(region); !initials.isEmpty() && game.initials.contains(initials))
        best = std::max(best, m_w.initialsFactor);
    if (region.size() <= 2 && game.compact.size() >= 4) {
        const QString joined = withoutThe(region);
        if (joined.size() > game.compact.size() && joined.startsWith(game.compact) && game.compact.size() >= 6)
            best = std::max(best, m_w.gluedFactor);
    }
    return best;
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

double Scorer::nameOnly(int g) const
{
    const GameInfo& game = m_ix.games[g];
    const double fileSim = nameSimilarity(m_row.file, game);
    const double displaySim = m_row.display.isEmpty() ? 0 : nameSimilarity(m_row.display, game);
    return std::max(fileSim, displaySim);
}

int Scorer::chooseRelease(const VpsGame& vg, const GameInfo& game, const Leftover& left, double* authorBonus,
                          bool* formatFits, bool* versionFits) const
{
    *authorBonus = 0;
    *formatFits = true;
    *versionFits = false;
    const int releases = int(game.releaseAuthors.size());
    if (releases == 0)
        return -1;
    const QString wanted = m_row.ext == QLatin1String("vpx") ? QStringLiteral("VPX")
        : m_row.ext == QLatin1String("vpt")                  ? QStringLiteral("VP9")
        : m_row.ext == QLatin1String("fpt")                  ? QStringLiteral("FP")
                                                             : QString();
    QList<double> scores(releases, -1e9);
    QList<double> evidences(releases, 0);
    double bestEvidence = 0;
    int formatMatches = 0;
    int formatIndex = -1;
    bool anyAuthor = false;
    for (int r = 0; r < releases; ++r) {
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
            if (mentionsAuthor(authors[a], m_row, left, m_w.minAuthorLength)) {
                evidence += a == 0 ? m_w.releaseFirstAuthor : m_w.releaseOtherAuthor;
                ++matchedAuthors;
            }
        }
        if (matchedAuthors > 0) {
            anyAuthor = true;
            evidence += m_w.releaseAuthorShare * double(matchedAuthors) / static_cast<double>(authors.size());
            *authorBonus = std::max(*authorBonus,
                                    evidence >= m_w.releaseFirstAuthor ? m_w.authorBonusFirst : m_w.authorBonusOther);
        }
        const QString& version = game.releaseVersions[r];
        if (!version.isEmpty() && m_row.versions.contains(version)) {
            *versionFits = *versionFits || rightFormat;
            // Someone the row names who is none of this release's authors
            // outweighs a version that agrees.
            if (namesOnly(m_namedForms, authors) && (matchedAuthors > 0 || !m_namedAuthors))
                evidence += m_w.releaseVersion;
        }
        evidences[r] = evidence;
        scores[r] = s + evidence;
        bestEvidence = std::max(bestEvidence, evidence);
    }
    *formatFits = wanted.isEmpty() || formatMatches > 0;
    // The row names an author who made none of these releases: no release.
    if (m_namedAuthors && !anyAuthor)
        return -1;
    // Without a word on who made it or which version it is, a release is named
    // only when the game has one in the file's format.
    if (bestEvidence <= 0)
        return formatMatches == 1 ? formatIndex : -1;
    // Two or more releases that fit alike: the names give nothing to choose by.
    const double top = *std::max_element(scores.begin(), scores.end());
    int best = -1;
    for (int r = 0; r < releases; ++r) {
        if (scores[r] < top - m_w.releaseTie)
            continue;
        if (best >= 0)
            return -1;
        best = r;
    }
    return best;
}

Scored Scorer::score(int g, double nameSimilarity) const
{
    const GameInfo& game = m_ix.games[g];
    const VpsGame& vg = m_db.games()[g];
    Scored out;
    out.game = g;
    out.nameSimilarity = nameSimilarity;

    // The words the name leaves over: where authors and the manufacturer are looked for.
    Leftover left;
    for (const QString& w : m_row.looseWords)
        if (!game.tokens.contains(w)) {
            left.words << w;
            left.compact += w;
        }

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

    // Electro-mechanical or solid state, when the name says.
    if (!m_row.type.isEmpty() && (vg.type == QLatin1String("EM") || vg.type == QLatin1String("SS")))
        s += vg.type == m_row.type ? m_w.typeAgrees : m_w.typeDisagrees;

    double authorBonus = 0;
    bool formatFits = true;
    bool versionFits = false;
    out.release = chooseRelease(vg, game, left, &authorBonus, &formatFits, &versionFits);
    s += authorBonus;
    if (versionFits)
        s += m_w.versionBonus;
    // Words after the name that are no tag, maker or number name someone; if
    // neither they nor the Author texts match a release, the game may be a
    // namesake the database lacks.
    QString someone;
    for (const VpsParsedName* n : {&m_row.file, &m_row.display})
        for (const QString& w : n->tail)
            if (!isTagWord(w) && !game.makerTokens.contains(w) && !game.tokens.contains(w) && !w.front().isDigit())
                someone += w;
    out.authorUnconfirmed =
        authorBonus <= 0 && (!m_row.authors.isEmpty() || someone.size() >= m_w.minSomeoneLength || m_namedAuthors);
    // A .vpx file is no table of a game that has only Future Pinball or Zen releases.
    if (!formatFits)
        s += m_w.formatMisfit;
    out.score = std::max(s, 0.0); // above 1 only to order the games; reported at most 1
    return out;
}

RowFacts readRow(const VpsEvidence& e, const VpsMatcherWeights& w)
{
    RowFacts row;
    const QString base = vpsFileBaseName(e.fileName, &row.ext).left(w.maxNameChars);
    row.file = vpsParseName(base);
    // Without the TableInfo pass DisplayName is the file's base name: nothing new.
    const QString display = e.displayName.trimmed().left(w.maxNameChars);
    if (!display.isEmpty() && display.compare(base, Qt::CaseInsensitive) != 0)
        row.display = vpsParseName(display);
    for (const QString* a : {&e.author, &e.tableInfoAuthor})
        for (const QString& c : splitAuthors(a->left(w.maxNameChars)))
            if (!row.authors.contains(c))
                row.authors << c;
    row.companyCompact = vpsCompact(e.company.left(w.maxNameChars));
    static const QRegularExpression yearRe(QStringLiteral("(?<!\\d)(1[89]\\d\\d|20\\d\\d)(?!\\d)"));
    const auto m = yearRe.match(e.year.left(w.maxNameChars));
    if (m.hasMatch())
        row.years << m.captured(1).toInt();
    row.years << row.file.years << row.display.years;
    row.versions << row.file.versions << row.display.versions;
    for (const QString* v : {&e.version, &e.tableInfoVersion})
        if (!v->trimmed().isEmpty())
            row.versions << vpsNormalVersion(v->left(w.maxNameChars));
    for (const VpsParsedName* n : {&row.file, &row.display})
        row.looseWords << n->region << n->tail << n->bracket;
    for (const QString& word : std::as_const(row.looseWords))
        if (word == QLatin1String("em") || word == QLatin1String("ss"))
            row.type = word.toUpper();
    return row;
}

} // namespace

VpsMatch VpsMatcher::match(const VpsEvidence& evidence) const
{
    VpsMatch result;
    result.id = evidence.id;
    const RowFacts row = readRow(evidence, m_weights);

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
        if (c.size() < m_weights.prefixLength)
            return;
        const auto it = m_index->byPrefix.constFind(c.left(m_weights.prefixLength));
        if (it != m_index->byPrefix.constEnd() && it->size() <= m_weights.maxGamesPerWord)
            for (int g : *it)
                candidates.insert(g);
    };
    auto addInitials = [&](const QStringList& region) {
        const QString initials = initialsWord(region);
        if (initials.isEmpty() || m_index->byToken.contains(initials))
            return; // a word some game's name has is no initials
        const auto it = m_index->byInitials.constFind(initials);
        if (it != m_index->byInitials.constEnd() && it->size() <= m_weights.maxGamesPerWord)
            for (int g : *it)
                candidates.insert(g);
    };
    auto addCompact = [&](const QStringList& region) {
        const auto it = m_index->byCompact.constFind(withoutThe(region));
        if (it != m_index->byCompact.constEnd() && it->size() <= m_weights.maxGamesPerWord)
            for (int g : *it)
                candidates.insert(g);
    };
    for (const VpsParsedName* n : {&row.file, &row.display}) {
        for (const QString& w : n->regionYears)
            addWord(w);
        if (n->region.isEmpty())
            for (const QString& w : n->bracket)
                addWord(w);
        addPrefix(n->region);
        addCompact(n->region);
        addInitials(n->region);
    }

    // The names first (cheap), then the games whose names are most alike in full.
    const Scorer scorer(*m_index, m_db, m_weights, row);
    QList<QPair<double, int>> byName;
    byName.reserve(candidates.size());
    for (int g : std::as_const(candidates)) {
        const double sim = scorer.nameOnly(g);
        if (sim >= m_weights.minNameSimilarity)
            byName.append({sim, g});
    }
    if (byName.size() > m_weights.maxGamesScored) {
        std::partial_sort(byName.begin(), byName.begin() + m_weights.maxGamesScored, byName.end(),
                          [](const auto& a, const auto& b) {
                              return a.first > b.first || (a.first == b.first && a.second < b.second);
                          });
        byName.resize(m_weights.maxGamesScored);
    }
    QList<Scored> scored;
    scored.reserve(byName.size());
    for (const auto& [sim, g] : std::as_const(byName))
        scored.append(scorer.score(g, sim));
    std::sort(scored.begin(), scored.end(), [&](const Scored& a, const Scored& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return m_db.games()[a.game].id < m_db.games()[b.game].id; // a stable order for equal scores
    });

    for (int i = 0; i < scored.size() && i < maxCandidates; ++i) {
        const VpsGame& g = m_db.games()[scored[i].game];
        result.candidates.append({g.id, scored[i].release >= 0 ? g.tableFiles[scored[i].release].id : QString(),
                                  std::round(std::min(scored[i].score, 1.0) * 1000.0) / 1000.0});
    }
    if (scored.isEmpty() || scored.first().score < m_weights.noneBelow)
        return result; // none

    const Scored& best = scored.first();
    const double margin = best.score - (scored.size() > 1 ? scored[1].score : 0.0);
    result.gameId = result.candidates.first().gameId;
    result.tableFileId = result.candidates.first().tableFileId;
    result.score = result.candidates.first().score;
    const VpsMatcherWeights& w = m_weights;
    if (margin < w.ambiguousMargin)
        result.verdict = VpsVerdict::Ambiguous;
    else if (best.score >= w.sureScore && margin >= w.sureMargin && best.nameSimilarity >= w.sureNameSimilarity
             && !best.authorUnconfirmed)
        result.verdict = VpsVerdict::Sure;
    else
        result.verdict = VpsVerdict::Likely;
    return result;
}

QList<VpsMatch> VpsMatcher::matchAll(const QList<VpsEvidence>& rows,
                                     const std::function<bool(int, int)>& progress) const
{
    // Rows are matched on every core: each reads only the database and the
    // index, which nothing changes while they run.
    const int total = int(rows.size());
    std::vector<std::optional<VpsMatch>> matched(static_cast<size_t>(total));
    std::atomic<bool> stop{false};
    ParallelForOptions options;
    options.cancel = &stop;
    int heard = 0;
    options.progress = [&](qsizetype done) {
        if (progress && (done - heard >= 50 || done == total) && !stop.load()) {
            heard = int(done);
            if (!progress(int(done), total))
                stop.store(true);
        }
    };
    if (progress && !progress(0, total))
        return {};
    parallelFor(
        total, [&](qsizetype i) { matched[size_t(i)] = match(rows[i]); }, options);
    // After a cancel, the rows matched before the first one left out.
    QList<VpsMatch> out;
    out.reserve(total);
    for (std::optional<VpsMatch>& m : matched) {
        if (!m)
            break;
        out.append(std::move(*m));
    }
    return out;
}

} // namespace ludora
