// The program's own windows and paths, and the repaint rule's flag: the
// state of start-up and of the main window that other modules read.
// Written on the main thread only; the Seek thread reads anchorBlock and
// clientWindow, set before it can start (docs/architecture.md).
#pragma once

#include "api.h"

extern HAB anchorBlock;            // the main thread's anchor block; MoxtMain
extern HMQ messageQueue;           // the main thread's message queue; MoxtMain
extern HWND frameWindow;           // the frame window, from its creation to its destruction; MoxtMain
extern HWND clientWindow;          // the client window of class "CLIENT"; its WM_CREATE, MoxtMain
extern char fileName[CCHMAXPATH];  // the current file's path, NUL-terminated; empty at start; MoxtMain, Open
extern bool fileOnCommandLine;     // a command-line file is to be loaded at the client's creation; MoxtMain,
                                   // cleared by ReserveFileBuffer when no block was reserved
extern char windowTitle[520];      // the frame title: string 2 and the path, or string 1; BuildWindowTitle

extern bool RepaintPending;  // invalidate the whole client at the end of this message; the client's
                             // messages, MoxtMain, ClientColourDrop; cleared by the paint
extern RECTL clientRect;     // the client area {0, 0, width, height}, from WM_SIZE (and ClientColourDrop)
extern HWND menuWindow;      // the frame's action bar; the client's WM_CREATE, as the two below
extern HWND vertScrollBar;   // the frame's vertical scroll bar
extern HWND horzScrollBar;   // the frame's horizontal scroll bar

// Private messages of the client window (both parameters 0).
#define UM_RESCALE (WM_USER)          // recompute the vertical scroll mapping, then repaint
#define UM_REFRESH (WM_USER + 1)      // repaint
#define UM_ENSURE_HELP (WM_USER + 2)  // create the help instance if there is none

// Builds windowTitle for a path: string 2 followed by the path, or string
// 1 for an empty path.
const char* BuildWindowTitle(const char* path);
