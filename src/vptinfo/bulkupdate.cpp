#include "vptinfo/bulkupdate.h"

#include "core/appcontext.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "catalogue/statements.h"
#include "vptinfo/storagetools.h"
#include "vptinfo/tableinforeadahead.h"

#include <optional>

namespace ludora {

namespace {

// The column each of bulkUpdateStreams() is copied into, in that list's order
// (TableName, AuthorName, TableRules, TableVersion, TableBlurb, CompanyName, CompanyYear).
constexpr TableColumn kMapping[] = {
    TableColumn::DisplayName, TableColumn::Author,  TableColumn::RulesText, TableColumn::Version,
    TableColumn::Notes,       TableColumn::Company, TableColumn::Year,
};

void setError(DbError* error, int number, const QString& description)
{
    if (error) {
        error->number = number;
        error->description = description;
    }
}

// The row's texts: read ahead by the scan, or from its file (one open for the
// test and all seven streams).
BulkUpdateTexts textsOf(const TableInfoReadAhead* readAhead, qint64 id, const QString& fileName)
{
    if (readAhead)
        if (const BulkUpdateTexts* known = readAhead->find(id, fileName))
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

    const QList<TableColumn> columns(std::begin(kMapping), std::end(kMapping));
    if (ids && ids->isEmpty())
        return 0;

    // Rows the scan inserted with their texts in place need neither their file
    // nor a write: only the others are read in full.
    int applied = 0;
    int changed = 0;
    QList<qint64> others;
    if (ids && readAhead && readAhead->hasApplied()) {
        others.reserve(ids->size());
        const bool walked = statements::forEachFileOfIds(
            db, *ids,
            [&](const TableRecord& row) {
                const qint64 id = row.id();
                bool changedRow = false;
                if (!row.isNull(TableColumn::FileName)
                    && readAhead->wasApplied(id, row.text(TableColumn::FileName), &changedRow)) {
                    ++applied;
                    changed += changedRow ? 1 : 0;
                } else {
                    others.append(id);
                }
                return true;
            },
            error);
        if (!walked)
            return -1;
        ids = &others;
    }
    std::optional<QList<TableRecord>> rows;
    if (!ids || !ids->isEmpty()) {
        rows = statements::tableInfoRows(db, columns, ids, error);
        if (!rows)
            return -1;
    }
    const int fromFiles = rows ? int(rows->size()) : 0;
    const int total = applied + fromFiles;
    if (total == 0)
        return 0;
    if (progress)
        for (int r = 0; r < applied; ++r)
            progress(r, total);

    // Prepared once for the whole pass.
    CatalogueStatement write;
    if (fromFiles > 0) {
        write = statements::prepareTableInfoUpdate(db, columns, error);
        if (!write.isValid())
            return -1;
    }

    for (int r = 0; r < fromFiles; ++r) {
        if (progress)
            progress(applied + r, total);
        const TableRecord& row = rows->at(r);
        if (row.isNull(TableColumn::FileName))
            continue;
        const BulkUpdateTexts texts = textsOf(readAhead, row.id(), row.text(TableColumn::FileName));
        if (!texts.hasTableInfo)
            continue;
        bool differs = false;
        for (int m = 0; m < int(std::size(kMapping)); ++m) {
            const QString text = bulkUpdateText(texts.texts[size_t(m)]);
            const QVariant& current = row.value(kMapping[m]);
            if (text.isEmpty() || (!current.isNull() && current.toString() == text)) {
                write.bindNull(m);
                continue;
            }
            write.bind(m, text);
            differs = true;
        }
        if (!differs)
            continue;
        write.bind(int(std::size(kMapping)), row.id());
        int affected = 0;
        if (!write.run(error, &affected))
            return -1; // the transaction rolls back
        // A row that went away meanwhile changes nothing.
        if (affected > 0)
            ++changed;
    }
    if (progress)
        progress(total, total);
    if (transaction && !transaction->commit(error))
        return -1;
    return changed;
}

} // namespace

int updateFromTableFiles(AppContext& ctx, const std::function<void(int done, int total)>& progress, DbError* error)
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
