// The controls' contract with the top of the layer: registering the
// system window classes, and what tests may learn of a message box.
//
// The folder (a name without an ending: its .h and .cpp):
//   Controls.h, .cpp     this contract; registering the classes
//   Frame                the frame window, its controls' layout, WinCreateStdWindow
//   FrameControlState.h  per-window state of the frame's controls
//   FrameDrawing         3-D edges, arrows, mnemonic texts, images for the frame's controls
//   TitleBar             the frame's title bar: its text, dragging the frame
//   FrameButtons         the minimize and maximize buttons
//   FrameIcon            a frame minimized without a window manager: its icon window
//   ScrollBar            the scroll bar
//   Menu                 the menu control: its window procedure and item messages
//   MenuState.h          what the menu's files share: a menu's state, the calls on a tree
//   MenuMode.cpp         menu mode: entering, leaving, pulldowns opened and closed, choosing
//   MenuInput.cpp        the keyboard and the mouse in menu mode
//   MenuItems            the items of one menu window, built from a MENUDEF
//   MenuPainter          layout and drawing of action bars and pulldowns
//   Button               push buttons, check boxes, radio buttons
//   EntryField           the one-line entry field
//   Static               texts, group boxes, icons, rectangles
//   ListBox              the list box
//   DialogManager        dialogs from templates, run modally, dismissed
//   DialogFrame          a dialog's own frame window and border
//   DialogTitle          a dialog frame's title bar
//   DialogNavigation     the dialog's keyboard: Tab, arrows, mnemonics, Enter, Esc
//   DialogCodes          what the dialog manager asks of the controls
//   DialogLook           drawing shared by the dialog controls
//   DialogCharset.cpp    code page 850 and UTF-8 where entry fields meet the desktop
//   MessageBox.cpp       the message box, modal on the calling thread
#pragma once

#include <string>

#include "api.h"

namespace controls {

// Registers every system class (frame, title bar, menu, button, entry
// field, static, list box, scroll bar, message box). Called once.
void RegisterClasses();

struct MessageBoxDetails {
    std::string caption;  // the box's title
    std::string text;     // the message
    ULONG style = 0;      // the MB_* style it was given
};
// True when hwnd is a message box now shown.
bool QueryMessageBox(HWND hwnd, MessageBoxDetails* details);

// Each control registers its own class.
void RegisterFrameClasses();
void RegisterButtonClass();
void RegisterEntryFieldClass();
void RegisterStaticClass();
void RegisterListBoxClass();
void RegisterDialogClasses();
void RegisterMessageBoxClass();

}  // namespace controls

// ---- Dialogs: the dialog manager's doors for the standard dialogs ----------
namespace controls {

// Builds a dialog from a template that is not among the program's
// resources (the layer's own dialogs), exactly as WinLoadDlg does.
HWND LoadDialog(HWND parent, HWND owner, PFNWP dialogProc, const DLGTEMPLATEDEF& dialogTemplate, PVOID createParams);

// Code page 850 and UTF-8 for texts that leave or enter an entry field
// (the clipboard, file names). Utf8ToCp850 answers true when every
// character has a code page 850 form; out gets "?" for those that have
// none, and malformed UTF-8 byte for byte.
std::string Cp850ToUtf8(const std::string& cp850);
bool Utf8ToCp850(const std::string& utf8, std::string* out);

}  // namespace controls
