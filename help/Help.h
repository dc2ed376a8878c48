// The link to the help manager: created on first need, always on the main
// thread, and associated with the main frame; every help request of the
// program goes through SendHelpMessage.
#pragma once

#include <atomic>

#include "api.h"

// Written on the main thread only; the Seek thread reads them in
// SendHelpMessage, hence atomic.
extern std::atomic<HWND> helpInstance;  // the help instance; all help messages go to it
extern std::atomic<bool> helpCreated;   // a help instance exists and is associated with the frame
extern HELPINIT helpInit;               // filled completely before every creation attempt (main thread)

// Any thread: creates the instance first (on the main thread, through
// UM_ENSURE_HELP to the client) when there is none, then sends the message
// to it. Shows nothing when the instance cannot be had.
void SendHelpMessage(ULONG message, MPARAM mp1, MPARAM mp2);
// Main thread: returns 1 when created and associated, else 0 after error
// 12 or 25. An instance that came with a nonzero return code or could not
// be associated is destroyed at once.
BOOL CreateHelp();
// Main thread: destroys the instance; helpCreated becomes false.
void DestroyHelp();
