#pragma once

#include <QString>
#include <memory>

namespace ludora {

struct AppContext;
class MainWindowApi;
class frmPicture;

// Does the clipboard hold a picture the capture window can paste?
bool clipboardHoldsPicture();

// The main window's "Load Picture From Clipboard" (mnuClip), for the table
// shown with that display name. The main window offers it only when the tree
// holds a node whose tag is not "X". Without a picture on the clipboard it
// shows "No valid Image in the clipboard" and returns null; otherwise the
// capture window, pasted and ready to be shown.
std::unique_ptr<frmPicture> openPictureFromClipboard(AppContext& ctx, MainWindowApi& main, const QString& tableName);

// The same, then shows the capture window modally, owned by the main window.
void loadPictureFromClipboard(AppContext& ctx, MainWindowApi& main, const QString& tableName);

} // namespace ludora
