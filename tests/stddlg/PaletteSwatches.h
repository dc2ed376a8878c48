// The colour palette's swatches as a test reaches them: where one is on
// the screen, which one holds a colour, and a drag of one with the mouse.
#pragma once

#include "api.h"
#include "api/testing.h"
#include "stddlg/ColourPalette.h"

namespace stddlgtest {

// The centre of a swatch, in screen coordinates.
inline POINTL SwatchCentre(int index) {
    RECTL r = stddlg::ColourPalette::SwatchRect(index);
    POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(stddlg::ColourPalette::Client(), HWND_DESKTOP, &p, 1);
    return p;
}

// The swatch of that colour (0xRRGGBB), or -1.
inline int SwatchOf(ULONG rgb) {
    for (int i = 0; i < stddlg::ColourPalette::SwatchCount(); ++i)
        if (stddlg::ColourPalette::SwatchColour(i) == rgb) return i;
    return -1;
}

// Presses button 1 on the swatch and lets it go at a point of the screen
// with the keyboard state kc, waiting for the layer after each.
inline void DragSwatch(int index, POINTL to, ULONG kc = 0) {
    POINTL from = SwatchCentre(index);
    layer_testing::InjectMouseMove(from.x, from.y);
    layer_testing::InjectMouseButton(1, true, from.x, from.y);
    layer_testing::WaitIdle();
    layer_testing::InjectMouseMove(to.x, to.y);
    layer_testing::InjectMouseButton(1, false, to.x, to.y, kc);
    layer_testing::WaitIdle();
}

}  // namespace stddlgtest
