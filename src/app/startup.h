#pragma once

#include <QString>
#include <functional>

namespace ludora {

struct AppContext;
class CatalogueDatabase;
class SettingsStore;

struct StartupFailure {
    QString message; // shown in one message box, OK only, no icon
};

// Told, again and again while it lasts, that the start waits for another copy of
// the program to finish writing before it can bring the catalogue up to date; a
// window shows the text and keeps its events going. Without one the text goes
// once to standard error.
using StartupWaiting = std::function<void(const QString& message)>;

// The entry sequence up to showing the main window: fixed tables, the simulator
// path, the catalogue (provided on first run in the default data folder), the
// schema upgrade and the date-added back-fill. Returns false with the message
// when the catalogue cannot be opened; nothing is then written.
bool runStartup(AppContext& ctx, CatalogueDatabase& db, SettingsStore& settings, bool isDefaultFolder,
                StartupFailure* failure, const StartupWaiting& waiting = {});

} // namespace ludora
