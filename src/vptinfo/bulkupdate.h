#pragma once

#include <QList>
#include <functional>

namespace ludora {

struct AppContext;
struct DbError;
class TableInfoReadAhead;

// The bulk update from table files: copies each catalogued table file's TableInfo
// texts into its row, in one transaction. progress(done, total) is called per row.
// Returns the number of rows changed, or -1 with the error when the pass failed.
int updateFromTableFiles(AppContext& ctx, const std::function<void(int done, int total)>& progress, DbError* error);

// The same pass over the rows with these IDs only: a folder scan reads the
// tables it has just added and leaves every older row as the user made it.
// IDs no longer in the catalogue are passed over.
int updateFromTableFiles(AppContext& ctx, const QList<qint64>& ids,
                         const std::function<void(int done, int total)>& progress, DbError* error);
// The same, taking the texts the scan read ahead for its rows from readAhead
// instead of opening those files again. Rows the scan inserted with their texts
// already in place are only counted (in the progress, and as changed when their
// texts changed them) while they still name the same file.
int updateFromTableFiles(AppContext& ctx, const QList<qint64>& ids, const TableInfoReadAhead& readAhead,
                         const std::function<void(int done, int total)>& progress, DbError* error);

} // namespace ludora
