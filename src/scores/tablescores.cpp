#include "scores/tablescores.h"

#include "scores/nvfile.h"
#include "scores/nvmaplibrary.h"
#include "scores/vpreg.h"
#include "standalone/pinmamefolders.h"
#include "standalone/romnames.h"
#include "standalone/tablescript.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace ludora {

namespace {

struct NvCandidate {
    QString rom;
    QString path;
    QDateTime written;
};

// The newest nvram/<rom>.nv of any of the ROMs in any of the PinMAME folders.
std::optional<NvCandidate> newestNvFile(const QStringList& roms, const QStringList& folders)
{
    std::optional<NvCandidate> best;
    for (const QString& folder : folders)
        for (const QString& rom : roms) {
            // A ROM name is a file name: anything with a separator is not one.
            if (rom.isEmpty() || rom.contains(QLatin1Char('/')) || rom.startsWith(QLatin1Char('.')))
                continue;
            const QFileInfo info(folder + QStringLiteral("/nvram/") + rom + QStringLiteral(".nv"));
            if (!info.isFile())
                continue;
            const QDateTime written = info.lastModified();
            if (!best || written > best->written)
                best = NvCandidate{rom, info.filePath(), written};
        }
    return best;
}

// Where the simulator keeps the values scripts save, for this table, in the order
// they are looked at: the table folder's user/VPReg.stg (Visual Pinball 10.8.1's
// FileLayout.md), the table folder's VPReg.ini (the standalone build with
// VPRegPath "./"), and the standalone build's preferences folder (~/.vpinball).
QStringList vpRegStores(const QString& tablePath)
{
    const QString dir = QFileInfo(tablePath).absolutePath();
    return {dir + QStringLiteral("/user/VPReg.stg"), dir + QStringLiteral("/User/VPReg.stg"),
            dir + QStringLiteral("/VPReg.ini"), QDir::homePath() + QStringLiteral("/.vpinball/VPReg.ini")};
}

TableScores fromSavedValues(const QString& tablePath, const QStringList& sets)
{
    TableScores t;
    bool sawSet = false;
    for (const QString& store : vpRegStores(tablePath)) {
        if (!QFileInfo(store).isFile())
            continue;
        for (const QString& set : sets) {
            const SavedValues saved =
                store.endsWith(QLatin1String(".stg")) ? readVpRegStg(store, set) : readVpRegIni(store, set);
            if (!saved.found)
                continue;
            sawSet = true;
            const QList<ScoreLine> lines = scoresFromSavedValues(saved.values);
            if (lines.isEmpty())
                continue;
            t.state = TableScores::State::Scores;
            t.scores.rom = set;
            t.scores.source = store;
            t.scores.highScores = lines;
            return t;
        }
    }
    t.state = TableScores::State::NotPlayed;
    t.reason =
        sawSet ? QStringLiteral("no high scores among the values the table saved") : QStringLiteral("not played yet");
    return t;
}

} // namespace

TableScores scoresOfTable(const QString& tablePath, NvMapLibrary& maps)
{
    TableScores t;
    const TableScript script = readTableScript(tablePath);
    if (script.state == TableScript::State::Unreadable) {
        t.state = TableScores::State::Failed;
        t.reason = QStringLiteral("the table file cannot be read")
            + (script.error.isEmpty() ? QString() : QStringLiteral(": ") + script.error);
        return t;
    }
    if (script.state != TableScript::State::Read) {
        t.reason = QStringLiteral("no ROM");
        return t;
    }
    // One pass over the script finds both the ROM names and whether it starts PinMAME.
    const PinmameUse use = pinmameUseOf(script.bytes);
    const QStringList& names = use.romNames;
    if (names.isEmpty()) {
        t.reason = QStringLiteral("no ROM");
        return t;
    }
    // A .nv file of one of the names is the game's memory, however the script
    // starts PinMAME; without one, a script that does not start it keeps its
    // scores with its saved values.
    const auto nv = newestNvFile(names, pinmameFolders(tablePath));
    if (!nv && !use.loads)
        return fromSavedValues(tablePath, names);
    if (!nv) {
        bool anyMap = false;
        for (const QString& rom : names)
            anyMap = anyMap || maps.mapFor(rom).map;
        t.state = anyMap ? TableScores::State::NotPlayed : TableScores::State::NoMap;
        t.reason = anyMap ? QStringLiteral("not played yet") : QStringLiteral("no map for ") + names.first();
        t.scores.rom = names.first();
        return t;
    }
    t.scores = readNvFile(nv->path, nv->rom, maps);
    if (t.scores.ok()) {
        t.state = TableScores::State::Scores;
    } else {
        t.state = maps.mapFor(nv->rom).noMap ? TableScores::State::NoMap : TableScores::State::Failed;
        t.reason = t.scores.error;
    }
    return t;
}

} // namespace ludora
