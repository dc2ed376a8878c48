// The vertical and horizontal scroll bars and keyboard scrolling. The
// vertical bar counts scroll units of linesPerUnit lines, so that its
// range never exceeds 32767.
#pragma once

#include "api.h"

// Written on the main thread and, by SyncScrollPosition after Find and
// Home, on the Seek thread; always under ViewLock.
struct ScrollMappingRecord {
    // Written by RescaleVerticalScroll and FitVerticalScrollToPage.
    ULONG linesPerUnit = 0;  // lines (or hex rows) per scroll unit, at least 1 once set
    ULONG unitCount = 0;     // the bar's range is 0 to unitCount (at most 32767)
    // Written by SyncScrollPosition, the slider, the rescale and the paint's clamp.
    LONG position = 0;  // the thumb's position: top line linesPerUnit * position + 1
    // Written with linesPerUnit, as is pageRows.
    ULONG visibleUnits = 0;  // the visible part given with the thumb size
    LONG pageRows = 0;       // the ViewState.pageRows the thumb size was computed for
};
extern ScrollMappingRecord ScrollMapping;

void RescaleVerticalScroll();
// After a paint: when the page has another number of rows than the thumb
// size was computed for (the first paint, a resize, another font), computes
// the mapping again for the new page and sends the thumb size, keeping the
// position. Asks for no repaint.
void FitVerticalScrollToPage();
void SyncScrollPosition();
void UpdateScrollBars(HWND vertical, HWND horizontal, ULONG maxColumn);
// Return 1 when the page must be repainted, else 0.
ULONG VerticalScroll(USHORT command, USHORT slider);
ULONG HorizontalScroll(USHORT command, USHORT slider);
