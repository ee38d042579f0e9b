#pragma once

#include <QString>
#include <functional>

namespace ludora {

class PictureBox;

// Puts the screenshot a table file carries into a picture control. When the
// file has none, or it cannot be read as a picture, the control keeps what it
// showed and the answer is false.
bool LoadScreenshot(const QString& fileName, PictureBox* picture);

// The same without waiting for the file: it is read on a worker thread, and
// the screenshot shown when it comes, unless the control has been given
// another picture or another screenshot to load meanwhile (the selection
// moved on). Returns at once; the answer is always false, as no picture has
// been put in yet. A file on a slow share never freezes the window.
bool LoadScreenshotLater(const QString& fileName, PictureBox* picture);

// Runs on the worker thread before a window's table-file read; tests hold a
// read there to show that the window does not wait for it. None by default.
void setTableFileReadHook(std::function<void(const QString& fileName)> hook);
void runTableFileReadHook(const QString& fileName);

} // namespace ludora
