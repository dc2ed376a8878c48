// The client window procedure: every user action on the main window.
#pragma once

#include "api.h"

MRESULT MainDlgProc(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);

// The Open File command: the file dialog, the new title, the load.
void OpenFileCommand();
