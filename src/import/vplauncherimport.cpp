#include "import/vplauncherimport.h"

#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/textfile.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ludora {

namespace {

DbError errorOf(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    DbError error;
    bool ok = false;
    const int native = e.nativeErrorCode().toInt(&ok);
    error.number = ok && native != 0 ? native : -1;
    error.description = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return error;
}

// The four statements of a run, prepared once. The lookups and the updates use
// the indexes on CRC and DisplayName; both columns compare without regard to
// case, as the catalogue's text comparisons always have.
class ImportStatements {
public:
    ImportStatements(CatalogueDatabase& db, bool withDate)
        : m_findByCrc(db.handle()), m_findByName(db.handle()), m_updateByCrc(db.handle()),
          m_updateByName(db.handle())
    {
        // "Added after" a day means added on a later day, whatever the time of day.
        const QString dateClause = withDate ? QStringLiteral(" AND date(DateAdded) > date(?)") : QString();
        const QString set = QStringLiteral(
            "UPDATE Tables SET Version = ?, Author = ?, Year = ?, Company = ?, PinMame = ? WHERE ");
        m_findByCrc.setForwardOnly(true);
        m_findByName.setForwardOnly(true);
        m_ok = m_findByCrc.prepare(QStringLiteral("SELECT 1 FROM Tables WHERE CRC = ?") + dateClause
                                   + QStringLiteral(" LIMIT 1"))
            && m_findByName.prepare(QStringLiteral("SELECT 1 FROM Tables WHERE DisplayName = ?") + dateClause
                                    + QStringLiteral(" LIMIT 1"))
            && m_updateByCrc.prepare(set + QStringLiteral("CRC = ?") + dateClause)
            && m_updateByName.prepare(set + QStringLiteral("DisplayName = ?") + dateClause);
        if (!m_ok) {
            for (const QSqlQuery* q : {&m_findByCrc, &m_findByName, &m_updateByCrc, &m_updateByName})
                if (q->lastError().isValid()) {
                    m_error = errorOf(*q);
                    break;
                }
        }
    }

    bool ok() const { return m_ok; }
    const DbError& error() const { return m_error; }

    // Does any table (added after the day) have this CRC or name?
    std::optional<bool> findByCrc(const QString& crc, const QVariant& day, DbError* error)
    {
        return find(m_findByCrc, crc, day, error);
    }
    std::optional<bool> findByName(const QString& name, const QVariant& day, DbError* error)
    {
        return find(m_findByName, name, day, error);
    }

    bool update(bool byCrc, const DatRecord& r, const QString& matchValue, const QVariant& day,
                int* rowsAffected, DbError* error)
    {
        QSqlQuery& q = byCrc ? m_updateByCrc : m_updateByName;
        q.bindValue(0, r.version);
        q.bindValue(1, r.author);
        q.bindValue(2, r.year);
        q.bindValue(3, r.company);
        q.bindValue(4, r.pinMame ? 1 : 0);
        q.bindValue(5, matchValue);
        if (day.isValid())
            q.bindValue(6, day);
        if (!q.exec()) {
            *error = errorOf(q);
            return false;
        }
        *rowsAffected = q.numRowsAffected();
        return true;
    }

    void finish()
    {
        for (QSqlQuery* q : {&m_findByCrc, &m_findByName, &m_updateByCrc, &m_updateByName})
            q->finish();
    }

private:
    static std::optional<bool> find(QSqlQuery& q, const QString& value, const QVariant& day, DbError* error)
    {
        q.bindValue(0, value);
        if (day.isValid())
            q.bindValue(1, day);
        if (!q.exec()) {
            *error = errorOf(q);
            return std::nullopt;
        }
        const bool any = q.next();
        if (!any && q.lastError().isValid()) {
            *error = errorOf(q);
            q.finish();
            return std::nullopt;
        }
        q.finish();   // only whether a row exists matters
        return any;
    }

    QSqlQuery m_findByCrc;
    QSqlQuery m_findByName;
    QSqlQuery m_updateByCrc;
    QSqlQuery m_updateByName;
    bool m_ok = false;
    DbError m_error;
};

// After a refused statement: is the run's transaction still open? Some failures
// make the engine roll the whole transaction back, and the rest of the run must
// then not go on writing row by row.
bool transactionLost(CatalogueDatabase& db)
{
    // BEGIN succeeds only outside a transaction.
    if (db.execute(QStringLiteral("BEGIN"))) {
        db.execute(QStringLiteral("ROLLBACK"));
        return true;
    }
    return false;
}

} // namespace

DatImportResult importDatLines(CatalogueDatabase& db, const QStringList& lines, const DatImportOptions& options,
                               const DatImportProgress& progress)
{
    DatImportResult result;
    result.lines = int(lines.size());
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

    const QVariant day = options.addedAfter ? QVariant(toCatalogueDate(*options.addedAfter)) : QVariant();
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

        for (const QString& line : lines) {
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
            if (refused && transactionLost(db)) {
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
    QStringList lines;
    DbError error;
    if (!readTextFileLines(path, &lines, &error)) {
        DatImportResult result;
        result.failure = DatImportResult::Failure::File;
        result.error = error;
        return result;
    }
    return importDatLines(db, lines, options, progress);
}

QList<QDate> distinctAddedDays(CatalogueDatabase& db, DbError* error)
{
    QList<QDate> days;
    db.forEachRow(QStringLiteral("SELECT DISTINCT date(DateAdded) AS Day FROM Tables"
                                 " WHERE date(DateAdded) IS NOT NULL ORDER BY Day"),
                  {},
                  [&days](const QSqlQuery& q) {
                      const QDate d = QDate::fromString(q.value(0).toString(), Qt::ISODate);
                      if (d.isValid())
                          days.append(d);
                      return true;
                  },
                  error);
    return days;
}

} // namespace ludora
