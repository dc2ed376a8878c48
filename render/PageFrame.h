// The frame of a page that both modes share: the row metrics, the band of
// the current row and its baseline, ending a row and closing the page.
// Private to render/.
#pragma once

#include <cstdint>

#include "api.h"
#include "render/DrawingSurface.h"
#include "view/ViewState.h"

struct RowMetrics {
    LONG lineHeight;  // external leading + max baseline extent
    LONG descender;   // max descender
    LONG charWidth;   // average character width
    LONG tabWidth;    // 8 character widths
    LONG leading;     // external leading: the top of every row, which no character cell covers
};

// What the walks read: a consistent copy of the view fields and the buffer.
struct PageView {
    ViewMode mode;          // which walk
    uint64_t topOffset;     // first byte of the page
    ULONG topLine;          // number of the line at topOffset
    uint64_t columnOffset;  // horizontal offset H
    bool showLineNumbers;   // text mode prefixes each line with its number
    const BYTE* data;       // B[0] ...
    uint64_t dataSize;      // ... B[dataSize - 1]
    ULONG loadCount;        // which load of the buffer the bytes are
};

struct PageFrame {
    DrawingSurface& out;  // where the page is drawn
    RECTL client;         // the client rectangle
    RowMetrics metrics;   // of the page's font
    LONG background;      // colour of every fill
    RECTL band;           // the current row: one line high, the client's width
    LONG baseline;        // baseline of the current row
    LONG rowStartX;       // where every row starts: 3 right of the client's left edge
};

// Before a row's text: fills the strip of the band above the character
// cells (the font's external leading), which the opaque cells leave as it
// was, so that no pixel of an earlier page stays between the rows.
void StartRow(PageFrame& frame);
// Fills the rest of the row right of the position, moves the band and
// baseline down one line and the position to the next row's start, and
// starts the next row.
void EndRow(PageFrame& frame);
// Fills the rest of the last row and everything below it.
void ClosePage(PageFrame& frame);
// Another row can be drawn: its baseline lies above the bottom edge.
inline bool RowsLeft(const PageFrame& frame) { return frame.baseline > 0; }

// Runs longer than this are cut: the rest of the run is not drawn.
constexpr LONG kMaxRun = 511;

void WalkText(PageFrame& frame, const PageView& view);
void WalkHex(PageFrame& frame, const PageView& view);
