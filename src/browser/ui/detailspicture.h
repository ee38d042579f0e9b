#pragma once

#include <QImage>

namespace ludora {

// DefaultPicture: the product logo a picture box shows when its table has no
// picture of its own. 325 x 295 pixels, 24-bit colour, painted once on first use.
const QImage& DefaultPicture();

// Paints the logo at any size (the picture above is this at 325 x 295).
QImage paintDefaultPicture(const QSize& size);

} // namespace ludora
