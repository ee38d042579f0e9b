#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace ludora {

struct AppContext;

// Work other areas do on the rows a scan has just added (the standalone check),
// set by name so that setting it again replaces it. The scan command and the
// search window call every hook when a scan ends, with the rows it committed.
using AddedTablesHook = std::function<void(AppContext& app, const QList<qint64>& ids)>;
void setAddedTablesHook(const QString& name, AddedTablesHook hook);
void runAddedTablesHooks(AppContext& app, const QList<qint64>& ids);

} // namespace ludora
