/*
 * Computes and draws the looks that dialog controls have in common, keeping no state between
 * calls. Text goes through LayoutLines, which breaks it into lines, and then DrawTextBlock, which
 * aligns and draws each line and returns the covered area. SunkenWell is built from two nested
 * Bevel calls, and IconPixels turns character rows into colours without drawing.
 */
#include "controls/DialogLook.h"

#include <algorithm>

#include "controls/DialogCodes.h"
#include "controls/FrameDrawing.h"
#include "gpi/Gpi.h"

namespace controls::look {

LONG OwnColor(HWND hwnd, ULONG rgbId, ULONG indexId, LONG fallback) {
    ULONG found = 0, value = 0;
    // found names which of the two ids the window has, and so how value is to be read: an index
    // passes unchanged, while RGB 0x00FF8000 becomes 0x01FF8000.
    if (!WinQueryPresParam(hwnd, rgbId, indexId, &found, sizeof value, &value, QPF_NOINHERIT) || !found)
        return fallback;
    // RGB values travel as indices with the "already RGB" marker.
    return found == indexId ? static_cast<LONG>(value) : static_cast<LONG>((value & 0xFFFFFF) | 0x01000000);
}

void FocusDots(HPS hps, const RECTL& r, LONG color) {
    if (r.xRight - r.xLeft < 2 || r.yTop - r.yBottom < 2) return;
    // Walking round the outline keeps the dots even at the corners.
    LONG step = 0;
    auto dot = [&](LONG x, LONG y) {
        if ((step++ & 1) == 0) draw::Fill(hps, x, y, x + 1, y + 1, color);
    };
    // Each side leaves out the corners already visited, so every pixel is counted once. The total,
    // 2w + 2h - 4, is even (10 for 4 by 3), so the last pixel stays blank beside the first dot.
    for (LONG x = r.xLeft; x < r.xRight; ++x) dot(x, r.yTop - 1);
    for (LONG y = r.yTop - 2; y >= r.yBottom; --y) dot(r.xRight - 1, y);
    for (LONG x = r.xRight - 2; x >= r.xLeft; --x) dot(x, r.yBottom);
    for (LONG y = r.yBottom + 1; y < r.yTop - 1; ++y) dot(r.xLeft, y);
}

void Bevel(HPS hps, const RECTL& r, LONG topLeft, LONG bottomRight) {
    draw::Fill(hps, r.xLeft, r.yBottom, r.xRight, r.yBottom + 1, bottomRight);
    draw::Fill(hps, r.xRight - 1, r.yBottom, r.xRight, r.yTop, bottomRight);
    // Drawn after the bottom and right lines, so topLeft also colours the top right and bottom
    // left corner pixels.
    draw::Fill(hps, r.xLeft, r.yTop - 1, r.xRight, r.yTop, topLeft);
    draw::Fill(hps, r.xLeft, r.yBottom, r.xLeft + 1, r.yTop, topLeft);
}

RECTL SunkenWell(HPS hps, const RECTL& r) {
    Bevel(hps, r, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT);
    RECTL inner{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
    Bevel(hps, inner, SYSCLR_BUTTONDEFAULT, SYSCLR_BUTTONMIDDLE);
    // Two one-pixel rings are gone by now, which is what kWellBorder states: a 100 by 20 rectangle
    // leaves 96 by 16.
    return RECTL{inner.xLeft + 1, inner.yBottom + 1, inner.xRight - 1, inner.yTop - 1};
}

std::vector<std::string> LayoutLines(const std::string& font, const std::string& text, LONG width, bool wordBreak) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (!wordBreak) {
            lines.push_back(para);
        } else {
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t blank = para.find(' ', i);
                size_t end = blank == std::string::npos ? para.size() : blank;
                std::string word = para.substr(i, end - i);
                std::string candidate = line.empty() ? word : line + " " + word;
                // The width is measured without the "~" marks, since they take no room when drawn
                // as mnemonics. A word on an empty line is taken unmeasured, so an overlong word
                // cannot loop or vanish.
                if (!line.empty() && gpi::TextWidth(font, StripMnemonic(candidate, nullptr), true) > width) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                // Skips one blank only. A second blank yields an empty word, which adds a blank to
                // the line, so inner runs of blanks survive.
                i = end + 1;
            }
            lines.push_back(line);
        }
        // Checked after the push, so an empty text still gives one line and a final line feed
        // gives an empty last line. DrawTextBlock relies on having at least one.
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

RECTL DrawTextBlock(HPS hps, const std::string& font, const RECTL& r, const std::string& text, LONG color,
                    ULONG flags) {
    gpi::FontInfo fi = gpi::QueryFontInfo(font);
    bool mnemonics = (flags & DT_MNEMONIC) != 0;
    std::vector<std::string> lines = LayoutLines(font, text, r.xRight - r.xLeft, (flags & DT_WORDBREAK) != 0);
    // The block runs from the first line's ascender to the last line's
    // descender; the external leading lies between lines only.
    LONG n = static_cast<LONG>(lines.size());
    // With line height 16, ascender 12 and descender 3, two lines take 31. Centred in a height of
    // 51, the first baseline is 51 - 10 - 12 = 29 and the second 13, leaving 10 above and below.
    LONG inked = (n - 1) * fi.lineHeight + fi.ascender + fi.descender;
    LONG baseline;
    if (flags & DT_VCENTER)
        baseline = r.yTop - (r.yTop - r.yBottom - inked) / 2 - fi.ascender;
    else if (flags & DT_BOTTOM)
        baseline = r.yBottom + fi.descender + (n - 1) * fi.lineHeight;
    else
        baseline = r.yTop - fi.ascender;
    // Left and right start swapped, so the first line's extent replaces both. Top and bottom are
    // fixed here, before the loop moves the baseline.
    RECTL covered{r.xRight, baseline - (n - 1) * fi.lineHeight - fi.descender, r.xLeft, baseline + fi.ascender};
    for (const std::string& raw : lines) {
        int mnemonic = -1;
        std::string line = mnemonics ? StripMnemonic(raw, &mnemonic) : raw;
        LONG width = gpi::TextWidth(font, line, true);
        LONG x = r.xLeft;
        if (flags & DT_CENTER)
            x = r.xLeft + (r.xRight - r.xLeft - width) / 2;
        else if (flags & DT_RIGHT)
            x = r.xRight - width;
        draw::MnemonicText(hps, font, x, baseline, line, mnemonic, color);
        covered.xLeft = std::min(covered.xLeft, x);
        covered.xRight = std::max(covered.xRight, x + width);
        baseline -= fi.lineHeight;
    }
    if (covered.xRight < covered.xLeft) covered.xRight = covered.xLeft;
    return covered;
}

std::vector<uint32_t> IconPixels(const ICONDEF& icon) {
    // Pixels start as 0, fully transparent, and stay so where a row is null or too short or its
    // character has no palette entry. The first matching entry wins.
    std::vector<uint32_t> px(static_cast<size_t>(icon.cx) * icon.cy, 0);
    for (USHORT y = 0; y < icon.cy && icon.rows; ++y) {
        const char* row = icon.rows[y];
        for (USHORT x = 0; row && x < icon.cx && row[x]; ++x) {
            for (ULONG i = 0; i < icon.paletteCount; ++i) {
                if (icon.palette[i].key == row[x]) {
                    px[static_cast<size_t>(y) * icon.cx + x] = icon.palette[i].argb;
                    break;
                }
            }
        }
    }
    return px;
}

}  // namespace controls::look
