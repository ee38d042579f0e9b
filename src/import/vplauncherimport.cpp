#include "import/vplauncherimport.h"

#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/textfile.h"


namespace ludora {

namespace {

// The four statements of a run. The lookups and the updates use the indexes on
// CRC and DisplayName; both columns compare without regard to case, as the
// catalogue's text comparisons always have. "Added after" a day means added on
// a later day, whatever the time of day.
struct StatementTexts {
    QString findByCrc, findByName, updateByCrc, updateByName;

    explicit StatementTexts(bool withDate)
    {
        const QString dateClause = withDate ? QStringLiteral(" AND date(DateAdded) > date(?)") : QString();
        const QString set = QStringLiteral(
            "UPDATE Tables SET Version = ?, Author = ?, Year = ?, Company = ?, PinMame = ? WHERE ");
        findByCrc = QStringLiteral("SELECT 1 FROM Tables WHERE CRC = ?") + dateClause + QStringLiteral(" LIMIT 1");
        findByName = QStringLiteral("SELECT 1 FROM Tables WHERE DisplayName = ?") + dateClause
                     + QStringLiteral(" LIMIT 1");
        updateByCrc = set + QStringLiteral("CRC = ?") + dateClause;
        updateByName = set + QStringLiteral("DisplayName = ?") + dateClause;
    }
};

// A field of the file is text, empty when the line leaves it out (never NULL).
QString fieldText(const QString& field)
{
    return field.isNull() ? QStringLiteral("") : field;
}

// The four statements, prepared once for the run.
class ImportStatements {
public:
    ImportStatements(CatalogueDatabase& db, bool withDate) : m_db(db)
    {
        const StatementTexts texts(withDate);
        m_findByCrc = db.prepare(texts.findByCrc, &m_error);
        if (m_findByCrc.isValid())
            m_findByName = db.prepare(texts.findByName, &m_error);
        if (m_findByName.isValid())
            m_updateByCrc = db.prepare(texts.updateByCrc, &m_error);
        if (m_updateByCrc.isValid())
            m_updateByName = db.prepare(texts.updateByName, &m_error);
        m_ok = m_updateByName.isValid();
    }

    bool ok() const { return m_ok; }
    const DbError& error() const { return m_error; }

    // Does any table (added after the day) have this CRC or name?
    std::optional<bool> findByCrc(const QString& crc, const QString& day, DbError* error)
    {
        return find(m_findByCrc, crc, day, error);
    }
    std::optional<bool> findByName(const QString& name, const QString& day, DbError* error)
    {
        return find(m_findByName, name, day, error);
    }

    bool update(bool byCrc, const DatRecord& r, const QString& matchValue, const QString& day,
                int* rowsAffected, DbError* error)
    {
        CatalogueStatement& s = byCrc ? m_updateByCrc : m_updateByName;
        s.bind(0, fieldText(r.version));
        s.bind(1, fieldText(r.author));
        s.bind(2, fieldText(r.year));
        s.bind(3, fieldText(r.company));
        s.bind(4, r.pinMame ? 1 : 0);
        s.bind(5, fieldText(matchValue));
        if (!day.isEmpty())
            s.bind(6, day);
        return s.run(error, rowsAffected);
    }

    // After a refused statement: is the run's transaction still open? Some
    // failures make the engine roll the whole transaction back, and the rest of
    // the run must then not go on writing row by row.
    bool transactionLost(CatalogueDatabase&) const { return !m_db.engineInTransaction(); }

    void finish() {}

private:
    static std::optional<bool> find(CatalogueStatement& s, const QString& value, const QString& day, DbError* error)
    {
        s.bind(0, fieldText(value));
        if (!day.isEmpty())
            s.bind(1, day);
        return s.hasRow(error);
    }

    CatalogueDatabase& m_db;
    CatalogueStatement m_findByCrc;
    CatalogueStatement m_findByName;
    CatalogueStatement m_updateByCrc;
    CatalogueStatement m_updateByName;
    bool m_ok = false;
    DbError m_error;
};

} // namespace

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
        ImportStatements statements(db, options.addedAfter.has_value());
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
            std::optional<bool> byCrc = statements.findByCrc(record->crc, day, &error);
            std::optional<bool> byName = false;
            if (byCrc && !*byCrc)
                byName = statements.findByName(record->name, day, &error);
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
                ++result.updated;   // counts the update issued, whatever its fate
                if (statements.update(matchedByCrc, *record, matchedByCrc ? record->crc : record->name, day,
                                      &affected, &error)) {
                    result.rowsChanged += affected;
                } else {
                    refused = true;
                    ++result.rejected;
                }
            }
            // A refused statement costs only its own line, as long as the run's
            // transaction survived it.
            if (refused && statements.transactionLost(db)) {
                statements.finish();
                return fail(error);
            }
            report(issued ? DatImportStep::Kind::Written : DatImportStep::Kind::Refused, &*record);
        }
        statements.finish();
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
    QList<QDate> days;
    db.forEachRow(QStringLiteral("SELECT DISTINCT date(DateAdded) AS Day FROM Tables"
                                 " WHERE date(DateAdded) IS NOT NULL ORDER BY Day"),
                  {},
                  [&days](const CatalogueRow& q) {
                      const QDate d = QDate::fromString(q.value(0).toString(), Qt::ISODate);
                      if (d.isValid())
                          days.append(d);
                      return true;
                  },
                  error);
    return days;
}

} // namespace ludora
