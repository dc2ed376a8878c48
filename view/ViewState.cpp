// The view's place in the buffer and its movement by whole lines.
//
// Design note. There is no index of line starts: the view is the pair
// (topOffset, topLine), and every movement walks the bytes from the top
// offset and updates both together. A line feed belongs to the line it
// ends. In text mode a step forward goes one past the next line feed (or
// to dataSize when none is left); a step back goes to the start of the line
// before. Callers pass large counts (a slider dragged over a large file),
// so a long walk counts line feeds a block at a time and only the last
// block is walked line by line; the results are exactly those of taking
// the steps one by one.
#include "view/ViewState.h"

#include <algorithm>
#include <cstring>

#include "document/FileBuffer.h"
#include "view/LineScan.h"
#include "view/Scrolling.h"

ViewStateRecord ViewState;

std::recursive_mutex& ViewLock() {
    static std::recursive_mutex lock;
    return lock;
}

namespace {

// Block of the counted walk; long enough that counting beats stepping.
constexpr ULONG kWalkBlock = 4096;
// Counts up to this many lines are walked with memchr alone.
constexpr ULONG kWalkDirectly = 32;

const BYTE* Data() { return FileBuffer.base; }
ULONG DataSize() { return FileBuffer.base != nullptr ? FileBuffer.dataSize : 0; }

ULONG LineFeedsIn(ULONG from, ULONG to) {
    return static_cast<ULONG>(CountLineFeeds(Data() + from, to - from));
}

// Text mode: n steps forward from topOffset; returns the steps that moved.
ULONG WalkForward(ULONG n) {
    const BYTE* data = Data();
    ULONG size = DataSize();
    ULONG top = ViewState.topOffset;
    ULONG scan = top;  // no line feed lies in [true top, scan)
    ULONG moved = 0;
    if (n > kWalkDirectly) {
        // Line feeds below size - 2 land before size - 1, where a step
        // would stop the walk, so whole blocks there can be counted.
        while (size >= 2 && scan + kWalkBlock <= size - 2) {
            ULONG feeds = LineFeedsIn(scan, scan + kWalkBlock);
            if (feeds >= n - moved) break;
            moved += feeds;
            scan += kWalkBlock;
        }
    }
    while (moved < n && top < size - 1) {
        const void* feed = std::memchr(data + scan, 0x0A, size - scan);
        top = feed != nullptr ? static_cast<ULONG>(static_cast<const BYTE*>(feed) - data) + 1 : size;
        scan = top;
        ++moved;
    }
    ViewState.topOffset = top;
    return moved;
}

// Text mode: n steps back from topOffset. Each step goes to one past the
// last line feed below top - 1, or to 0.
void WalkBack(ULONG n) {
    const BYTE* data = Data();
    ULONG top = ViewState.topOffset;
    if (top == 0 || data == nullptr) return;
    ULONG end = top - 1;  // the next step looks for a line feed in [0, end)
    ULONG taken = 0;
    if (n > kWalkDirectly) {
        while (end >= kWalkBlock) {
            ULONG feeds = LineFeedsIn(end - kWalkBlock, end);
            if (feeds >= n - taken) break;
            taken += feeds;
            end -= kWalkBlock;
        }
    }
    while (taken < n) {
        const void* feed = end > 0 ? memrchr(data, 0x0A, end) : nullptr;
        ++taken;
        if (feed == nullptr) {
            top = 0;
            break;
        }
        end = static_cast<ULONG>(static_cast<const BYTE*>(feed) - data);
        top = end + 1;
    }
    ViewState.topOffset = top;
}

ULONG LinesBackFrom(ULONG line, ULONG n) { return line > n ? line - n : 1; }

}  // namespace

ULONG CountLines(ULONG from, ULONG to) {
    if (from == to) return 0;
    if (to < from) std::swap(from, to);
    if (ViewState.mode == ViewMode::Hex) return (to - from) / 16;
    // Never read past the data, whatever the caller asks.
    ULONG size = DataSize();
    to = std::min(to, size);
    if (from >= to) return 0;
    return LineFeedsIn(from, to);
}

