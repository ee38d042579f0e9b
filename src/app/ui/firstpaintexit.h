#pragma once

class QWidget;

namespace ludora {

// For timing the window's start as a whole process (bench/run): with
// LUDORA_EXIT_AFTER_FIRST_PAINT set, the program ends once the window has
// painted and the events queued by then are done, without tearing anything
// down (nothing is written at that point). Otherwise nothing.
void exitAfterFirstPaintWhenAsked(QWidget& window);

} // namespace ludora
