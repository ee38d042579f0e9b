#pragma once

#include <QDate>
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
//
// offerNewCatalogue: asked, with the catalogue's path, when a folder named with
// --data-dir (or $LUDORA_HOME) holds no catalogue; true creates a new empty one
// there. Without it such a start fails, saying the file is missing.
using NewCatalogueOffer = std::function<bool(const QString& catalogPath)>;
bool runStartup(AppContext& ctx, CatalogueDatabase& db, SettingsStore& settings, bool isDefaultFolder,
                StartupFailure* failure, const StartupWaiting& waiting = {},
                const NewCatalogueOffer& offerNewCatalogue = {});

// Creates a new empty catalogue (pinball.mdb, with every column) in dataFolder,
// making the folder where needed. Refused, saying why, where a catalogue (or
// anything else of that name) already stands. The path created on success.
bool createNewCatalogue(const QString& dataFolder, const QDate& today, QString* path, QString* why);

} // namespace ludora
