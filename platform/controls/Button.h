// Buttons (class WC_BUTTON): push buttons, check boxes and radio buttons.
//
// BS_PUSHBUTTON posts WM_COMMAND(id, (CMDSRC_PUSHBUTTON, from mouse)) to
// its owner when it is clicked, or pressed with Space or Enter while it
// has the focus. BS_DEFAULT draws it with the darker frame of the default
// button (so is the DID_OK button of a dialog that marks no default); a
// focused push button is drawn so too, since Enter presses it.
// BS_AUTOCHECKBOX toggles, BS_AUTORADIOBUTTON checks itself and unchecks
// the other radio buttons of its group (from a WS_GROUP item up to the
// next); BS_CHECKBOX and BS_RADIOBUTTON leave the check to the owner.
// Check boxes and radio buttons send WM_CONTROL(id, BN_CLICKED) to the
// owner on every click. A disabled button is grey and takes no input.
//
// Messages: BM_CLICK (a click, as if by the mouse), BM_SETCHECK (mp1: 0,
// 1 or 2; answers the previous state), BM_QUERYCHECK, BM_QUERYCHECKINDEX
// (the checked radio button's index in its group, or -1), BM_SETHILITE,
// BM_QUERYHILITE, BM_SETDEFAULT (mp1: TRUE sets BS_DEFAULT).
//
// Threads: the procedure runs on the thread of the button's window.
#pragma once

#include "api.h"

namespace controls {

class Button {
public:
    static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    explicit Button(HWND hwnd) : hwnd_(hwnd) {}

private:
    MRESULT Handle(ULONG msg, MPARAM mp1, MPARAM mp2);
    ULONG Kind() const;
    bool IsPush() const;
    bool IsRadio() const;
    bool ShowsAsDefault() const;
    void Click(bool fromMouse);
    void SetCheck(USHORT state);
    void SetHilite(bool on);
    bool Key(MPARAM mp1, MPARAM mp2);
    void Paint();
    void PaintPush(HPS hps, const RECTL& r);
    void PaintIndicator(HPS hps, const RECTL& r);
    void FocusChanged(bool gained);
    bool Inside(MPARAM mp1) const;

    HWND hwnd_;               // the button's window
    USHORT check_ = 0;        // 0 unchecked, 1 checked, 2 indeterminate
    bool hilite_ = false;     // drawn pressed in
    bool tracking_ = false;   // button 1 went down on it and the mouse is captured
    bool spaceDown_ = false;  // Space went down while it had the focus
    bool focused_ = false;    // it has the keyboard focus
};

void RegisterButtonClass();

}  // namespace controls
