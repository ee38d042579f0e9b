#pragma once

#include <QColor>
#include <QPalette>

namespace ludora {

// Colours picked against the palette in use, so that a light or a dark scheme
// (qt6ct, Fusion with a dark palette) keeps every text readable.

// Whether the palette's base (the background of lists and boxes) is dark.
bool isDarkPalette(const QPalette& palette = QPalette());
// base moved part of the way (0..1) towards tint.
QColor tinted(const QColor& base, const QColor& tint, qreal amount);
// The warning red that reads on the palette's window colour.
QColor warningText(const QPalette& palette = QPalette());
// The colour that marks the tree's root: the palette's link colour.
QColor rootText(const QPalette& palette = QPalette());

} // namespace ludora
