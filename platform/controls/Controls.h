// The controls' contract with the top of the layer: registering the
// system window classes, and what tests may learn of a message box.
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
