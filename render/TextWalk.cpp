// The text-mode walk: bytes to rows.
//
// Design note
// -----------
// The walk is defined byte by byte: every byte counts one column, a tab
// jumps the column counter to the next multiple of eight, a carriage return
// or line feed ends the row, and the text between those bytes is drawn in
// runs of at most 511 characters. Three things make the definition subtle,
// and they are what a change here must keep:
//
// * After a visible tab the next byte is drawn as the first character of
//   the next run, in the tab's target column, without passing through the
//   column counting again: the counter already includes it. A line break
//   there still ends the row at once. A tab there is expanded like any
//   other tab: to the next of the columns 7, 15, 23, ... (always eight
//   columns on from the first tab's target), so every tab on a row ends on
//   that grid and the counter still equals the column of the next
//   character.
// * The horizontal offset H skips H bytes at the start of every line (tabs
//   among them included), while visibility is decided on the column
//   counter: a line's text is drawn only once the counter has reached H.
// * The gaps of tabs are filled from wherever the previous text ended, in
//   average character widths, so proportional text does not line up on a
//   column grid; the renderer never measures text, it asks the surface
//   where the position is.
//
// Painting costs what is visible, not what is in the file. Between special
// bytes (tab, carriage return, line feed) nothing happens but counting, so
// the walk jumps from one special byte to the next with a block scan. Once
// a run holds 511 bytes its drawing call is fixed whatever follows, so it
// is made at once; and once the position is beyond the right edge (with a
// margin for glyphs that lean back), nothing more of that row can show, and
// the walk goes straight to the row's line break, leaving out the calls
// that would only draw outside the window. Every call that can change a
// pixel is the same as the byte-by-byte walk's.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/PageFrame.h"
#include "render/RenderPage.h"

namespace {

constexpr BYTE kTab = 0x09;
constexpr BYTE kLineFeed = 0x0A;
constexpr BYTE kReturn = 0x0D;

inline bool IsSpecial(BYTE b) { return b == kTab || b == kLineFeed || b == kReturn; }
inline bool IsBreak(BYTE b) { return b == kLineFeed || b == kReturn; }

// The first byte in [from, to) that is a line break (or, with tabs, a tab
// too); to when there is none. Scans 16 bytes at a time.
uint64_t Find(const BYTE* b, uint64_t from, uint64_t to, bool tabs) {
    uint64_t p = from;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8(static_cast<char>(kLineFeed));
    const __m128i cr = _mm_set1_epi8(static_cast<char>(kReturn));
    const __m128i tab = _mm_set1_epi8(static_cast<char>(tabs ? kTab : kLineFeed));
    while (p + 64 <= to) {
        __m128i hit[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + p + 16 * k));
            hit[k] = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, tab));
        }
        const __m128i any = _mm_or_si128(_mm_or_si128(hit[0], hit[1]), _mm_or_si128(hit[2], hit[3]));
        if (_mm_movemask_epi8(any) != 0) {
            for (int k = 0; k < 4; ++k)
                if (const int mask = _mm_movemask_epi8(hit[k]); mask != 0)
                    return p + 16 * k + static_cast<uint64_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
        p += 64;
    }
#endif
    for (; p < to; ++p)
        if (tabs ? IsSpecial(b[p]) : IsBreak(b[p])) return p;
    return to;
}

// Where the last search for a line break past the window's edge ended: in
// a file of one long line it runs to the end of the data, and each paint
// would scan it again. Valid for one load of the buffer only.
struct BreakCache {
    ULONG loadCount = 0;  // the load the bytes belong to
    const BYTE* data = nullptr;
    uint64_t size = 0;
    uint64_t from = 0;   // a search began here ...
    uint64_t found = 0;  // ... and found the first break here (size: none)
};
thread_local BreakCache breakCache;

