// The text walk skips what cannot be seen; here it is compared with the
// rules applied one byte at a time, on random texts, by what each draws
// inside the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "RecordingSurface.h"

namespace {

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
        ASSERT_LE(count, 511);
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

// The page as its rules read, one byte at a time (a tab right after a
// visible tab expands to the next stop, like every tab).
void ReferencePage(DrawingSurface& out, const RECTL& c, const FONTMETRICS& fm) {
    const LONG lh = fm.lExternalLeading + fm.lMaxBaselineExt, cw = fm.lAveCharWidth;
    const LONG bg = DisplaySettings.backgroundColor;
    RECTL band{c.xLeft, c.yTop - lh, c.xRight, c.yTop};
    LONG baseline = c.yTop - lh + fm.lMaxDescender;
    out.FillRect({c.xLeft, c.yBottom, c.xLeft + 3, c.yTop}, bg);
    out.SetPosition({c.xLeft + 3, baseline});
    out.SetCharAttrs({DisplaySettings.foregroundColor, bg, FM_OVERPAINT, BM_OVERPAINT});
    // The strip of external leading at the top of a row's band, which the
    // character cells do not cover, is filled before the row's text.
    auto startRow = [&] {
        if (fm.lExternalLeading > 0 && baseline > 0)
            out.FillRect({c.xLeft + 3, std::max(band.yBottom, band.yTop - fm.lExternalLeading), c.xRight, band.yTop}, bg);
    };
    startRow();
    auto endRow = [&] {
        const POINTL at = out.QueryPosition();
        out.FillRect({at.x, band.yBottom, c.xRight, band.yTop}, bg);
        if (band.yTop > 0) {
            band.yTop = band.yBottom;
            band.yBottom = std::max<LONG>(0, band.yBottom - lh);
        }
        baseline -= lh;
        out.SetPosition({c.xLeft + 3, baseline});
        startRow();
    };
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
            endRow();
            col = 0;
            if (p + 1 < size && (b[p + 1] == '\r' || b[p + 1] == '\n') && b[p + 1] != b[p]) ++p;
            q = p + 1 + h;
        }
        ++p;
    }
    if (h <= col && p > q) draw(q, p);
    const POINTL at = out.QueryPosition();
    out.FillRect({at.x, band.yBottom, c.xRight, band.yTop}, bg);
    if (band.yTop > 0) out.FillRect({c.xLeft, 0, c.xRight, band.yBottom}, bg);
}

std::string RandomText(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 99), length(0, 3000), longLine(0, 9);
    std::string s;
    const int n = length(rng);
    for (int i = 0; i < n; ++i) {
        const int k = kind(rng);
        if (k < 6) {
            s += '\t';
        } else if (k < 9) {
            s += '\n';
        } else if (k < 11) {
            s += '\r';
        } else if (k == 11 && longLine(rng) == 0) {
            s += std::string(700, 'L');  // past the 511 cut and the right edge
        } else {
            s += static_cast<char>('a' + k % 26);
        }
    }
    return s;
}

TEST(TextWalk, DrawsWhatTheByteByByteRulesDraw) {
    std::mt19937 rng(20240611);
    const RECTL clients[] = {{0, 0, 640, 480}, {0, 0, 40, 100}, {0, 0, 5000, 300}, {0, 0, 100, 18}, {0, 0, 2, 50}};
    const ULONG offsets[] = {0, 1, 5, 9, 64, 511};
    for (int round = 0; round < 400; ++round) {
        Page page(RandomText(rng));
        ViewState.columnOffset = offsets[round % 6];
        ViewState.showLineNumbers = round % 3 == 0;
        ViewState.topLine = 1 + round * 97;
        if (!page.data.empty() && round % 4 == 1) ViewState.topOffset = rng() % page.data.size();
        const RECTL client = clients[round % 5];
        const FONTMETRICS fm = round % 2 ? Metrics() : Metrics(13, 3, 3, 1);
        VisibleSurface actual(client, fm.lAveCharWidth), expected(client, fm.lAveCharWidth);
        RenderPageOn(actual, client, fm);
        ReferencePage(expected, client, fm);
        ASSERT_EQ(actual.effects, expected.effects) << "round " << round;
    }
}

}  // namespace
