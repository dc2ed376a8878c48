// The scroll bars' view of ViewState, and the commands they and the cursor
// keys give.
//
// Design note. A scroll bar's position and range travel in the 16-bit
// halves of its messages, so the vertical bar counts at most 32767 units.
// A file of up to 32767 lines (rows in hex mode) has one line a unit: the
// range is 0 to lineCount and position p is top line p + 1. A longer file
// has linesPerUnit = lineCount / 32768 + 1 lines a unit, the smallest whole
// number that brings the range (lineCount / linesPerUnit) to 32767 or
// less. Units are whole lines because there is no index of line starts:
// a unit must name a line number by arithmetic alone, and a drag to p
// walks from the current top to line linesPerUnit * p + 1 with StepForward
// or StepBack, whose counted walk makes even a drag over the whole file
// cost a count of breaks, not a walk line by line.
//
// When the top moves any other way (the keys, the line and page commands,
// Find, Home, a mode switch), SyncScrollPosition sets the position by the
// inverse, (topLine - 1) / linesPerUnit: the unit that holds the top line.
// A drag to the position the thumb already has is then no move at all, so
// the thumb never pulls the view back to its unit's first line.
//
// The thumb shows the rows below the top line, in units (one unit for a
// file shorter than the page). The mapping is computed again by
// RescaleVerticalScroll, which also puts the position at 0 (at start-up
// and after a load, when the top is the first line, and at a mode switch,
// which syncs after it), and by FitVerticalScrollToPage after a paint that
// found another number of rows (the first paint, a resize, another font),
// which keeps the position: the scale depends on the line count alone. Each paint then sends the
// position, clamped to the range. The page commands move pageRows - 2
// lines, so pages overlap by a line. The horizontal bar counts columns
// directly, 0 to maxColumn, a page being 8 columns.
#include "view/Scrolling.h"

#include <algorithm>

#include "app/AppState.h"
#include "search/SearchEngine.h"
#include "view/ViewState.h"

ScrollMappingRecord ScrollMapping;

namespace {

// Before the first rescale the mapping is all zeros; one line a unit is
// then the only sound reading.
ULONG LinesPerUnit() { return ScrollMapping.linesPerUnit != 0 ? ScrollMapping.linesPerUnit : 1; }

// A count for a 16-bit half of a scroll-bar message.
USHORT Half(int64_t value) { return static_cast<USHORT>(std::clamp<int64_t>(value, 0, 0x7FFF)); }

// The mapping for the line count and the page found by the last paint;
// the position is left to the caller. Called under the view lock.
void ComputeMappingLocked() {
    ULONG lines = ViewState.lineCount;
    // Before the first paint pageRows is 0: a page of no rows shows
    // nothing rather than a negative count.
    int64_t rowsBelowTop = std::max<int64_t>(int64_t{ViewState.pageRows} - 1, 0);
    if (lines > 0x7FFF) {
        ScrollMapping.linesPerUnit = (lines >> 15) + 1;
        ScrollMapping.unitCount = lines / ScrollMapping.linesPerUnit;
        ScrollMapping.visibleUnits = static_cast<ULONG>(rowsBelowTop / ScrollMapping.linesPerUnit);
    } else {
        ScrollMapping.linesPerUnit = 1;
        ScrollMapping.unitCount = lines;
        ScrollMapping.visibleUnits = int64_t{lines} < ViewState.pageRows ? 1 : static_cast<ULONG>(rowsBelowTop);
    }
    ScrollMapping.pageRows = ViewState.pageRows;
}

void SendThumbSize(ULONG visible, ULONG units) {
    WinSendMsg(vertScrollBar, SBM_SETTHUMBSIZE, MPFROM2SHORT(Half(visible), Half(units)), MPFROMLONG(0));
}

}  // namespace

void RescaleVerticalScroll() {
    ULONG visible;
    ULONG units;
    {
        std::lock_guard<std::recursive_mutex> lock(ViewLock());
        ComputeMappingLocked();
        ScrollMapping.position = 0;
        visible = ScrollMapping.visibleUnits;
        units = ScrollMapping.unitCount;
    }
    SendThumbSize(visible, units);
}

