// The static control (class WC_STATIC): text, a group box, an icon or a
// plain rectangle. It takes no focus and sends nothing.
//
// SS_TEXT draws its window text with the DT_* flags of its style
// (DT_LEFT, DT_CENTER, DT_RIGHT; DT_TOP, DT_VCENTER, DT_BOTTOM;
// DT_WORDBREAK; DT_MNEMONIC). SS_GROUPBOX draws an etched frame with the
// text at its top left. SS_ICON draws the icon resource its text names
// ("#1" is icon 1 of the program's resources) scaled to fit, centred.
// SS_FGNDRECT, SS_BKGNDRECT and SS_HALFTONERECT fill the control with the
// foreground, background or a grey colour; the *FRAME styles outline it.
// Colours come from PP_FOREGROUNDCOLOR(INDEX) and PP_BACKGROUNDCOLOR(INDEX)
// (inherited), the font from PP_FONTNAMESIZE. The control repaints when
// its text or a presentation parameter changes.
//
// Threads: the procedure runs on the thread of the control's window.
#pragma once

#include "api.h"

namespace controls {

class StaticControl {
public:
    static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    explicit StaticControl(HWND hwnd) : hwnd_(hwnd) {}

private:
    MRESULT Handle(ULONG msg, MPARAM mp1, MPARAM mp2);
    void Paint();
    void PaintGroupBox(HPS hps, const RECTL& r, LONG foreground);
    void PaintIcon(HPS hps, const RECTL& r);

    HWND hwnd_;  // the control's window
};

void RegisterStaticClass();

}  // namespace controls
