// What the dialog manager asks of the controls inside a dialog, and the
// few helpers that the controls and the manager share: which kind of
// control a window is, its neighbours in template order, its group, and
// the notifications a control sends to its owner.
//
// Template order is creation order. The dialog builder puts each new
// control at the top of the z-order, so a later control (the text inside a
// group box) is painted over an earlier one; creation order is therefore
// the children from the bottom of the z-order up.
//
// Threads: everything here runs on the thread of the dialog's windows.
#pragma once

#include <string>
#include <vector>

#include "api.h"

namespace controls {

// Sent by the dialog manager to a dialog item: which kind of control it is.
// Windows that do not answer (classes of the program) answer 0.
enum : ULONG {
    WM_LAYER_QUERYDLGCODE = 0x0F40,
};

// Answers to WM_LAYER_QUERYDLGCODE.
enum : ULONG {
    DLGC_ENTRYFIELD = 0x0001,   // an entry field: takes the focus, keeps characters and arrows
    DLGC_BUTTON = 0x0002,       // any button: takes the focus
    DLGC_RADIOBUTTON = 0x0004,  // a radio button
    DLGC_STATIC = 0x0008,       // a static: never takes the focus
    DLGC_DEFAULT = 0x0010,      // a push button that is the default (BS_DEFAULT)
    DLGC_PUSHBUTTON = 0x0020,   // a push button
    DLGC_CHECKBOX = 0x0040,     // a check box
    DLGC_LISTBOX = 0x0100,      // a list box: takes the focus, keeps arrows and characters
};

// The control's answer to WM_LAYER_QUERYDLGCODE.
ULONG DialogCode(HWND control);
// Whether the dialog manager may give the control the focus: it is shown,
// enabled and not a static.
bool TakesFocus(HWND control);

// The dialog items of a window (its children except the frame controls),
// in template order.
std::vector<HWND> DialogItems(HWND dialog);
// The items of the control's group: from the nearest WS_GROUP item at or
// before it up to the next WS_GROUP item, in template order.
std::vector<HWND> GroupOf(HWND control);

// The dialog's default push button, the one that Enter presses when the
// focus is on an item that does not use Enter itself: the first push
// button with BS_DEFAULT, else the push button DID_OK (a dialog whose
// template marks no default has its OK button as the default), else 0.
// Whether it is enabled is the caller's concern.
HWND DefaultButton(HWND dialog);

// WM_CONTROL(id, code) with the control as mp2, sent to the owner (or the
// parent when there is no owner).
MRESULT NotifyOwner(HWND control, USHORT code);
// The window that hears a control's notifications and commands.
HWND NotifyTarget(HWND control);

// A control that takes the focus tells its dialog, which gives it back
// when the dialog is activated again.
void NoteDialogFocus(HWND control);

// The focus has left a control that is about to be disabled or hidden:
// the dialog moves it to the next item that can take it.
void MoveFocusFrom(HWND control);

// The character that "~" marks in a text (lower case), or 0.
char MnemonicOf(const std::string& text);
// The text without its "~" marks ("~~" stands for one "~"), and the index
// of the marked character in it (-1 when there is none).
std::string StripMnemonic(const std::string& text, int* mnemonicIndex);

}  // namespace controls
