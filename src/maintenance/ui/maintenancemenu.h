#pragma once

#include <Qt>

class QWidget;

namespace ludora {

struct AppContext;
class MainWindowApi;

// The Utilities menu's maintenance entries. Each asks where the menu asks, works on
// the shared catalogue and, where rows changed, has the main window apply its
// selection again.
void purgeMissingTablesCommand(AppContext& ctx, MainWindowApi& main); // mnuPurge
void resetFileDatesCommand(AppContext& ctx, MainWindowApi& main); // mnuDates
void resetTimesPlayedCommand(AppContext& ctx, MainWindowApi& main); // mnuResetTimes
void resetPathsCommand(AppContext& ctx, MainWindowApi& main); // mnuRest: frmUtility, modal
void backupDataCommand(AppContext& ctx, MainWindowApi& main); // mnuBackup
void setSimulatorLocationCommand(AppContext& ctx, MainWindowApi& main); // mnuExe: frmSettings, modal

// The settings window shown without waiting (the launcher, when no simulator is
// set). One window at a time: a second call brings the open one forward.
void showSimulatorSettingsModeless(AppContext& ctx, QWidget* owner);

// Which Utilities entries are available as the menu opens: Reset Paths and Reset
// File Dates not while the "Details" page (page 3) is showing, Restore Default Size
// only while the window is neither minimized nor maximized.
struct UtilitiesMenuAvailability {
    bool resetPaths = true;
    bool resetFileDates = true;
    bool restoreDefaultSize = true;
};
UtilitiesMenuAvailability utilitiesMenuAvailability(int currentDetailsPage, Qt::WindowStates windowState);

} // namespace ludora
