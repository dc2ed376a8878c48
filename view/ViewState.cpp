// The view's place in the buffer and its movement by whole lines.
//
// Design note. There is no index of line starts: the view is the pair
// (topOffset, topLine), and every movement walks the bytes from the top
// offset and updates both together. Lines end where the text view ends its
// rows: at a line feed, a carriage return, or one of the pairs CR LF and
// LF CR, pairs formed left to right (view/LineScan.h). A break belongs to
// the line it ends. In text mode a step forward goes one past the next
// break (or to dataSize when none is left); a step back goes to the start
// of the line before. Callers pass large counts (a slider dragged over a
// large file), so a long walk counts breaks a block at a time and only the
// last block is walked line by line; the results are exactly those of
// taking the steps one by one.
//
// Pairs make a place's line depend on the bytes before it (in CR LF CR LF
// only the start tells which bytes pair), so every count starts from a
// place where no pair can be open: offset 0, a line start, or a byte that
// cannot end a pair because the byte before is no break, or the same one.
#include "view/ViewState.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// Counts up to this many lines are walked with the break search alone.
constexpr ULONG kWalkDirectly = 32;

constexpr BYTE kLineFeed = 0x0A;
constexpr BYTE kReturn = 0x0D;

const BYTE* Data() { return FileBuffer.base; }
ULONG DataSize() { return FileBuffer.base != nullptr ? FileBuffer.dataSize : 0; }

inline bool IsBreak(BYTE b) { return b == kLineFeed || b == kReturn; }

// Whether the bytes at p - 1 and p are the two halves of CR LF or LF CR
// (whether they pair depends on what is before them).
inline bool Alternate(const BYTE* data, ULONG p) {
    return IsBreak(data[p - 1]) && IsBreak(data[p]) && data[p - 1] != data[p];
}

// No pair can be open at p: a count may start there from a fresh carry.
inline bool FreshAt(ULONG p) { return p == 0 || !Alternate(Data(), p); }

// The first byte in [from, to) that is a CR or an LF; to when none is.
ULONG FindBreak(ULONG from, ULONG to) {
    const BYTE* b = Data();
    ULONG p = from;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8(static_cast<char>(kLineFeed));
    const __m128i cr = _mm_set1_epi8(static_cast<char>(kReturn));
    while (to - p >= 64) {
        __m128i hit[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + p + 16 * k));
            hit[k] = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
        }
        const __m128i any = _mm_or_si128(_mm_or_si128(hit[0], hit[1]), _mm_or_si128(hit[2], hit[3]));
        if (_mm_movemask_epi8(any) != 0) {
            for (int k = 0; k < 4; ++k)
                if (const int mask = _mm_movemask_epi8(hit[k]); mask != 0)
                    return p + 16 * static_cast<ULONG>(k) +
                           static_cast<ULONG>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
        p += 64;
    }
#endif
    for (; p < to; ++p)
        if (IsBreak(b[p])) return p;
    return to;
}

// The last byte in [0, end) that is a CR or an LF; end when none is.
ULONG FindBreakBack(ULONG end) {
    const BYTE* b = Data();
    ULONG p = end;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8(static_cast<char>(kLineFeed));
    const __m128i cr = _mm_set1_epi8(static_cast<char>(kReturn));
    while (p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + p - 16));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if (mask != 0) return p - 16 + 31 - static_cast<ULONG>(__builtin_clz(static_cast<unsigned>(mask)));
        p -= 16;
    }
#endif
    while (p > 0) {
        --p;
        if (IsBreak(b[p])) return p;
    }
    return end;
}

// The breaks that end in [from, to), counted from a fresh carry at from.
// A pair whose first byte is at to - 1 ends at to: not counted.
ULONG BreaksEndingIn(ULONG from, ULONG to) {
    BreakCarry carry;
    uint64_t count = CountLineBreaks(Data() + from, to - from, carry);
    if (carry.open != 0 && to < DataSize() && IsBreak(Data()[to]) && Data()[to] != carry.open) --count;
    return static_cast<ULONG>(count);
}

// One past the break that begins at p (both bytes of a pair).
ULONG PastBreakAt(ULONG p) {
    return p + 1 < DataSize() && IsBreak(Data()[p + 1]) && Data()[p + 1] != Data()[p] ? p + 2 : p + 1;
}

// One past the k-th break (k >= 1) counted from a fresh carry at from;
// the caller knows there are k breaks before the data ends.
ULONG PastBreaks(ULONG from, ULONG k) {
    const BYTE* data = Data();
    ULONG size = DataSize();
    ULONG scan = from;
    BreakCarry carry;
    while (size - scan > kWalkBlock) {
        BreakCarry after = carry;
        ULONG found = static_cast<ULONG>(CountLineBreaks(data + scan, kWalkBlock, after));
        if (found >= k) break;
        k -= found;
        carry = after;
        scan += kWalkBlock;
    }
    uint8_t open = carry.open;
    for (ULONG p = scan; p < size; ++p) {
        const BYTE b = data[p];
        if (!IsBreak(b)) {
            open = 0;
        } else if (open != 0 && open != b) {
            open = 0;
        } else {
            open = b;
            if (--k == 0) return PastBreakAt(p);
        }
    }
    return size;
}

