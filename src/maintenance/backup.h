#pragma once

#include <QString>

namespace ludora {

class CatalogueDatabase;
struct DbError;

// pinball.BU in the data folder.
QString backupFilePath(const QString& dataFolder);

// Writes a consistent snapshot of the open catalogue to destination, replacing an
// earlier copy. The snapshot goes to a temporary file in the same folder, is flushed
// to disk and only then renamed onto destination, so a failed backup leaves the
// last good one whole. Other connections may go on writing meanwhile: the copy
// holds every transaction committed before it began.
bool backupCatalogue(CatalogueDatabase& db, const QString& destination, DbError* error);

// The texts shown after a backup into dataFolder.
QString backupDoneMessage(const QString& dataFolder);

} // namespace ludora
