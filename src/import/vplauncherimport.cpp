#include "import/vplauncherimport.h"

#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/textfile.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#if defined(LUDORA_SQLITE_API)
#include <sqlite3.h>
#endif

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

#if defined(LUDORA_SQLITE_API)

// The statements run straight on the catalogue connection's SQLite handle, the
// way Qt lets a program reach it: Qt SQL's statement layer would take as long
// again as the engine itself on a large file.
sqlite3* nativeHandle(CatalogueDatabase& db)
{
    const QSqlDatabase h = db.handle();
    if (!h.isValid() || !h.isOpen() || !h.driver())
        return nullptr;
    const QVariant v = h.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

DbError errorOf(sqlite3* db, int code)
{
    DbError error;
    error.number = code != SQLITE_OK ? code : -1;
    error.description = db ? QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(db)))
                           : QStringLiteral("The catalogue is not open.");
    return error;
}

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_stmt); }

    int prepare(sqlite3* db, const QString& sql)
    {
        m_db = db;
        return sqlite3_prepare16_v3(db, sql.utf16(), int(sql.size() * qsizetype(sizeof(char16_t))), SQLITE_PREPARE_PERSISTENT,
                                    &m_stmt, nullptr);
    }
    // The text must outlive the statement's next step.
    void bind(int index, const QString& text)
    {
        sqlite3_bind_text16(m_stmt, index + 1, text.utf16(), int(text.size() * qsizetype(sizeof(char16_t))),
                            SQLITE_STATIC);
    }
    void bind(int index, int value) { sqlite3_bind_int(m_stmt, index + 1, value); }
    // Runs to the first row; SQLITE_ROW, SQLITE_DONE or the failure.
    int step() { return sqlite3_step(m_stmt); }
    void reset() { sqlite3_reset(m_stmt); }
    sqlite3* db() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

class ImportStatements {
public:
    ImportStatements(CatalogueDatabase& db, bool withDate) : m_db(nativeHandle(db))
    {
        if (!m_db) {
            m_error = errorOf(nullptr, SQLITE_MISUSE);
            return;
        }
        const StatementTexts texts(withDate);
        int rc = m_findByCrc.prepare(m_db, texts.findByCrc);
        if (rc == SQLITE_OK)
            rc = m_findByName.prepare(m_db, texts.findByName);
        if (rc == SQLITE_OK)
            rc = m_updateByCrc.prepare(m_db, texts.updateByCrc);
        if (rc == SQLITE_OK)
            rc = m_updateByName.prepare(m_db, texts.updateByName);
        m_ok = rc == SQLITE_OK;
        if (!m_ok)
            m_error = errorOf(m_db, rc);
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
        Statement& s = byCrc ? m_updateByCrc : m_updateByName;
        s.bind(0, r.version);
        s.bind(1, r.author);
        s.bind(2, r.year);
        s.bind(3, r.company);
        s.bind(4, r.pinMame ? 1 : 0);
        s.bind(5, matchValue);
        if (!day.isEmpty())
            s.bind(6, day);
        const int rc = s.step();
        s.reset();
        if (rc != SQLITE_DONE) {
            *error = errorOf(m_db, rc);
            return false;
        }
        *rowsAffected = sqlite3_changes(m_db);
        return true;
    }

    // After a refused statement: is the run's transaction still open? Some
    // failures make the engine roll the whole transaction back, and the rest of
    // the run must then not go on writing row by row.
    bool transactionLost(CatalogueDatabase&) const { return sqlite3_get_autocommit(m_db) != 0; }

    void finish() {}

private:
    static std::optional<bool> find(Statement& s, const QString& value, const QString& day, DbError* error)
    {
        s.bind(0, value);
        if (!day.isEmpty())
            s.bind(1, day);
        const int rc = s.step();
        s.reset();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            *error = errorOf(s.db(), rc);
            return std::nullopt;
        }
        return rc == SQLITE_ROW;
    }

    sqlite3* m_db = nullptr;
    Statement m_findByCrc;
    Statement m_findByName;
    Statement m_updateByCrc;
    Statement m_updateByName;
    bool m_ok = false;
    DbError m_error;
};

#else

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

// The same statements through Qt SQL, prepared once, where SQLite's own
// interface was not at hand when the program was built.
class ImportStatements {
public:
    ImportStatements(CatalogueDatabase& db, bool withDate)
        : m_findByCrc(db.handle()), m_findByName(db.handle()), m_updateByCrc(db.handle()),
          m_updateByName(db.handle())
    {
        const StatementTexts texts(withDate);
        m_findByCrc.setForwardOnly(true);
        m_findByName.setForwardOnly(true);
        m_ok = db.isOpen() && m_findByCrc.prepare(texts.findByCrc) && m_findByName.prepare(texts.findByName)
            && m_updateByCrc.prepare(texts.updateByCrc) && m_updateByName.prepare(texts.updateByName);
        if (!m_ok) {
            m_error.number = -1;
            m_error.description = QStringLiteral("The catalogue is not open.");
            for (const QSqlQuery* q : {&m_findByCrc, &m_findByName, &m_updateByCrc, &m_updateByName})
                if (q->lastError().isValid()) {
                    m_error = errorOf(*q);
                    break;
                }
        }
    }

    bool ok() const { return m_ok; }
    const DbError& error() const { return m_error; }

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
        QSqlQuery& q = byCrc ? m_updateByCrc : m_updateByName;
        q.bindValue(0, r.version);
        q.bindValue(1, r.author);
        q.bindValue(2, r.year);
        q.bindValue(3, r.company);
        q.bindValue(4, r.pinMame ? 1 : 0);
        q.bindValue(5, matchValue);
        if (!day.isEmpty())
            q.bindValue(6, day);
        if (!q.exec()) {
            *error = errorOf(q);
            return false;
        }
        *rowsAffected = q.numRowsAffected();
        return true;
    }

    // BEGIN succeeds only outside a transaction.
    static bool transactionLost(CatalogueDatabase& db)
    {
        if (db.execute(QStringLiteral("BEGIN"))) {
            db.execute(QStringLiteral("ROLLBACK"));
            return true;
        }
        return false;
    }

    void finish()
    {
        for (QSqlQuery* q : {&m_findByCrc, &m_findByName, &m_updateByCrc, &m_updateByName})
            q->finish();
    }

private:
    static std::optional<bool> find(QSqlQuery& q, const QString& value, const QString& day, DbError* error)
    {
        q.bindValue(0, value);
        if (!day.isEmpty())
            q.bindValue(1, day);
        if (!q.exec()) {
            *error = errorOf(q);
            return std::nullopt;
        }
        // Only whether a row exists matters; the next run of the statement resets it.
        const bool any = q.next();
        if (!any && q.lastError().isValid()) {
            *error = errorOf(q);
            return std::nullopt;
        }
        return any;
    }

    QSqlQuery m_findByCrc;
    QSqlQuery m_findByName;
    QSqlQuery m_updateByCrc;
    QSqlQuery m_updateByName;
    bool m_ok = false;
    DbError m_error;
};

#endif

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