ULONG LineStartOf(ULONG x) {
    x = std::min(x, DataSize());
    if (x == 0) return 0;
    const void* feed = memrchr(Data(), 0x0A, x);
    return feed != nullptr ? static_cast<ULONG>(static_cast<const BYTE*>(feed) - Data()) + 1 : 0;
}

ULONG StepForward(ULONG n) {
    std::lock_guard<std::recursive_mutex> lock(ViewLock());
    ULONG size = DataSize();
    if (n == 0 || size == 0 || ViewState.topOffset >= size - 1) return ViewState.topOffset;
    if (ViewState.mode == ViewMode::Hex) {
        // A step moves while top + 17 < size: 17, so that the top row never
        // becomes a last row of a single byte.
        uint64_t top = ViewState.topOffset;
        if (top + 17 < size) {
            uint64_t steps = std::min<uint64_t>((size - 18 - top) / 16 + 1, n);
            ViewState.topOffset = static_cast<ULONG>(top + 16 * steps);
            ViewState.topLine += static_cast<ULONG>(steps);
        }
    } else {
        ViewState.topLine += WalkForward(n);
    }
    return ViewState.topOffset;
}

ULONG StepBack(ULONG n) {
    std::lock_guard<std::recursive_mutex> lock(ViewLock());
    if (n == 0) return ViewState.topOffset;
    if (ViewState.mode == ViewMode::Hex) {
        ULONG steps = std::min(n, ViewState.topOffset / 16);
        ViewState.topOffset -= 16 * steps;
    } else {
        WalkBack(n);
    }
    // Every step lowers the line number, down to 1, even one that found
    // the offset at 0 already.
    ViewState.topLine = LinesBackFrom(ViewState.topLine, n);
    return ViewState.topOffset;
}

void MoveToOffset(ULONG target) {
    std::lock_guard<std::recursive_mutex> lock(ViewLock());
    ULONG top = ViewState.topOffset;
    ULONG size = DataSize();
    if (target < top) {
        // The same end as stepping back one line at a time until the top is
        // at or before the target, reached in one go.
        ULONG steps;
        if (ViewState.mode == ViewMode::Hex) {
            // A row start below 16 that is still above the target cannot
            // move further; the walk ends there rather than looping.
            steps = std::min((top - target + 15) / 16, top / 16);
            ViewState.topOffset = top - 16 * steps;
        } else {
            ULONG end = std::min(top - 1, size);
            steps = (target < end ? LineFeedsIn(target, end) : 0) + 1;
            ViewState.topOffset = LineStartOf(target);
        }
        ViewState.topLine = LinesBackFrom(ViewState.topLine, steps);
    } else if (top < target && target < size && top != size) {
        for (;;) {
            ULONG before = ViewState.topOffset;
            StepForward(1);
            if (ViewState.topOffset >= target || ViewState.topOffset == before) break;
        }
    }
}

void ResetView() {
    std::lock_guard<std::recursive_mutex> lock(ViewLock());
    FileBuffer.dataSize = 0;
    ViewState.topLine = 1;
    ViewState.topOffset = 0;
    ViewState.columnOffset = 0;
}

void EnterHexMode() {
    std::lock_guard<std::recursive_mutex> lock(ViewLock());
    ULONG t = ViewState.topOffset;
    ViewState.mode = ViewMode::Hex;
    ViewState.lineCount = CountLines(0, DataSize());
    ViewState.topLine = CountLines(0, t) + 1;
    ViewState.topOffset = (ViewState.topLine - 1) * 16;
    RescaleVerticalScroll();
    SyncScrollPosition();
}

void EnterTextMode() {
    std::lock_guard<std::recursive_mutex> lock(ViewLock());
    ULONG t = ViewState.topOffset;
    ViewState.mode = ViewMode::Text;
    ViewState.lineCount = CountLines(0, DataSize());
    ViewState.topLine = CountLines(0, t) + 1;
    ViewState.topOffset = LineStartOf(t);
    RescaleVerticalScroll();
    SyncScrollPosition();
}
