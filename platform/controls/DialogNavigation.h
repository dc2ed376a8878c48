// The dialog's keyboard, as the default dialog procedure handles it:
//   Tab, Shift+Tab     the next / previous WS_TABSTOP item, in template
//                      order, wrapping
//   arrows             the next / previous item of the focused item's
//                      group, wrapping; an auto radio button reached so is
//                      checked (and its owner hears BN_CLICKED)
//   Enter              presses the focused push button, else the default
//                      one (BS_DEFAULT, else DID_OK; see DefaultButton)
//   Esc                WM_COMMAND(DID_CANCEL, CMDSRC_OTHER) to the dialog
//   Alt+F4             WM_CLOSE to the dialog (which the default procedure
//                      turns into DID_CANCEL)
//   Alt+letter         the item whose text marks the letter with "~" (the
//                      letter alone while the focus is on a button): a
//                      button is pressed, a static gives the focus to the
//                      next item after it
// Items that are hidden, disabled or statics never get the focus.
//
// Threads: used on the thread of the dialog's windows.
#pragma once

#include "api.h"

namespace controls {

class DialogNavigator {
public:
    explicit DialogNavigator(HWND dialog) : dialog_(dialog) {}

    // Handles a WM_CHAR that reached the dialog; false when it is not a
    // dialog key.
    bool Key(MPARAM mp1, MPARAM mp2);

    // The item that gets the focus first: the first WS_TABSTOP item that
    // takes it, else the first item that takes it, else 0.
    HWND FirstFocus() const;
    // The next (or previous) WS_TABSTOP item after from that takes the
    // focus, wrapping; 0 when there is none other.
    HWND NextTabStop(HWND from, bool forward) const;
    // The dialog itself has the focus: give it to the item that had it
    // last, or to the first one.
    void PassFocusOn();

private:
    bool MoveInGroup(HWND from, bool forward);
    bool PressDefault();
    bool Mnemonic(char ch);

    HWND dialog_;  // the dialog frame
};

}  // namespace controls
