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

// A newer release for a catalogued table: either the table's own release was
// updated after the table file's date, or its game has a later release by the
// same authors (every author of the table's release among them, same format).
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

// The update for one identified table, if any. fileDate is the table file's
// date (FileDate); without one (an invalid date) only a later release counts.
std::optional<VpsUpdate> findVpsUpdate(const VpsDatabase& vps, const QString& gameId, const QString& tableFileId,
                                       const QDateTime& fileDate);

// Every identified catalogue row (VPSGameID set) with an update, in ID order.
// Null with the error when the catalogue cannot be read.
std::optional<QList<VpsUpdate>> findVpsUpdates(CatalogueDatabase& db, const VpsDatabase& vps, DbError* error = nullptr);

} // namespace ludora
