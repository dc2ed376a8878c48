// Which part of the file the client shows and how the view moves by whole
// lines: in text mode a line as the text view draws it, ended by LF, CR,
// CR LF or LF CR (view/LineScan.h); in hex mode a row of 16 bytes. There is
// no index of line starts; every movement walks from the top offset.
#pragma once

#include <mutex>

#include "api.h"

enum class ViewMode { Text, Hex };

// Each field says who writes it; docs/architecture.md maps who reads it
// on which thread and under which lock.
struct ViewStateRecord {
    // Written by EnterHexMode and EnterTextMode (main thread), under ViewLock.
    ViewMode mode = ViewMode::Text;  // how the buffer is shown
    // Written by the steps, MoveToOffset, ResetView and the mode switches
    // here (main thread; Home on the Seek thread) and by FindNext (Seek
    // thread), always under ViewLock and together.
    ULONG topOffset = 0;  // first byte of the top line (text) or row (hex)
    ULONG topLine = 1;    // 1-based number of the line or row at topOffset
    // Written by the mode switches (main thread), under ViewLock.
    ULONG lineCount = 0;  // lines in the buffer in the current mode
    // Written by HorizontalScroll and ResetView (main thread only).
    ULONG columnOffset = 0;  // horizontal scroll in columns, 0 to maxColumn
    // Written once by MoxtMain (main thread).
    ULONG maxColumn = 511;  // largest columnOffset
    // Written by RenderPageOn at each paint (main thread), under ViewLock.
    LONG pageRows = 0;     // rows per page found by the last paint
    LONG pageColumns = 0;  // columns per page found by the last paint
    // Written by the Line numbers menu item and LoadSettings (main thread only).
    bool showLineNumbers = false;  // text mode prefixes each line with its number
};
extern ViewStateRecord ViewState;

// topOffset, topLine and the vertical scroll position change together
// under this lock, by one thread at a time; painting reads them under it.
std::recursive_mutex& ViewLock();

ULONG CountLines(ULONG from, ULONG to);
ULONG LineStartOf(ULONG x);
ULONG StepForward(ULONG n);
ULONG StepBack(ULONG n);
void MoveToOffset(ULONG target);
void ResetView();
void EnterHexMode();
void EnterTextMode();
