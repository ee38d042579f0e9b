#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ludora {

class CatalogueDatabase;
class VpsDatabase;
struct DbError;

// A newer release for a catalogued table: a release of the same game, in the
// same table format, by the same authors (the same set of names), whose version
// is higher than the table's release's. A release marked MOD or VR in the
// database counts only when the table's own release is marked so too: a mod or
// a VR conversion of someone's table is no update of it, even where it credits
// its authors. A version the program cannot order ("1.0-2.6", "Real Final")
// gives no update, and neither does the table's own release changed again with
// the same version.
struct VpsUpdate {
    qint64 rowId = 0;
    QString displayName;
    QString fileName;
    QString gameId;
    QString tableFileId; // the release that is newer (the own one when it was updated)
    QString version;
    QStringList authors;
    QString url; // the release's first address; may be empty

    // "Update available: <version> by <authors>"
    QString message() const;
};

// Versions compared by their numbers, "1.15" after "1.2", "2.0" equal to "2";
// a single letter after the last number orders within it ("1.0a" after "1.0").
// Null when either cannot be ordered that way.
std::optional<int> compareVpsVersions(const QString& a, const QString& b);

// The update for one identified table, if any: the highest such version.
std::optional<VpsUpdate> findVpsUpdate(const VpsDatabase& vps, const QString& gameId, const QString& tableFileId);

// Every identified catalogue row (VPSGameID set) with an update, in ID order.
// Null with the error when the catalogue cannot be read.
std::optional<QList<VpsUpdate>> findVpsUpdates(CatalogueDatabase& db, const VpsDatabase& vps, DbError* error = nullptr);

} // namespace ludora
