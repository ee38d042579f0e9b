#pragma once

// The labelled set of real table file names (tests/vps/data/realnames.tsv):
// names collectors gave their files, each with the VPS game (and, where the
// name gives its authors, the release) a person found for it by hand.

#include "vps/vpsmatcher.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace ludora::bench {

struct RealName {
    QString fileName;
    QString kind; // "maker/year", "authors", "bare", "glued", "underscores"
    QStringList gameIds; // empty: the database lacks the game; two or more: the name cannot tell them apart
    QString tableFileId; // "" none of the releases
    bool releaseLabelled = false; // false: "*" in the file
    QString source;
};

inline QList<RealName> readRealNames(const QString& path, QString* error = nullptr)
{
    QList<RealName> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = f.errorString();
        return out;
    }
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).chopped(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() < 5)
            continue;
        RealName n;
        n.fileName = cols[0];
        n.kind = cols[1];
        if (cols[2] != QLatin1String("-"))
            n.gameIds = cols[2].split(QLatin1Char('|'));
        n.releaseLabelled = cols[3] != QLatin1String("*");
        n.tableFileId = n.releaseLabelled ? cols[3] : QString();
        n.source = cols[4];
        out.append(n);
    }
    return out;
}

// How one match fares against its label.
struct RealNameOutcome {
    bool right = false; // the right game sure or likely (absent: not sure; undecidable: ambiguous among them too)
    bool wrongSure = false;
    bool wrongLikely = false;
    bool releaseCounted = false; // the name gives authors and its release is labelled
    bool rightRelease = false;
};

inline RealNameOutcome judge(const RealName& n, const VpsMatch& m)
{
    RealNameOutcome o;
    const bool decided = m.verdict == VpsVerdict::Sure || m.verdict == VpsVerdict::Likely;
    const bool rightGame = n.gameIds.contains(m.gameId) && !m.gameId.isEmpty();
    if (n.gameIds.isEmpty()) {
        o.right = m.verdict != VpsVerdict::Sure;
        o.wrongSure = m.verdict == VpsVerdict::Sure;
    } else if (n.gameIds.size() > 1) {
        bool among = m.verdict == VpsVerdict::Ambiguous;
        for (const QString& id : n.gameIds)
            among = among && std::any_of(m.candidates.begin(), m.candidates.end(), [&](const VpsCandidate& c) {
                        return c.gameId == id;
                    });
        o.right = among || (decided && rightGame);
        o.wrongSure = m.verdict == VpsVerdict::Sure && !rightGame;
    } else {
        o.right = decided && rightGame;
        o.wrongSure = m.verdict == VpsVerdict::Sure && !rightGame;
        o.wrongLikely = m.verdict == VpsVerdict::Likely && !rightGame;
    }
    if (n.kind == QLatin1String("authors") && n.releaseLabelled && n.gameIds.size() == 1) {
        o.releaseCounted = true;
        o.rightRelease = rightGame && m.tableFileId == n.tableFileId;
    }
    return o;
}

} // namespace ludora::bench
