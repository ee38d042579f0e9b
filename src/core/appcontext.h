#pragma once

#include "catalogue/clock.h"

#include <QString>
#include <array>

namespace ludora {

class CatalogueDatabase;
class SettingsStore;
class Prompts;

// A colour as red, green and blue components (0 to 255); the windows make a
// QColor of it, the commands never need Qt Gui for it.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The program-wide shared state, filled by the start-up sequence and handed to
// every window: the catalogue connection, the settings, the prompts seam, the
// clock, and the values the windows share.
struct AppContext {
    QString dataFolder;
    CatalogueDatabase* catalogue = nullptr;
    SettingsStore* settings = nullptr;
    Prompts* prompts = nullptr; // null in the headless command line
    const Clock* clock = nullptr;

    QString simulatorPath; // VPEXE
    bool minimizeOnPlay = false; // MIN
    bool soundOn = false; // SOUND
    QString lastPictureFolder; // LASTPICDIR

    // Entries 1 to 3: yellow, red, green (entry 0 unused).
    std::array<Rgb, 4> playColours{};
    // The standard TableInfo stream names, compared exactly.
    std::array<QString, 10> infoStreamNames{};

    QDateTime now() const { return clock ? clock->now() : QDateTime::currentDateTime(); }
    QString dataFile(const QString& name) const; // a file in the data folder
    QString resource(const QString& name) const; // data folder, then the installed share folder
};

// Fills PlayColours and InfoStreamNames.
void fillFixedTables(AppContext& ctx);

// The window title and the program's version.
QString applicationTitle(); // "Ludora"
QString mainWindowTitle(); // "Ludora -    v. 1.6 - RC 1"

} // namespace ludora
