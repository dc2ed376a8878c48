// The pages of both modes as their rules read, one byte at a time, and a
// surface that records only what can change a pixel of the client: what
// the renderers are held to, by the unit tests and by the fuzz target.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "document/FileBuffer.h"
#include "render/RecordingSurface.h"
#include "render/RenderPage.h"
#include "settings/DisplaySettings.h"
#include "view/ViewState.h"

namespace render_reference {

// Records what can change a pixel of the client: fills cut to the client,
// and the characters of each draw whose cells start inside it.
struct VisibleSurface : DrawingSurface {
    VisibleSurface(RECTL c, LONG w) : client(c), charWidth(w) {}
    void FillRect(const RECTL& r, LONG color) override {
        const RECTL cut{std::max(r.xLeft, client.xLeft), std::max(r.yBottom, client.yBottom),
                        std::min(r.xRight, client.xRight), std::min(r.yTop, client.yTop)};
        if (cut.xLeft < cut.xRight && cut.yBottom < cut.yTop)
            effects.push_back("fill " + RecordingSurface::Rect(cut) + " " + std::to_string(color));
    }
    void SetPosition(POINTL p) override { position = p; }
    POINTL QueryPosition() override { return position; }
    void DrawChars(LONG count, const char* bytes) override {
        if (count > 511) effects.push_back("too long a run");
        LONG visible = 0;
        while (visible < count && position.x + visible * charWidth < client.xRight) ++visible;
        if (visible > 0)
            effects.push_back("draw " + std::to_string(position.x) + " " + std::to_string(position.y) + " " +
                              std::string(bytes, static_cast<size_t>(visible)));
        position.x += count * charWidth;
    }
    void SetCharAttrs(const CHARBUNDLE&) override { effects.push_back("attrs"); }

    RECTL client;                      // the window
    LONG charWidth;                    // position moved per character
    POINTL position{0, 0};             // the current position
    std::vector<std::string> effects;  // what reaches the window, in order
};

// The frame both pages share: the client's 3-pixel left margin, then rows
// of one line height from the top, each band filled to the right of its
// text and the client below the last row.
struct ReferenceRows {
    ReferenceRows(DrawingSurface& surface, const RECTL& client, const FONTMETRICS& metrics)
        : out(surface),
          c(client),
          fm(metrics),
          lh(metrics.lExternalLeading + metrics.lMaxBaselineExt),
          bg(DisplaySettings.backgroundColor),
          band{client.xLeft, client.yTop - lh, client.xRight, client.yTop},
          baseline(client.yTop - lh + metrics.lMaxDescender) {}

    // Starts the first row; false, with the client filled, for a font of
    // no height or width.
    bool Begin() {
        if (lh <= 0 || fm.lAveCharWidth <= 0) {
            out.FillRect(c, bg);
            return false;
        }
        out.FillRect({c.xLeft, c.yBottom, c.xLeft + 3, c.yTop}, bg);
        out.SetPosition({c.xLeft + 3, baseline});
        out.SetCharAttrs({DisplaySettings.foregroundColor, bg, FM_OVERPAINT, BM_OVERPAINT});
        StartRow();
        return true;
    }
    // Ends the row where the position is and starts the next.
    void NextRow() {
        const POINTL at = out.QueryPosition();
        out.FillRect({at.x, band.yBottom, c.xRight, band.yTop}, bg);
        if (band.yTop > 0) {
            band.yTop = band.yBottom;
            band.yBottom = std::max<LONG>(0, band.yBottom - lh);
        }
        baseline -= lh;
        out.SetPosition({c.xLeft + 3, baseline});
        StartRow();
    }
    // Ends the last row and fills the client below it.
    void Finish() {
        const POINTL at = out.QueryPosition();
        out.FillRect({at.x, band.yBottom, c.xRight, band.yTop}, bg);
        if (band.yTop > 0) out.FillRect({c.xLeft, 0, c.xRight, band.yBottom}, bg);
    }

