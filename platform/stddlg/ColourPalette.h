// The colour palette: one small top-level window per process with swatches
// of the sixteen colours of the colour table and a few greys. A swatch is
// dragged with mouse button 1 and dropped on any window: the window under
// the pointer at the release (the deepest one) gets the swatch's RGB value
// as its PP_BACKGROUNDCOLOR, or as PP_FOREGROUNDCOLOR with Ctrl held, and
// with it WM_PRESPARAMCHANGED on its own thread.
//
// Threads: the palette lives on the thread that first opened it; a later
// call from any thread brings it forward.
#pragma once

#include "api.h"

namespace stddlg {

class ColourPalette {
public:
    // The one palette, opened or brought forward; its frame.
    static HWND Open(HWND owner);

    // Swatches: their number, colours (0x00RRGGBB) and places in the
    // palette's client window. For tests and the palette itself.
    static int SwatchCount();
    static ULONG SwatchColour(int index);
    static RECTL SwatchRect(int index);
    // The client window of the open palette, or 0.
    static HWND Client();

private:
    static MRESULT ClientProc(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2);
    static int SwatchAt(LONG x, LONG y);
    static SIZEL ClientSize();
    static void Place(HWND frame, HWND owner);
    static void Paint(HWND client);
    static void Drop(HWND client, POINTL at, bool foreground);

    ColourPalette() = delete;
};

}  // namespace stddlg
