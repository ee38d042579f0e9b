#pragma once

#include <QString>

namespace ludora {

class SettingsStore;

// The settings the main window restores at load and writes back at unload, with
// their first-run defaults. A stored value that does not convert falls back to
// its default.
struct UserSettings {
    int windowState = 0; // WINDOWSTATE: 0 normal, 1 minimized, 2 maximized
    double width = 9570; // WIDTH, twips
    double height = 6885; // HEIGHT, twips
    double scaleHeight = 0; // SCALEHEIGHT, written only
    QString direction = QStringLiteral("Asc"); // DIRECTION
    QString orderBy = QStringLiteral("Table Name"); // ORDERBY
    int lastPlay = 0; // LASTPLAY: LastNodeIndex
    QString filter = QStringLiteral("All"); // FILTER
    bool filterSelected = true; // false: no kind selected, FILTER is not written
    QString sub; // SUB
    QString op = QStringLiteral("="); // OPERATOR
    bool sound = false; // SOUND
    bool minimizeOnPlay = false; // MIN
    int lastTab = 0; // LASTTAB, 0..4
    QString lastPicDir; // LASTPICDIR
};

UserSettings loadUserSettings(const SettingsStore& store);
// In the unload order; each write on its own. LASTPICDIR only when not empty.
void saveUserSettings(SettingsStore& store, const UserSettings& s);

// Keys beyond the window's: written by their own windows.
namespace SettingKeys {
inline const QString VpExe = QStringLiteral("VPEXE");
inline const QString VpArgs = QStringLiteral("VPARGS"); // simulator argument template
inline const QString Extensions = QStringLiteral("EXTENSIONS"); // table file endings the scan accepts
inline const QString SysInfo = QStringLiteral("SYSINFO"); // system information program
inline const QString VpsDb = QStringLiteral("VPSDB"); // the VPS database file (vpsdb.json)
} // namespace SettingKeys

// The VPS database file: the VPSDB setting, else vpsdb.json in the data folder.
QString vpsDatabasePath(const SettingsStore& store, const QString& dataFolder);

} // namespace ludora
