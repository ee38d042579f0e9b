#pragma once

#include <QString>

namespace ludora {

class PictureBox;

// Puts the screenshot a table file carries into a picture control. When the
// file has none, or it cannot be read as a picture, the control keeps what it
// showed and the answer is false.
bool LoadScreenshot(const QString& fileName, PictureBox* picture);

} // namespace ludora
