// The Seek dialog, modeless, on a thread of its own.
#pragma once

#include <atomic>

#include "api.h"

extern std::atomic<bool> seekActive;  // a Seek dialog is open (or opening)
extern std::atomic<HWND> seekDialog;  // the open dialog's window
extern TID seekThreadId;              // the open dialog's thread

// Opens the dialog, or brings the open one forward. Main thread.
HWND OpenSeekDialog();
// Ends the dialog and its thread and returns after the thread has ended;
// nothing when no dialog is open. Main thread.
void StopSeekDialog();
MRESULT SeekDlgProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2);
// Centres a dialog on the screen and activates it.
void CentreDialog(HWND dialog);
