#pragma once

#include "catalogue/dberror.h"
#include "import/vplauncherdat.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace ludora {

class CatalogueDatabase;

struct DatImportOptions {
    // Only tables added on a later day than this one are matched and updated.
    std::optional<QDate> addedAfter;
};

// What the import tells its caller about each line as it goes.
struct DatImportStep {
    enum class Kind {
        Reading, // a record is about to be looked up
        Written, // the update of every matching table was issued
        NoMatch, // no table has its CRC or its name
        Skipped, // the line is not a record (fewer than seven fields)
        Refused, // the catalogue refused a lookup; the line changed nothing
    };
    Kind kind = Kind::Reading;
    int lineNumber = 0; // from 1
    int lineCount = 0;
    const DatRecord* record = nullptr; // null for a skipped line
    int updated = 0; // counts so far
    int skipped = 0;
};
using DatImportProgress = std::function<void(const DatImportStep&)>;

struct DatImportResult {
    enum class Failure { None, File, Catalogue };
    Failure failure = Failure::None; // anything but None: nothing was written
    DbError error;

    int lines = 0;
    int updated = 0; // records for which matching tables were found and the update issued
    int skipped = 0; // lines with fewer than seven fields
    int unmatched = 0; // records that matched no table
    int rejected = 0; // lines whose lookup or update the catalogue refused (a refused
        // update still counts as issued in updated)
    int rowsChanged = 0; // catalogue rows the updates wrote

    bool ok() const { return failure == Failure::None; }
};

// Merges the records into the catalogue: each record's version, author, year,
// company and VPinMAME flag go to every table with its CRC, or, when none has it,
// to every table with its name. No row is added or deleted. The whole run is one
// transaction: when it cannot be completed, the catalogue stays as it was.
DatImportResult importDatLines(CatalogueDatabase& db, const QStringList& lines, const DatImportOptions& options = {},
                               const DatImportProgress& progress = {});

// The same for lines handed over one at a time by next (false when there are no
// more); lineCount is how many it will hand over, for the progress.
using DatLineSource = std::function<bool(QString* line)>;
DatImportResult importDatLineSource(CatalogueDatabase& db, int lineCount, const DatLineSource& next,
                                    const DatImportOptions& options = {}, const DatImportProgress& progress = {});

// The same for vpLauncher.dat on disk, read as the program reads text files.
DatImportResult importDatFile(CatalogueDatabase& db, const QString& path, const DatImportOptions& options = {},
                              const DatImportProgress& progress = {});

// The distinct days on which tables were added, earliest first.
QList<QDate> distinctAddedDays(CatalogueDatabase& db, DbError* error = nullptr);

} // namespace ludora
