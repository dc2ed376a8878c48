// The whole-number scale at which the sdl backend shows the layer's pixels
// on a screen of many dots per inch. The layer and the program keep
// working in their own pixels; the backend alone multiplies what it
// shows (each layer pixel a scale by scale block, nearest neighbour, so
// glyphs stay crisp) and divides what it is told (mouse positions, the
// desktop's moves and sizes, the screen's size).
#pragma once

namespace display::sdl {

// The scale for the X resource Xft.dpi: 2 from 144 dots per inch, 3 from
// 240, else 1 (also when the resource is not set, dpi <= 0).
int ScaleForDpi(double dpi);

// The scale MOXTII_SCALE asks for: a whole number from 1 to 8; 0 when the
// text is null, empty or anything else, so the desktop's value counts.
int ScaleFromText(const char* text);

// The scale for this process: MOXTII_SCALE when it is usable, else the
// one for dpi.
int ChooseScale(double dpi);

// Division that rounds towards minus infinity, for screen positions left
// of or above the first monitor.
inline int FloorDiv(int value, int scale) { return value >= 0 ? value / scale : -((-value + scale - 1) / scale); }

}  // namespace display::sdl
