#pragma once

#include <QSize>

class QWidget;

namespace ludora {

// Sizes a window that is about to open to wanted, but never larger than the
// free area of the screen it opens on (its parent's, else the primary screen),
// less room for the window manager's frame. At 2x scaling a size that suits a
// normal screen would push the buttons off it.
void resizeWithinScreen(QWidget* window, QSize wanted);

// The largest outer size a window may take on the screen it opens on.
QSize roomOnScreen(const QWidget* window);

} // namespace ludora
