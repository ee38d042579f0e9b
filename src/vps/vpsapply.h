#pragma once

#include <QList>
#include <QString>

namespace ludora {

class CatalogueDatabase;
class VpsDatabase;
struct DbError;

// A match the user (or a "sure" verdict) accepted for one row. tableFileId may
// be empty: the game is known, the release is not.
struct VpsChoice {
    qint64 rowId = 0;
    QString gameId;
    QString tableFileId;
};

// Writes the chosen matches in one transaction: VPSGameID and VPSTableID, and
// Company (the manufacturer), Year, Author (the release's authors joined with
// ", ") and Version from the VPS database, each only where the row's value is
// empty unless overwrite. No other column changes; an unknown game id is
// skipped. Returns the number of rows whose values changed, or -1 with the
// error, in which case nothing was written.
int applyVpsChoices(CatalogueDatabase& db, const VpsDatabase& vps, const QList<VpsChoice>& choices, bool overwrite,
                    DbError* error = nullptr);

} // namespace ludora