void FitVerticalScrollToPage() {
    ULONG visible;
    ULONG units;
    {
        std::lock_guard<std::recursive_mutex> lock(ViewLock());
        if (ScrollMapping.pageRows == ViewState.pageRows) return;
        // The scale depends on the line count alone, so the position keeps
        // standing for the same lines.
        ComputeMappingLocked();
        visible = ScrollMapping.visibleUnits;
        units = ScrollMapping.unitCount;
    }
    SendThumbSize(visible, units);
}

void SyncScrollPosition() {
    std::lock_guard<std::recursive_mutex> lock(ViewLock());
    // Position p stands for line linesPerUnit * p + 1, so the line's own
    // position is the inverse: the unit that holds it.
    const ULONG line = ViewState.topLine > 0 ? ViewState.topLine : 1;
    ScrollMapping.position = static_cast<LONG>((line - 1) / LinesPerUnit());
}

void UpdateScrollBars(HWND vertical, HWND horizontal, ULONG maxColumn) {
    LONG position;
    ULONG units;
    LONG columns;
    ULONG column;
    {
        std::lock_guard<std::recursive_mutex> lock(ViewLock());
        if (ScrollMapping.position > static_cast<LONG>(ScrollMapping.unitCount)) {
            ScrollMapping.position = static_cast<LONG>(ScrollMapping.unitCount);
        }
        position = ScrollMapping.position;
        units = ScrollMapping.unitCount;
        columns = ViewState.pageColumns;
        column = ViewState.columnOffset;
    }
    WinSendMsg(vertical, SBM_SETSCROLLBAR, MPFROM2SHORT(Half(position), 0), MPFROM2SHORT(0, Half(units)));
    WinSendMsg(horizontal, SBM_SETTHUMBSIZE, MPFROM2SHORT(Half(columns), Half(int64_t{maxColumn} - columns)),
               MPFROMLONG(0));
    WinSendMsg(horizontal, SBM_SETSCROLLBAR, MPFROM2SHORT(Half(column), 0), MPFROM2SHORT(0, Half(maxColumn)));
}

ULONG VerticalScroll(USHORT command, USHORT slider) {
    std::lock_guard<std::recursive_mutex> lock(ViewLock());
    ULONG repaint = 0;
    // A page is pageRows - 2 lines, so pages overlap; a window too low for
    // that has no page to move by.
    ULONG page = ViewState.pageRows > 2 ? static_cast<ULONG>(ViewState.pageRows - 2) : 0;
    switch (command) {
    case SB_LINEUP:
        StepBack(1);
        SyncScrollPosition();
        repaint = 1;
        break;
    case SB_LINEDOWN:
        StepForward(1);
        SyncScrollPosition();
        repaint = 1;
        break;
    case SB_PAGEUP:
        StepBack(page);
        SyncScrollPosition();
        repaint = 1;
        break;
    case SB_PAGEDOWN:
        StepForward(page);
        SyncScrollPosition();
        repaint = 1;
        break;
    case SB_SLIDERTRACK: {
        if (static_cast<LONG>(slider) == ScrollMapping.position) break;
        ScrollMapping.position = slider;
        uint64_t target = uint64_t{LinesPerUnit()} * slider + 1;
        ULONG line = static_cast<ULONG>(std::min<uint64_t>(target, 0xFFFFFFFFu));
        if (ViewState.topLine < line) StepForward(line - ViewState.topLine);
        if (ViewState.topLine > line) StepBack(ViewState.topLine - line);
        repaint = 1;
        break;
    }
    default: break;
    }
    // The next search starts at the top of what is shown.
    SearchState.startOffset = ViewState.topOffset;
    return repaint;
}

ULONG HorizontalScroll(USHORT command, USHORT slider) {
    ULONG& column = ViewState.columnOffset;
    const ULONG last = ViewState.maxColumn;
    switch (command) {
    case SB_LINELEFT:
        if (column > 0) --column;
        return 1;
    case SB_LINERIGHT:
        if (column < last) ++column;
        return 1;
    case SB_PAGELEFT: column = column < 8 ? 0 : column - 8; return 1;
    case SB_PAGERIGHT: column = last >= 8 && column < last - 8 ? column + 8 : last; return 1;
    case SB_SLIDERTRACK: column = std::min<ULONG>(slider, last); return 1;
    default: return 0;
    }
}