    DrawingSurface& out;
    const RECTL c;          // the client
    const FONTMETRICS& fm;  // the font's
    const LONG lh;          // the line height
    const LONG bg;          // the background colour
    RECTL band;             // the row's band
    LONG baseline;          // the row's baseline

private:
    // The strip of external leading at the top of a row's band, which the
    // character cells do not cover, is filled before the row's text.
    void StartRow() {
        if (fm.lExternalLeading > 0 && baseline > 0)
            out.FillRect({c.xLeft + 3, std::max(band.yBottom, band.yTop - fm.lExternalLeading), c.xRight, band.yTop},
                         bg);
    }
};

// The page as its rules read, one byte at a time (a tab right after a
// visible tab expands to the next stop, like every tab).
inline void ReferencePage(DrawingSurface& out, const RECTL& c, const FONTMETRICS& fm) {
    ReferenceRows rows(out, c, fm);
    if (!rows.Begin()) return;
    const LONG cw = fm.lAveCharWidth, bg = rows.bg;
    const RECTL& band = rows.band;
    const LONG& baseline = rows.baseline;
    const BYTE* b = FileBuffer.base;
    const uint64_t size = FileBuffer.dataSize, h = ViewState.columnOffset;
    auto draw = [&](uint64_t from, uint64_t to) {
        out.DrawChars(static_cast<LONG>(std::min<uint64_t>(to - from, 511)), reinterpret_cast<const char*>(b + from));
    };
    uint64_t p = ViewState.topOffset, q = p + h, col = 0;
    ULONG lineNo = ViewState.topLine;
    while (p < size && baseline > 0) {
        const bool visible = h <= col;
        const BYTE ch = b[p];
        if (ViewState.showLineNumbers && col == 0) {
            char prefix[kLineNumberPrefixMax];
            out.DrawChars(FormatLineNumberPrefix(prefix, lineNo), prefix);
        }
        ++col;
        if (ch == '\t' && visible) {
            if (p > q) draw(q, p);
            uint64_t k = col - 1, s;
            for (;;) {
                s = 8 * ((k + 1) / 8) + 7;
                const LONG x = out.QueryPosition().x;
                out.FillRect({x, band.yBottom, x + static_cast<LONG>(s - k) * cw, band.yTop}, bg);
                out.SetPosition({x + static_cast<LONG>(s - k) * cw, baseline});
                q = ++p;
                if (p >= size || b[p] != '\t') break;
                k = s;
            }
            if (p >= size) break;
            col = s + 1;
        } else if (ch == '\t') {
            col = 8 * (col / 8 + 1);
        }
        if (b[p] == '\r' || b[p] == '\n') {
            ++lineNo;
            if (visible && p > q) draw(q, p);
            rows.NextRow();
            col = 0;
            if (p + 1 < size && (b[p + 1] == '\r' || b[p + 1] == '\n') && b[p + 1] != b[p]) ++p;
            q = p + 1 + h;
        }
        ++p;
    }
    if (h <= col && p > q) draw(q, p);
    rows.Finish();
}

// The hex page as its rules read: rows of sixteen bytes from the top
// offset plus the horizontal offset (the last byte when that lies past
// the end), each the offset's halves, the bytes in four groups and the
// bytes as characters, drawn with one call; the frame as in text mode.
inline void ReferenceHexPage(DrawingSurface& out, const RECTL& c, const FONTMETRICS& fm) {
    ReferenceRows rows(out, c, fm);
    if (!rows.Begin()) return;
    const BYTE* b = FileBuffer.base;
    const uint64_t size = b ? FileBuffer.dataSize : 0;
    uint64_t p = ViewState.topOffset + uint64_t{ViewState.columnOffset};
    if (size > 0 && p >= size) p = size - 1;
    while (size > 0 && p < size && rows.baseline > 0) {
        const uint64_t n = std::min<uint64_t>(16, size - p);
        char text[128];
        int len = std::snprintf(text, sizeof text, "%04X %04X  = ", static_cast<unsigned>((p >> 16) & 0xFFFF),
                                static_cast<unsigned>(p & 0xFFFF));
        for (uint64_t i = 0; i < n; ++i) {
            if (i == 4 || i == 12) len += std::snprintf(text + len, sizeof text - len, " ");
            if (i == 8) len += std::snprintf(text + len, sizeof text - len, ". ");
            len += std::snprintf(text + len, sizeof text - len, "%02X ", b[p + i]);
        }
        while (len < 66) text[len++] = ' ';
        for (uint64_t i = 0; i < n; ++i) {
            text[len++] = b[p + i] < 0x20 ? '~' : static_cast<char>(b[p + i]);
            if (i == 3 || i == 7 || i == 11) text[len++] = ' ';
        }
        out.DrawChars(len, text);
        p += n;
        if (n < 16) break;
        rows.NextRow();
    }
    rows.Finish();
}

}  // namespace render_reference
