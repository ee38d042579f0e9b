#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace ludora {

class VpsDatabase;
struct VpsMatcherIndex; // the matcher's word index (vpsmatcher.cpp)

// What the catalogue knows about one row, as the matcher reads it. Any field may
// be empty. displayName is the row's DisplayName (the TableInfo name after the
// scan's TableInfo pass); tableInfoAuthor and tableInfoVersion come from the
// table file itself when it could be read.
struct VpsEvidence {
    qint64 id = 0; // the row's ID
    QString displayName;
    QString fileName; // the path as stored; only the file's name is used
    QString author;
    QString company;
    QString year;
    QString version;
    QString tableInfoAuthor; // TableInfo AuthorName
    QString tableInfoVersion; // TableInfo TableVersion
};

// How sure the matcher is, best last:
//   None:      no game resembles the row
//   Ambiguous: two or more games are close (within ambiguousMargin); the user chooses
//   Likely:    one game is ahead, but not by enough to apply without asking
//   Sure:      one game is clearly ahead; applied without asking
enum class VpsVerdict { None, Ambiguous, Likely, Sure };

QString vpsVerdictText(VpsVerdict verdict); // "none", "ambiguous", "likely", "sure"

// Every weight and threshold the matcher uses, in one place. Scores run 0..1;
// a game's score is nameWeight x its name's similarity plus the bonuses and
// penalties below. The defaults are what the evaluations (bench/vps) are run with.
struct VpsMatcherWeights {
    // Reading names
    double stopWordWeight = 0.1; // the weight of "the", "of", ... in a name's word overlap
    int maxGamesPerWord = 400; // a word (or prefix) shared by more games than this finds no candidates
    int prefixLength = 4; // the letters of a name run together that find candidates by prefix
    int maxNameChars = 200; // a name is read up to this many characters (bounds hostile data)
    int maxNameWords = 24; // ... and up to this many words
    int maxReleasesPerGame = 200; // releases looked at per game (the shared database has at most 65)
    int maxAuthorFormsPerGame = 1000; // author forms kept per game, over all its releases
    int maxGamesScored = 60; // games scored in full per row: the ones whose names are most alike
    double variantFactor = 0.96; // a shortened reading of a game's name ("Avatar" for "Avatar, James Cameron's")
    double subtitleFactor = 0.85; // the name before " - " ("AC/DC Pro" for "AC/DC Pro - Vault Edition")
    double initialsFactor = 0.8; // a name written as the initials of a game's words: never "sure" on its own
    double gluedFactor = 0.9; // a name written without blanks that begins with a game's name run together
    double minNameSimilarity = 0.3; // a game whose name is less alike is no candidate
    double bracketOnlyFactor = 0.9; // a name that is only a bracket ("(Attack from Mars)") counts for less
    int minAuthorLength = 4; // an author form shorter than this counts only as a whole word
    int minSomeoneLength = 3; // leftover words this long name someone who may have made the table

    // The game's score
    double nameWeight = 0.75; // the share of the score that the name's similarity gives
    double makerAgrees = 0.1; // the row names the game's manufacturer
    double makerDisagrees = -0.12; // the row names another manufacturer
    double yearExact = 0.1; // the row's year is the game's
    double yearOffByOne = 0.04; // one year off (a prototype, a late release)
    double yearWrong = -0.15; // further off
    double authorBonusFirst = 0.12; // a release's first author (or enough of its authors) named
    double authorBonusOther = 0.07; // another of a release's authors named
    double versionBonus = 0.08; // the row's version is one of the game's releases'
    double typeAgrees = 0.04; // the row says EM or SS and so is the game
    double typeDisagrees = -0.1; // the row says EM and the game is SS, or the other way
    double formatMisfit = -0.25; // the game has no release in the file's format

    // The release
    double releaseFormatExact = 0.5; // the release's format is the file's
    double releaseFormatClose = 0.2; // a .vpt file and a VPX release (VPX opens it)
    double releaseFormatWrong = -3.0; // another format
    double releaseFirstAuthor = 1.0; // the release's first author is named
    double releaseOtherAuthor = 0.5; // another of its authors is named
    double releaseAuthorShare = 0.3; // times the share of its authors named
    double releaseVersion = 0.8; // the release's version is the row's
    double releaseTie = 0.05; // releases this close are equally good: none is named (game only)

    // Verdicts
    double noneBelow = 0.5; // a best score under this is no match
    double ambiguousMargin = 0.07; // a second game this close makes it "ambiguous"; else one game is ahead
    double sureScore = 0.8; // "sure" needs this score,
    double sureMargin = 0.15; // this lead over the second game,
    double sureNameSimilarity = 0.85; // and a name this alike; otherwise the game ahead is "likely"
};

// A proposed game and, when one fits, its release. tableFileId is empty when the
// game has no release the evidence points to (or none at all).
struct VpsCandidate {
    QString gameId;
    QString tableFileId;
    double score = 0; // 0..1
};

// The matcher's answer for one row. gameId/tableFileId are the best candidate's
// (empty with verdict None); candidates holds up to five, best first.
struct VpsMatch {
    qint64 id = 0; // the row's ID, copied from the evidence
    VpsVerdict verdict = VpsVerdict::None;
    double score = 0;
    QString gameId;
    QString tableFileId;
    QList<VpsCandidate> candidates;
};

// Identifies catalogue rows in a VPS database. Building it indexes the games'
// name tokens once; match() then looks only at the games that share a token
// with the row. The database must outlive the matcher. match() may be called
// from several threads at once; matchAll() matches on every core.
class VpsMatcher {
public:
    explicit VpsMatcher(const VpsDatabase& db, const VpsMatcherWeights& weights = {});
    ~VpsMatcher();
    VpsMatcher(const VpsMatcher&) = delete;
    VpsMatcher& operator=(const VpsMatcher&) = delete;

    VpsMatch match(const VpsEvidence& evidence) const;
    // Every row, in the given order. progress(done, total) is called now and
    // then on the calling thread; when it returns false the work stops and the
    // rows matched so far are returned (fewer than given: the caller knows it
    // was cancelled).
    QList<VpsMatch> matchAll(const QList<VpsEvidence>& rows,
                             const std::function<bool(int done, int total)>& progress = {}) const;

    static constexpr int maxCandidates = 5;

private:
    const VpsDatabase& m_db;
    const VpsMatcherWeights m_weights;
    std::unique_ptr<VpsMatcherIndex> m_index;
};

} // namespace ludora
