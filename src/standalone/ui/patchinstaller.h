#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace ludora {

struct AppContext;

// Install Patch for the chosen tables, as the window offers it: the tables
// whose kept check says their script is on the list; the user is asked before
// a sidecar already there is replaced (it is then kept as .orig). Downloads
// run off the UI thread behind a progress dialog with Cancel; done runs on the
// UI thread with a summary once the tables are checked again.
void installPatchesFor(AppContext& ctx, QWidget* parent, const QList<qint64>& ids,
                       const std::function<void(const QString& summary)>& done);

// Update Patch List: the download off the UI thread, then a message.
void updatePatchListInteractively(AppContext& ctx, QWidget* parent);

} // namespace ludora
