#pragma once

#include <QString>

namespace ludora {

struct AppContext;
class CatalogueDatabase;
class SettingsStore;

struct StartupFailure {
    QString message;   // shown in one message box, OK only, no icon
};

// The entry sequence up to showing the main window: fixed tables, the simulator
// path, the catalogue (provided on first run in the default data folder), the
// schema upgrade and the date-added back-fill. Returns false with the message
// when the catalogue cannot be opened; nothing is then written.
bool runStartup(AppContext& ctx, CatalogueDatabase& db, SettingsStore& settings, bool isDefaultFolder,
                StartupFailure* failure);

} // namespace ludora
