// Which part of the file the client shows and how the view moves by whole
// lines: a line feed-terminated line in text mode, a row of 16 bytes in
// hex mode. There is no index of line starts; every movement walks from
// the top offset.
#pragma once

#include <mutex>

#include "api.h"

enum class ViewMode { Text, Hex };

struct ViewStateRecord {
    ViewMode mode = ViewMode::Text;  // how the buffer is shown
    ULONG topOffset = 0;             // first byte of the top line (text) or row (hex)
    ULONG topLine = 1;               // 1-based number of the line or row at topOffset
    ULONG lineCount = 0;             // lines in the buffer in the current mode
    ULONG columnOffset = 0;          // horizontal scroll in columns, 0 to maxColumn
    ULONG maxColumn = 511;           // largest columnOffset
    LONG pageRows = 0;               // rows per page found by the last paint
    LONG pageColumns = 0;            // columns per page found by the last paint
    bool showLineNumbers = false;    // text mode prefixes each line with its number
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
