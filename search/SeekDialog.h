// The Seek dialog, modeless, on a thread of its own.
#pragma once

#include "api.h"

// Opens the dialog, or brings the open one forward. Main thread.
HWND OpenSeekDialog();
// Ends the dialog and its thread and returns after the thread has ended;
// nothing when no dialog is open. Main thread.
void StopSeekDialog();
// Centres a dialog on the screen and activates it.
void CentreDialog(HWND dialog);
