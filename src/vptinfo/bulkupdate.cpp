#include "vptinfo/bulkupdate.h"

#include "app/appcontext.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "vptinfo/storagetools.h"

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

} // namespace

int updateFromTableFiles(AppContext& ctx, const std::function<void(int done, int total)>& progress,
                         DbError* error)
{
    if (!ctx.catalogue || !ctx.catalogue->isOpen()) {
        setError(error, 3704, QStringLiteral("The catalogue is not open."));
        return -1;
    }
    CatalogueDatabase& db = *ctx.catalogue;

    QString sql = QStringLiteral("SELECT ID, FileName");
    for (const StreamColumn& m : kMapping)
        sql += QStringLiteral(", ") + QLatin1String(m.column);
    sql += QStringLiteral(" FROM Tables");
    const std::optional<RowSet> rows = db.query(sql, {}, error);
    if (!rows)
        return -1;
    const int total = rows->rowCount();
    if (total == 0)
        return 0;

    // One transaction for the pass: quick, and a pass cut short by a crash or a
    // refused write leaves the catalogue as it was. A caller that already holds
    // a transaction (the folder scan) keeps it.
    std::optional<Transaction> transaction;
    if (!db.inTransaction()) {
        transaction.emplace(db, error);
        if (!transaction->ok())
            return -1;
    }

    int changed = 0;
    for (int r = 0; r < total; ++r) {
        if (progress)
            progress(r, total);
        const QVariant fileName = rows->value(r, 1);
        if (fileName.isNull())
            continue;
        // One open of the file per row, for the test and all seven streams.
        const TableInfoFile file(fileName.toString());
        if (!file.hasTableInfo())
            continue;
        QList<QPair<QString, QVariant>> columns;
        for (int m = 0; m < int(std::size(kMapping)); ++m) {
            const QString text = trimSpaces(file.readText(QLatin1String(kMapping[m].stream)));
            if (text.isEmpty())
                continue;
            const QVariant current = rows->value(r, 2 + m);
            if (!current.isNull() && current.toString() == text)
                continue;
            columns.append({QLatin1String(kMapping[m].column), text});
        }
        if (columns.isEmpty())
            continue;
        DbError rowError;
        if (!db.updateRow(rows->value(r, 0).toLongLong(), columns, &rowError)) {
            if (rowError.number == 3021)
                continue;   // the row went away meanwhile (another copy of the program)
            if (error)
                *error = rowError;
            return -1;   // the transaction rolls back
        }
        ++changed;
    }
    if (progress)
        progress(total, total);
    if (transaction && !transaction->commit(error))
        return -1;
    return changed;
}

} // namespace ludora