// The first line break at or after p, remembered across paints.
uint64_t NextBreak(const PageView& v, uint64_t p) {
    BreakCache& c = breakCache;
    if (c.loadCount == v.loadCount && c.data == v.data && c.size == v.dataSize && c.from <= p && p <= c.found)
        return c.found;
    uint64_t found = Find(v.data, p, v.dataSize, false);
    c = BreakCache{v.loadCount, v.data, v.dataSize, p, found};
    return found;
}

}  // namespace

void WalkText(PageFrame& f, const PageView& v) {
    const BYTE* b = v.data;
    const uint64_t size = v.dataSize;
    const uint64_t h = v.columnOffset;
    const LONG cw = f.metrics.charWidth;
    // Past this the rest of a row draws nothing inside the window.
    const LONG offRight = f.client.xRight + 2 * cw + 8;

    uint64_t p = v.topOffset;  // the walk position
    uint64_t q = p + h;        // start of the run not yet drawn
    uint64_t col = 0;          // columns of the line so far
    ULONG lineNo = v.topLine;  // number of the current line
    bool runDrawn = false;     // [q, ...) was drawn early, having reached 511 bytes
    bool rowDone = false;      // nothing more of this row can be seen

    auto drawRun = [&](uint64_t from, uint64_t to) {
        f.out.DrawChars(static_cast<LONG>(std::min<uint64_t>(to - from, kMaxRun)),
                        reinterpret_cast<const char*>(b + from));
    };
    // The break at p ends the line (p is left on its last byte).
    auto endLine = [&](bool visible) {
        ++lineNo;
        if (visible && p > q && !runDrawn && !rowDone) drawRun(q, p);
        EndRow(f);
        col = 0;
        runDrawn = false;
        rowDone = false;
        const BYTE ch = b[p];
        if (p + 1 < size && IsBreak(b[p + 1]) && b[p + 1] != ch) ++p;  // CR LF or LF CR: one break
        q = p + 1 + h;
    };

    while (p < size && RowsLeft(f)) {
        if (rowDone) {
            p = NextBreak(v, p);
            if (p == size) break;
            endLine(true);
            ++p;
            continue;
        }
        const bool visible = h <= col;
        const BYTE ch = b[p];
        if (v.showLineNumbers && col == 0) {
            char prefix[kLineNumberPrefixMax];
            f.out.DrawChars(FormatLineNumberPrefix(prefix, lineNo), prefix);
        }
        ++col;
        if (ch == kTab && visible) {
            if (p > q && !runDrawn) drawRun(q, p);
            runDrawn = false;
            uint64_t k = col - 1;  // columns before the tab
            uint64_t s;            // the column the byte after the tab goes into
            LONG x = 0;
            while (true) {
                s = 8 * ((k + 1) / 8) + 7;
                x = f.out.QueryPosition().x;
                const LONG gap = static_cast<LONG>(s - k) * cw;
                f.out.FillRect({x, f.band.yBottom, x + gap, f.band.yTop}, f.background);
                x += gap;
                f.out.SetPosition({x, f.baseline});
                q = ++p;
                if (x >= offRight) rowDone = true;
                if (p >= size || b[p] != kTab || rowDone) break;
                k = s;  // a tab right after a tab: the next stop on the grid
            }
            if (p >= size) break;
            col = s + 1;
        } else if (ch == kTab) {
            col = 8 * (col / 8 + 1);
        }
        if (IsBreak(b[p])) {
            endLine(visible);
            ++p;
            continue;
        }
        ++p;
        if (rowDone) continue;

        // Ordinary bytes up to the next special one only count columns. A
        // run that reaches 511 bytes is drawn at once: it is the next call
        // whatever ends it.
        const bool limited = !runDrawn && q + kMaxRun > p;
        const uint64_t stop = limited ? std::min(size, q + kMaxRun) : size;
        const uint64_t next = Find(b, p, stop, true);
        col += next - p;
        p = next;
        if (!runDrawn && p < size && p >= q + kMaxRun && !IsSpecial(b[p])) {
            drawRun(q, p);
            runDrawn = true;
            if (f.out.QueryPosition().x >= offRight) rowDone = true;
        }
    }
    if (h <= col && p > q && !runDrawn && !rowDone) drawRun(q, p);
}
