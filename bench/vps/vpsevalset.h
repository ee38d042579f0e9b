#pragma once

// A labelled set of catalogue rows made from a VPS database's own games: file
// names written the ways collectors write them, with and without the TableInfo
// texts, each with the game and release it was made from. Used by the
// evaluation program and by the matcher's test. Header-only so that both can
// take it without a library of their own.

#include "vps/vpsdatabase.h"
#include "vps/vpsmatcher.h"
#include "vps/vpsnames.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <random>

namespace ludora::bench {

struct EvalRow {
    QString kind; // how the file name was written
    bool tableInfo = false; // the TableInfo texts are in the row
    VpsEvidence evidence;
    QString gameId; // the truth; empty for a game the database lacks
    QString tableFileId;
    bool authorsKnown = false; // the name or the TableInfo gives the release's authors
    bool resolvable = true; // false: the evidence cannot tell two machines apart
};

// The name kinds, in report order.
inline const QStringList& evalKinds()
{
    static const QStringList kinds = {
        QStringLiteral("canonical"),     QStringLiteral("underscores"),       QStringLiteral("dots"),
        QStringLiteral("lower case"),    QStringLiteral("upper case"),        QStringLiteral("', The' moved"),
        QStringLiteral("no year"),       QStringLiteral("no manufacturer"),   QStringLiteral("name only"),
        QStringLiteral("name - author"), QStringLiteral("no blanks"),         QStringLiteral("tags"),
        QStringLiteral("shared name"),   QStringLiteral("shared, name only"), QStringLiteral("not in database"),
    };
    return kinds;
}

namespace evaldetail {

inline QString dropBracket(const QString& s)
{
    static const QRegularExpression bracket(QStringLiteral("\\s*\\([^)]*\\)"));
    QString t = s;
    t.remove(bracket);
    return t.trimmed();
}

// How an author signs a file: "VPin Workshop (VPW)" as "VPW" or "VPin Workshop".
inline QString signature(const QString& author, std::mt19937& rng)
{
    static const QRegularExpression inner(QStringLiteral("\\(([^)]*)\\)"));
    const auto m = inner.match(author);
    if (m.hasMatch() && (rng() & 1))
        return m.captured(1).trimmed();
    return dropBracket(author);
}

inline QString noBlanks(const QString& s)
{
    QString out;
    bool upper = true;
    for (const QChar c : s) {
        if (!c.isLetterOrNumber()) {
            upper = true;
            continue;
        }
        out += upper ? c.toUpper() : c;
        upper = false;
    }
    return out;
}

// Names that read the same to anyone: "The X Files" and "The X-Files",
// "Rolling Stones" and "The Rolling Stones", "GoldWing" and "Gold Wings".
inline QString nameKey(const QString& name)
{
    QStringList tokens = vpsWordTokens(name);
    tokens.removeAll(QStringLiteral("the"));
    QString key = tokens.join(QString());
    if (key.endsWith(QLatin1Char('s')))
        key.chop(1);
    return key;
}

inline bool sharedName(const QHash<QString, int>& nameCount, const VpsGame& g)
{
    return nameCount.value(nameKey(g.name)) > 1;
}

inline bool hasVpx(const VpsGame& g)
{
    return std::any_of(g.tableFiles.begin(), g.tableFiles.end(),
                       [](const VpsTableFile& t) { return t.tableFormat == QLatin1String("VPX"); });
}

// Can what the row says tell g from the other games of its name? Another game
// of that name with VPX releases that agrees on everything the row gives
// (year, manufacturer, an author) makes the row undecidable.
inline bool distinguishable(const VpsDatabase& db, const VpsGame& g, bool year, bool maker, const QStringList& authors)
{
    for (const VpsGame& h : db.games()) {
        if (&h == &g || nameKey(h.name) != nameKey(g.name) || !hasVpx(h))
            continue;
        if (year && h.year != g.year)
            continue;
        if (maker && h.manufacturer != g.manufacturer)
            continue;
        if (!authors.isEmpty()) {
            bool shares = false;
            for (const VpsTableFile& t : h.tableFiles)
                for (const QString& a : authors)
                    shares = shares || t.authors.contains(a, Qt::CaseInsensitive);
            if (!shares)
                continue;
        }
        return false;
    }
    return true;
}

} // namespace evaldetail

// The rows of every kind, up to perKind of each with and as many without
// TableInfo. heldOut lists games to write names for although the database the
// matcher uses lacks them ("not in database"); their truth is empty.
inline QList<EvalRow> makeEvalRows(const VpsDatabase& db, const QList<VpsGame>& heldOut, int perKind, unsigned seed)
{
    using namespace evaldetail;
    std::mt19937 rng(seed);
    QHash<QString, int> nameCount;
    for (const VpsGame& g : db.games())
        ++nameCount[nameKey(g.name)];

    // (game, release) pairs of VPX releases: the files a collector has.
    struct Pair {
        const VpsGame* game;
        const VpsTableFile* release;
    };
    QList<Pair> pairs, shared, theNames, absent;
    for (const VpsGame& g : db.games()) {
        for (const VpsTableFile& t : g.tableFiles) {
            if (t.tableFormat != QLatin1String("VPX") || t.authors.isEmpty())
                continue;
            pairs.append({&g, &t});
            if (sharedName(nameCount, g))
                shared.append({&g, &t});
            if (g.name.startsWith(QLatin1String("The "), Qt::CaseInsensitive))
                theNames.append({&g, &t});
        }
    }
    for (const VpsGame& g : heldOut)
        for (const VpsTableFile& t : g.tableFiles)
            if (t.tableFormat == QLatin1String("VPX") && !t.authors.isEmpty())
                absent.append({&g, &t});

    QList<EvalRow> rows;
    qint64 nextId = 1;
    for (const QString& kind : evalKinds()) {
        const QList<Pair>& pool = kind == QLatin1String("', The' moved") ? theNames
            : kind.startsWith(QLatin1String("shared"))                   ? shared
            : kind == QLatin1String("not in database")                   ? absent
                                                                         : pairs;
        if (pool.isEmpty())
            continue;
        for (int info = 0; info < 2; ++info) {
            for (int n = 0; n < perKind; ++n) {
                const Pair p = pool[int(rng() % static_cast<quint64>(pool.size()))];
                const VpsGame& g = *p.game;
                const VpsTableFile& t = *p.release;
                const QString maker = dropBracket(g.manufacturer);
                const QString year = g.year > 0 ? QString::number(g.year) : QString();
                const QString author = signature(t.authors.first(), rng);
                const QString version = t.version;
                const bool withVersion = !version.isEmpty() && (rng() % 3 != 0);
                const QString v = withVersion ? ((rng() & 1) ? QStringLiteral("v") : QString()) + version : QString();
                auto join = [](QStringList parts) {
                    parts.removeAll(QString());
                    return parts.join(QLatin1Char(' '));
                };
                const QString bracket = join({maker, year}).isEmpty()
                    ? QString()
                    : QLatin1Char('(') + join({maker, year}) + QLatin1Char(')');
                QString name;
                bool authorInName = true;
                bool yearGiven = true;
                bool makerGiven = true;
                if (kind == QLatin1String("canonical")) {
                    name = join({g.name, bracket, author, v});
                } else if (kind == QLatin1String("underscores")) {
                    name = join({g.name, bracket, author, v}).replace(QLatin1Char(' '), QLatin1Char('_'));
                } else if (kind == QLatin1String("dots")) {
                    name = join({g.name, maker, year, author, v}).replace(QLatin1Char(' '), QLatin1Char('.'));
                } else if (kind == QLatin1String("lower case")) {
                    name = join({g.name, bracket, author, v}).toLower();
                } else if (kind == QLatin1String("upper case")) {
                    name = join({g.name, bracket, author}).toUpper();
                } else if (kind == QLatin1String("', The' moved")) {
                    name = join({g.name.mid(4) + QStringLiteral(", The"), bracket, author, v});
                } else if (kind == QLatin1String("no year")) {
                    yearGiven = false;
                    name = join(
                        {g.name, maker.isEmpty() ? QString() : QLatin1Char('(') + maker + QLatin1Char(')'), author, v});
                } else if (kind == QLatin1String("no manufacturer")) {
                    makerGiven = false;
                    name = join(
                        {g.name, year.isEmpty() ? QString() : QLatin1Char('(') + year + QLatin1Char(')'), author, v});
                } else if (kind == QLatin1String("name only")) {
                    name = g.name;
                    authorInName = yearGiven = makerGiven = false;
                } else if (kind == QLatin1String("name - author")) {
                    yearGiven = makerGiven = false;
                    name = (rng() & 1)
                        ? g.name + QStringLiteral(" - ") + author
                        : QString(g.name + QLatin1Char('_') + author).replace(QLatin1Char(' '), QLatin1Char('_'));
                } else if (kind == QLatin1String("no blanks")) {
                    yearGiven = makerGiven = false;
                    name = noBlanks(g.name) + QLatin1Char('_') + noBlanks(author);
                } else if (kind == QLatin1String("tags")) {
                    static const QStringList tags = {QStringLiteral("VR"),  QStringLiteral("4K"),
                                                     QStringLiteral("FS"),  QStringLiteral("DT"),
                                                     QStringLiteral("MOD"), QStringLiteral("VPW")};
                    name = join({g.name, bracket, author, v, tags[int(rng() % static_cast<quint64>(tags.size()))]});
                } else if (kind == QLatin1String("shared name")) {
                    // Told apart by the year, the manufacturer or the authors.
                    switch (rng() % 3) {
                    case 0:
                        name = join({g.name, year.isEmpty() ? QString() : QLatin1Char('(') + year + QLatin1Char(')')});
                        authorInName = makerGiven = false;
                        break;
                    case 1:
                        name =
                            join({g.name, maker.isEmpty() ? QString() : QLatin1Char('(') + maker + QLatin1Char(')')});
                        authorInName = yearGiven = false;
                        break;
                    default:
                        name = join({g.name, author, v});
                        yearGiven = makerGiven = false;
                        break;
                    }
                } else if (kind == QLatin1String("shared, name only")) {
                    name = g.name;
                    authorInName = yearGiven = makerGiven = false;
                } else { // not in database
                    name = join({g.name, bracket, author, v});
                }

                EvalRow row;
                row.kind = kind;
                row.tableInfo = info == 1;
                row.evidence.id = nextId++;
                row.evidence.fileName = QStringLiteral("/tables/") + name + QStringLiteral(".vpx");
                row.evidence.displayName = name; // what the scan writes
                if (row.tableInfo) {
                    row.evidence.displayName = g.name;
                    row.evidence.author = (rng() & 1) ? t.authorsText() : t.authors.first();
                    row.evidence.version = version;
                }
                row.authorsKnown = authorInName || row.tableInfo;
                QStringList givenAuthors;
                if (row.tableInfo)
                    givenAuthors = row.evidence.author.split(QStringLiteral(", "));
                else if (authorInName)
                    givenAuthors = QStringList{t.authors.first()};
                row.resolvable =
                    distinguishable(db, g, yearGiven && !year.isEmpty(), makerGiven && !maker.isEmpty(), givenAuthors);
                if (kind != QLatin1String("not in database")) {
                    row.gameId = g.id;
                    row.tableFileId = t.id;
                }
                rows.append(row);
            }
        }
    }
    return rows;
}

} // namespace ludora::bench