// Text mode: n steps forward from topOffset; returns the steps that moved.
ULONG WalkForward(ULONG n) {
    ULONG size = DataSize();
    ULONG top = ViewState.topOffset;
    ULONG scan = top;  // no break begins in [true top, scan)
    ULONG moved = 0;
    if (n > kWalkDirectly) {
        // Breaks that begin below size - 2 end before size - 1, where a step
        // would stop the walk, so whole blocks there can be counted.
        BreakCarry carry;
        while (size >= 2 && scan + kWalkBlock <= size - 2) {
            BreakCarry after = carry;
            ULONG found = static_cast<ULONG>(CountLineBreaks(Data() + scan, kWalkBlock, after));
            if (found >= n - moved) break;
            moved += found;
            carry = after;
            scan += kWalkBlock;
        }
        // A pair split by the last block ends one byte on: the line after
        // it starts there.
        if (carry.open != 0 && IsBreak(Data()[scan]) && Data()[scan] != carry.open) top = ++scan;
    }
    while (moved < n && top < size - 1) {
        ULONG at = FindBreak(scan, size);
        top = at < size ? PastBreakAt(at) : size;
        scan = top;
        ++moved;
    }
    ViewState.topOffset = top;
    return moved;
}

// Text mode: n steps back from topOffset. Each step goes to the start of
// the line that holds the byte before the top: one past the last break
// that ends below top - 1, or 0.
// A place at or below at where no pair can be open, given a place known
// above it where none is. Inside one chain of alternating breaks (such as
// the CR LF pairs of blank lines) the pairs stand two bytes apart from
// known down, so the place is found within the block; elsewhere it is the
// chain's start below at, walked back to.
ULONG FreshAtOrBelow(ULONG at, ULONG known) {
    const BYTE* data = Data();
    ULONG p = at + 1;
    if (known < DataSize())
        while (p <= known && Alternate(data, p)) ++p;
    if (at > 0 && p > known) return at - ((known - at) & 1);
    while (!FreshAt(at)) --at;
    return at;
}

void WalkBack(ULONG n) {
    ULONG top = ViewState.topOffset;
    if (top == 0 || Data() == nullptr) return;
    ULONG need = n;       // breaks still to pass, counting back
    ULONG end = top - 1;  // breaks are counted in [start, end)
    ULONG known = top;    // no pair is open across it: the top begins a line
    for (;;) {
        // A block that starts where no pair can be open, so that it counts
        // from a fresh carry.
        ULONG start = FreshAtOrBelow(end > kWalkBlock ? end - kWalkBlock : 0, known);
        ULONG found = BreaksEndingIn(start, end);
        if (found >= need) {
            ViewState.topOffset = PastBreaks(start, found - need + 1);
            return;
        }
        need -= found;
        if (start == 0) break;
        end = start;
        known = start;
    }
    ViewState.topOffset = 0;
}
// The line breaks of the whole buffer: counted by the load while it read,
// or now.
ULONG BreaksInFile() {
    if (FileBuffer.breaksCounted && FileBuffer.breaksLoad == FileBuffer.loadCount) return FileBuffer.breakCount;
    return CountLines(0, DataSize());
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
    return BreaksEndingIn(from, to);
}

ULONG LineStartOf(ULONG x) {
    x = std::min(x, DataSize());
    const BYTE* data = Data();
    while (x > 0) {
        ULONG q = FindBreakBack(x);  // the last break byte below x
        if (q == x) return 0;
        // Which bytes pair in the chain of alternating breaks that q ends
        // is told by the chain's start.
        ULONG chain = q;
        while (chain > 0 && Alternate(data, chain)) --chain;
        if ((q - chain) % 2 == 1) return q + 1;  // q ends a pair
        // q begins a break; if its second byte is at x, x is on the line
        // that break ends, which starts before q.
        if (q + 1 == x && x < DataSize() && IsBreak(data[x]) && data[x] != data[q]) {
            x = q;
            continue;
        }
        return q + 1;
    }
    return 0;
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
            ULONG start = LineStartOf(target);
            steps = (start < end ? BreaksEndingIn(start, end) : 0) + 1;
            ViewState.topOffset = start;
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
    FileBuffer.breaksCounted = false;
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
    ViewState.lineCount = BreaksInFile();
    ViewState.topLine = CountLines(0, t) + 1;
    ViewState.topOffset = LineStartOf(t);
    RescaleVerticalScroll();
    SyncScrollPosition();
}
