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
//   Ambiguous: two or more games are close; the user chooses
//   Likely:    one game is ahead, but not by enough to apply without asking
//   Sure:      one game is clearly ahead; applied without asking
enum class VpsVerdict { None, Ambiguous, Likely, Sure };

QString vpsVerdictText(VpsVerdict verdict); // "none", "ambiguous", "likely", "sure"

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
// with the row. The database must outlive the matcher. Use it from one thread
// at a time (a worker thread off the window's thread is the intended use).
class VpsMatcher {
public:
    explicit VpsMatcher(const VpsDatabase& db);
    ~VpsMatcher();
    VpsMatcher(const VpsMatcher&) = delete;
    VpsMatcher& operator=(const VpsMatcher&) = delete;

    VpsMatch match(const VpsEvidence& evidence) const;
    // Every row, in the given order. progress(done, total) is called now and
    // then; when it returns false the work stops and the rows matched so far
    // are returned (fewer than given: the caller knows it was cancelled).
    QList<VpsMatch> matchAll(const QList<VpsEvidence>& rows,
                             const std::function<bool(int done, int total)>& progress = {}) const;

    static constexpr int maxCandidates = 5;

private:
    const VpsDatabase& m_db;
    std::unique_ptr<VpsMatcherIndex> m_index;
};

} // namespace ludora
