#include "vptinfo/bulkupdate.h"

#include "core/appcontext.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "vptinfo/storagetools.h"
#include "vptinfo/tableinforeadahead.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace ludora {

namespace {

struct StreamColumn {
    const char* stream;
    const char* column;
};

// The streams copied into the catalogue, in the order they are read.
constexpr StreamColumn kMapping[] = {
    {"TableName", "DisplayName"}, {"AuthorName", "Author"}, {"TableRules", "RulesText"},
    {"TableVersion", "Version"},  {"TableBlurb", "Notes"},  {"CompanyName", "Company"},
    {"CompanyYear", "Year"},
};

// Blanks only, as the catalogue has always trimmed: line breaks and tabs stay.
QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

void setError(DbError* error, int number, const QString& description)
{
    if (error) {
        error->number = number;
        error->description = description;
    }
}

void setError(DbError* error, const QSqlError& e)
{
    bool ok = false;
    const int native = e.nativeErrorCode().toInt(&ok);
    setError(error, ok && native != 0 ? native : -1, e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

// The row's texts: read ahead by the scan, or from its file (one open for the
// test and all seven streams).
BulkUpdateTexts textsOf(const TableInfoReadAhead* readAhead, const QVariant& id, const QString& fileName)
{
    if (readAhead)
        if (const BulkUpdateTexts* known = readAhead->find(id.toLongLong(), fileName))
            return *known;
    return readBulkUpdateTexts(TableInfoFile(fileName));
}

// The pass over every row (ids null) or over the rows with the given IDs.
int updatePass(AppContext& ctx, const QList<qint64>* ids, const TableInfoReadAhead* readAhead,
               const std::function<void(int done, int total)>& progress, DbError* error)
{
    static_assert(std::size(kMapping) == kBulkUpdateStreamCount);
    if (!ctx.catalogue || !ctx.catalogue->isOpen()) {
        setError(error, 3704, QStringLiteral("The catalogue is not open."));
        return -1;
    }
    CatalogueDatabase& db = *ctx.catalogue;

    // One transaction for the pass: quick, and a pass cut short by a crash or a
    // refused write leaves the catalogue as it was. Rows are read inside it, so
    // no other copy of the program changes them between reading and writing. A
    // caller that already holds a transaction (the folder scan) keeps it.
    std::optional<Transaction> transaction;
    if (!db.inTransaction()) {
        transaction.emplace(db, error);
        if (!transaction->ok())
            return -1;
    }

    QString select = QStringLiteral("SELECT ID, FileName");
    QString update = QStringLiteral("UPDATE Tables SET ");
    for (int m = 0; m < int(std::size(kMapping)); ++m) {
        const QLatin1String column(kMapping[m].column);
        select += QStringLiteral(", ") + column;
        // A null value keeps what the column holds.
        update += (m ? QStringLiteral(", ") : QString()) + column + QStringLiteral(" = coalesce(?, ") + column
                  + QLatin1Char(')');
    }
    select += QStringLiteral(" FROM Tables");
    update += QStringLiteral(" WHERE ID = ?");
    QVariantList selectValues;
    if (ids) {
        if (ids->isEmpty())
            return 0;
        // Any number of IDs in one bound value.
        QStringList list;
        list.reserve(ids->size());
        for (const qint64 id : *ids)
            list << QString::number(id);
        select += QStringLiteral(" WHERE ID IN (SELECT value FROM json_each(?))");
        selectValues << QStringLiteral("[%1]").arg(list.join(QLatin1Char(',')));
    }

    const std::optional<RowSet> rows = db.query(select, selectValues, error);
    if (!rows)
        return -1;
    const int total = rows->rowCount();
    if (total == 0)
        return 0;

    // Prepared once for the whole pass.
    QSqlQuery write(db.handle());
    if (!write.prepare(update)) {
        setError(error, write.lastError());
        return -1;
    }

    int changed = 0;
    for (int r = 0; r < total; ++r) {
        if (progress)
            progress(r, total);
        const QVariant fileName = rows->value(r, 1);
        if (fileName.isNull())
            continue;
        const BulkUpdateTexts texts = textsOf(readAhead, rows->value(r, 0), fileName.toString());
        if (!texts.hasTableInfo)
            continue;
        bool differs = false;
        for (int m = 0; m < int(std::size(kMapping)); ++m) {
            // bulkUpdateStreams() lists kMapping's streams in the same order.
            const QString text = trimSpaces(texts.texts[size_t(m)]);
            const QVariant current = rows->value(r, 2 + m);
            if (text.isEmpty() || (!current.isNull() && current.toString() == text)) {
                write.bindValue(m, QVariant());
                continue;
            }
            write.bindValue(m, text);
            differs = true;
        }
        if (!differs)
            continue;
        write.bindValue(int(std::size(kMapping)), rows->value(r, 0));
        if (!write.exec()) {
            setError(error, write.lastError());
            return -1;   // the transaction rolls back
        }
        // A row that went away meanwhile changes nothing.
        if (write.numRowsAffected() > 0)
            ++changed;
    }
    write.finish();
    if (progress)
        progress(total, total);
    if (transaction && !transaction->commit(error))
        return -1;
    return changed;
}

} // namespace

int updateFromTableFiles(AppContext& ctx, const std::function<void(int done, int total)>& progress,
                         DbError* error)
{
    return updatePass(ctx, nullptr, nullptr, progress, error);
}

int updateFromTableFiles(AppContext& ctx, const QList<qint64>& ids,
                         const std::function<void(int done, int total)>& progress, DbError* error)
{
    return updatePass(ctx, &ids, nullptr, progress, error);
}

int updateFromTableFiles(AppContext& ctx, const QList<qint64>& ids, const TableInfoReadAhead& readAhead,
                         const std::function<void(int done, int total)>& progress, DbError* error)
{
    return updatePass(ctx, &ids, &readAhead, progress, error);
}

} // namespace ludora
