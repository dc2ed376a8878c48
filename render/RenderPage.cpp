/*
 * Paints one page of the buffer onto a drawing surface whose y grows upward, and formats the hex
 * digits and line numbers that rows show. RenderPageOn copies the view state under the view lock,
 * sets up a PageFrame at the top row and hands both to the text or hex walk. The walk draws
 * characters and ends rows through EndRow, which moves the shared frame down; ClosePage then fills
 * what is left.
 */
#include "render/RenderPage.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "document/FileBuffer.h"
#include "render/PageFrame.h"
#include "settings/DisplaySettings.h"

void StartRow(PageFrame& f) {
    if (f.metrics.leading <= 0 || !RowsLeft(f)) return;
    // The last band may be cut at the bottom edge to less than the leading; the strip then stops
    // at the band.
    const LONG bottom = std::max(f.band.yBottom, f.band.yTop - f.metrics.leading);
    f.out.FillRect({f.rowStartX, bottom, f.client.xRight, f.band.yTop}, f.background);
}

void EndRow(PageFrame& f) {
    // The surface's position tells where the row's text ended; no width is computed here.
    const POINTL at = f.out.QueryPosition();
    f.out.FillRect({at.x, f.band.yBottom, f.client.xRight, f.band.yTop}, f.background);
    if (f.band.yTop > 0) {
        f.band.yTop = f.band.yBottom;
        // The band stops at 0: with height 50 and lineHeight 20 it runs 50-30, 30-10, 10-0.
        f.band.yBottom = std::max<LONG>(0, f.band.yBottom - f.metrics.lineHeight);
    }
    // Unlike the band, the baseline is not clamped: falling to 0 or below is what makes RowsLeft
    // end the walk.
    f.baseline -= f.metrics.lineHeight;
    f.out.SetPosition({f.rowStartX, f.baseline});
    StartRow(f);
}

void ClosePage(PageFrame& f) {
    const POINTL at = f.out.QueryPosition();
    f.out.FillRect({at.x, f.band.yBottom, f.client.xRight, f.band.yTop}, f.background);
    if (f.band.yTop > 0) f.out.FillRect({f.client.xLeft, 0, f.client.xRight, f.band.yBottom}, f.background);
}

void RenderPage(HPS hps, const RECTL& clientRect, const FONTMETRICS& metrics) {
    PresentationSurface surface(hps);
    RenderPageOn(surface, clientRect, metrics);
}

void RenderPageOn(DrawingSurface& out, const RECTL& client, const FONTMETRICS& fm) {
    PageView view;
    {
        std::lock_guard<std::recursive_mutex> lock(ViewLock());
        view = {ViewState.mode,
                ViewState.topOffset,
                ViewState.topLine,
                ViewState.columnOffset,
                ViewState.showLineNumbers,
                FileBuffer.base,
                FileBuffer.base ? FileBuffer.dataSize : 0,
                FileBuffer.loadCount};
    }
    const RowMetrics m{fm.lExternalLeading + fm.lMaxBaselineExt, fm.lMaxDescender, fm.lAveCharWidth,
                       8 * fm.lAveCharWidth, fm.lExternalLeading};
    const LONG background = DisplaySettings.backgroundColor;

    // A font that reports no height or width (none could be opened) would
    // divide by zero below: the page is only background then.
    if (m.lineHeight <= 0 || m.charWidth <= 0) {
        out.FillRect(client, background);
        std::lock_guard<std::recursive_mutex> lock(ViewLock());
        ViewState.pageRows = 0;
        ViewState.pageColumns = 0;
        return;
    }

    PageFrame frame{out,
                    client,
                    m,
                    background,
                    {client.xLeft, client.yTop - m.lineHeight, client.xRight, client.yTop},
                    client.yTop - m.lineHeight + m.descender,
                    client.xLeft + 3};
    // Row fills begin at rowStartX, so the three-pixel left margin is filled here once, for the
    // full height.
    out.FillRect({client.xLeft, client.yBottom, client.xLeft + 3, client.yTop}, background);
    out.SetPosition({frame.rowStartX, frame.baseline});
    const LONG pageColumns = (client.xRight - client.xLeft) / m.charWidth - 1;
    out.SetCharAttrs({DisplaySettings.foregroundColor, background, FM_OVERPAINT, BM_OVERPAINT});
    const LONG pageRows = client.yTop / m.lineHeight - 1;
    {
        std::lock_guard<std::recursive_mutex> lock(ViewLock());
        ViewState.pageColumns = pageColumns;
        ViewState.pageRows = pageRows;
    }
    // EndRow starts only the rows after it, so the first needs its own call.
    StartRow(frame);

    if (view.mode == ViewMode::Hex) {
        WalkHex(frame, view);
    } else {
        WalkText(frame, view);
    }
    ClosePage(frame);
}

LONG AppendHexDigits(char* out, ULONG value, int n) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const int digits = 2 * n;
    // For value 0x1A2B and n = 2 the shifts are 12, 8, 4, 0, giving "1A2B"; no terminating zero is
    // written.
    for (int i = 0; i < digits; ++i) out[i] = kDigits[(value >> (4 * (digits - 1 - i))) & 0xF];
    out[digits] = ' ';
    return digits + 1;
}

char PrintableChar(BYTE byte) { return byte < 0x20 ? '~' : static_cast<char>(byte); }

int FormatLineNumberPrefix(char* out, ULONG n) {
    char digits[16];
    const int count = std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(n));
    // 42 gets five blanks; 12345678 gets none and makes a prefix of ten characters.
    const int blanks = std::max(0, 7 - count);
    int len = 0;
    for (int i = 0; i < blanks; ++i) out[len++] = ' ';
    for (int i = 0; i < count; ++i) out[len++] = digits[i];
    out[len++] = ':';
    out[len++] = ' ';
    return len;
}
