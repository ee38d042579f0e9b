#include "import/vplauncherimport.h"

#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/statements.h"
#include "catalogue/textfile.h"

namespace ludora {

DatImportResult importDatLines(CatalogueDatabase& db, const QStringList& lines, const DatImportOptions& options,
                               const DatImportProgress& progress)
{
    qsizetype at = 0;
    return importDatLineSource(
        db, int(lines.size()),
        [&](QString* line) {
            if (at >= lines.size())
                return false;
            *line = lines[at++];
            return true;
        },
        options, progress);
}

DatImportResult importDatLineSource(CatalogueDatabase& db, int lineCount, const DatLineSource& next,
                                    const DatImportOptions& options, const DatImportProgress& progress)
{
    DatImportResult result;
    result.lines = lineCount;
    auto fail = [&result](const DbError& error) {
        result.failure = DatImportResult::Failure::Catalogue;
        result.error = error;
        result.updated = result.rejected = result.rowsChanged = 0;
        return result;
    };

    DbError error;
    Transaction transaction(db, &error);
    if (!transaction.ok())
        return fail(error);

    const QString day = options.addedAfter ? toCatalogueDate(*options.addedAfter) : QString();
    {
        statements::DatImportStatements statements(db, day);
        if (!statements.ok())
            return fail(statements.error());

        DatImportStep step;
        step.lineCount = result.lines;
        auto report = [&](DatImportStep::Kind kind, const DatRecord* record) {
            if (!progress)
                return;
            step.kind = kind;
            step.record = record;
            step.updated = result.updated;
            step.skipped = result.skipped;
            progress(step);
        };

        QString line;
        while (next(&line)) {
            ++step.lineNumber;
            const std::optional<DatRecord> record = parseDatLine(line);
            if (!record) {
                ++result.skipped;
                report(DatImportStep::Kind::Skipped, nullptr);
                continue;
            }
            report(DatImportStep::Kind::Reading, &*record);

            // By CRC first; by name only when no table has the CRC.
            std::optional<bool> byCrc = statements.findByCrc(record->crc, &error);
            std::optional<bool> byName = false;
            if (byCrc && !*byCrc)
                byName = statements.findByName(record->name, &error);
            bool refused = !byCrc || !byName;
            if (refused)
                ++result.rejected;
            if (!refused && !*byCrc && !*byName) {
                ++result.unmatched;
                report(DatImportStep::Kind::NoMatch, &*record);
                continue;
            }
            bool issued = false;
            if (!refused) {
                int affected = 0;
                const bool matchedByCrc = *byCrc;
                issued = true;
                ++result.updated; // counts the update issued, whatever its fate
                if (statements.update(matchedByCrc, matchedByCrc ? record->crc : record->name, record->version,
                                      record->author, record->year, record->company, record->pinMame, &affected,
                                      &error)) {
                    result.rowsChanged += affected;
                } else {
                    refused = true;
                    ++result.rejected;
                }
            }
            // A refused statement costs only its own line, as long as the run's
            // transaction survived it: some failures make the engine roll the whole
            // transaction back, and the run must then not go on writing row by row.
            if (refused && !db.engineInTransaction())
                return fail(error);
            report(issued ? DatImportStep::Kind::Written : DatImportStep::Kind::Refused, &*record);
        }
    }

    if (!transaction.commit(&error))
        return fail(error);
    return result;
}

DatImportResult importDatFile(CatalogueDatabase& db, const QString& path, const DatImportOptions& options,
                              const DatImportProgress& progress)
{
    // Read as a stream: a file of millions of lines never sits in memory.
    DatFileLines file;
    DbError error;
    if (!file.open(path, &error)) {
        DatImportResult result;
        result.failure = DatImportResult::Failure::File;
        result.error = error;
        return result;
    }
    return importDatLineSource(
        db, file.lineCount(), [&file](QString* line) { return file.next(line); }, options, progress);
}

QList<QDate> distinctAddedDays(CatalogueDatabase& db, DbError* error)
{
    return statements::distinctAddedDays(db, error).value_or(QList<QDate>());
}

} // namespace ludora
