#pragma once

class QMenu;
class QWidget;

namespace ludora {

struct AppContext;

// Adds the standalone check's items to the Utilities menu: "Check Tables..."
// (the review window) and "Update Patch List". Also makes a scan in the window
// check the tables it adds.
void addStandaloneActions(AppContext& ctx, QMenu* utilities, QWidget* window);

} // namespace ludora
