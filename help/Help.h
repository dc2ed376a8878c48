// The link to the help manager: created on first need, on the main thread.
#pragma once

#include "api.h"

extern HWND helpInstance;  // the help instance; all help messages go to it
extern bool helpCreated;   // a help instance exists and is associated with the frame
extern HELPINIT helpInit;  // filled completely before every creation attempt

// Any thread: creates the instance first (on the main thread) if needed.
void SendHelpMessage(ULONG message, MPARAM mp1, MPARAM mp2);
// Main thread: returns 1 when created and associated, else 0.
BOOL CreateHelp();
void DestroyHelp();
