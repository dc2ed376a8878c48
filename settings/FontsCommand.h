// The Fonts command: the font dialog for the text-mode font, and colours
// dropped on windows.
#pragma once

#include "api.h"

// The Fonts command: opens the modeless font dialog (or brings it forward).
void OpenFontDialog();
// A presentation parameter changed on the client window; returns 0.
MRESULT ClientColourDrop(HWND window, ULONG parameterId);

// ---- The font dialog's state and procedures --------------------------------
extern FONTDLG fontDialogData;  // the record of the font dialog; lives as long as the program
extern HWND fontSampleWindow;   // the open font dialog's sample (control 306), or 0
// The hook of the font dialog, and the subclass of its sample window.
MRESULT FontDlgHookProc(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);
MRESULT FontSampleProc(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);
