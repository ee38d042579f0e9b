// libFuzzer target: any bytes as vpsdb.json, through the reader and, when they
// read, through the matcher with a few catalogue rows (fixed ones, and rows made
// from the database's own names, so the matcher meets its own games).

#include "fuzz/fuzzsupport.h"
#include "vps/vpsdatabase.h"
#include "vps/vpsmatcher.h"

#include <cmath>
#include <cstdint>

using namespace ludora;
using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

namespace {

bool isWebAddress(const QString& url)
{
    return url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

void checkMatch(const VpsDatabase& db, const VpsEvidence& row, const VpsMatch& m)
{
    check(m.id == row.id, "the match is the row's");
    check(std::isfinite(m.score) && m.score >= 0 && m.score <= 1, "the score is within 0..1");
    check(m.candidates.size() <= VpsMatcher::maxCandidates, "at most five candidates");
    if (m.verdict == VpsVerdict::None)
        check(m.gameId.isEmpty() && m.tableFileId.isEmpty(), "no game for verdict none");
    else
        check(db.game(m.gameId) != nullptr, "the matched game is in the database");
    if (!m.tableFileId.isEmpty()) {
        const VpsGame* owner = nullptr;
        check(db.tableFile(m.tableFileId, &owner) != nullptr, "the matched release is in the database");
    }
    for (const VpsCandidate& c : m.candidates) {
        check(db.game(c.gameId) != nullptr, "every candidate is a game of the database");
        check(std::isfinite(c.score) && c.score >= 0 && c.score <= 1, "a candidate's score is within 0..1");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto db = VpsDatabase::fromJson(bytes, &error);
    check(db.has_value() == VpsDatabase::validate(bytes), "validate says what fromJson does");
    if (!db) {
        check(!error.isEmpty(), "a refusal says why");
        return 0;
    }
    check(!db->isEmpty(), "a database that reads has games");
    for (const VpsGame& g : db->games()) {
        check(!g.id.isEmpty() && !g.name.isEmpty(), "every game has an id and a name");
        check(db->game(g.id) != nullptr, "every game is found by its id");
        check(g.year == 0 || (g.year >= 1850 && g.year <= 2200), "years are plausible or none");
        check(g.players >= 0 && g.players < 100, "players are plausible or none");
        check(g.updatedAt >= 0, "times are not negative");
        check(g.ipdbUrl.isEmpty() || isWebAddress(g.ipdbUrl), "addresses are web addresses");
        for (const VpsTableFile& t : g.tableFiles) {
            check(!t.id.isEmpty(), "every release has an id");
            check(db->tableFile(t.id) != nullptr, "every release is found by its id");
            check(t.createdAt >= 0 && t.updatedAt >= 0, "release times are not negative");
            check(t.imgUrl.isEmpty() || isWebAddress(t.imgUrl), "picture addresses are web addresses");
            for (const VpsUrl& u : t.urls)
                check(isWebAddress(u.url), "download addresses are web addresses");
        }
    }

    const VpsMatcher matcher(*db);
    QList<VpsEvidence> rows = {
        {1,
         QStringLiteral("Attack from Mars"),
         QStringLiteral("/t/Attack from Mars (Bally 1995) VPW 1.2.vpx"),
         QStringLiteral("VPW"),
         QStringLiteral("Bally"),
         QStringLiteral("1995"),
         QStringLiteral("1.2"),
         {},
         {}},
        {2, {}, QStringLiteral("/t/x.vpt"), {}, {}, {}, {}, {}, {}},
        {3, {}, {}, {}, {}, {}, {}, {}, {}},
    };
    // Rows named after the database's first games, as a scan of their tables would be.
    qint64 id = 10;
    for (const VpsGame& g : db->games()) {
        if (id >= 14)
            break;
        const QString author = g.tableFiles.isEmpty() ? QString() : g.tableFiles.first().authorsText();
        rows.append({id++,
                     g.name,
                     QStringLiteral("/t/") + g.title() + QLatin1Char(' ') + author + QStringLiteral(".vpx"),
                     author,
                     g.manufacturer,
                     g.year ? QString::number(g.year) : QString(),
                     {},
                     {},
                     {}});
    }
    const QList<VpsMatch> matches = matcher.matchAll(rows);
    check(matches.size() == rows.size(), "every row is matched");
    for (int i = 0; i < rows.size(); ++i)
        checkMatch(*db, rows.at(i), matches.at(i));
    return 0;
}
