#pragma once

namespace ludora {

struct AppContext;
class MainWindowApi;

// The main window's UpdateFromVPT: copies every catalogued table file's
// TableInfo texts into its row, then rebuilds the tree (main->cmdGO_Click).
// showProgress 1 shows the busy window "Updating from VPTs..." with a count of
// the rows; any other value runs without it. The window stays painted, but
// takes no input until the pass ends. A pass the catalogue refuses is rolled
// back whole and reported. Returns the number of rows changed, -1 on failure.
int runBulkUpdate(AppContext& ctx, MainWindowApi* main, int showProgress);

} // namespace ludora
