#pragma once

#include <functional>

namespace ludora {

struct AppContext;
struct DbError;

// The bulk update from table files: copies each catalogued table file's TableInfo
// texts into its row, in one transaction. progress(done, total) is called per row.
// Returns the number of rows changed, or -1 with the error when the pass failed.
int updateFromTableFiles(AppContext& ctx, const std::function<void(int done, int total)>& progress,
                         DbError* error);

} // namespace ludora
