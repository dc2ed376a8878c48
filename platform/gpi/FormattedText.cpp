/*
 * Turns a text into placed lines, each step working on the result of the one before.
 * DecodeFormatted makes the characters, BreakLines groups them by index into lines, PlaceLines
 * decides how many are shown and at what height, and LineLeft and TextExtent work out the
 * horizontal edges. The source offset set in decoding is carried through to TextBlock::drawn,
 * which tells how much of the text was used. No state is kept between calls.
 */
#include "gpi/FormattedText.h"

#include <algorithm>

#include "api/win.h"
#include "gpi/TextCodePage.h"

namespace gpi {

namespace {

bool IsBreak(char32_t c) { return c == '\n' || c == '\r'; }

}  // namespace

std::vector<TextChar> DecodeFormatted(std::string_view source, bool mnemonics) {
    const bool utf8 = IsValidUtf8(source);
    const std::vector<char32_t> decoded = DecodeText(source, utf8);
    // Map each character back to the source byte after it.
    std::vector<size_t> ends;
    ends.reserve(decoded.size());
    if (utf8) {
        // A character ends where the next byte is not a continuation byte (binary 10xxxxxx). The
        // bytes C3 A9 7E 78, "é~x", give the ends 2, 3 and 4, one for each decoded character.
        for (size_t i = 0; i < source.size(); ++i)
            if (i + 1 == source.size() || (static_cast<unsigned char>(source[i + 1]) & 0xC0) != 0x80)
                ends.push_back(i + 1);
    } else {
        for (size_t i = 0; i < source.size(); ++i) ends.push_back(i + 1);
    }
    std::vector<TextChar> chars;
    for (size_t i = 0; i < decoded.size(); ++i) {
        if (mnemonics && decoded[i] == '~') {
            if (i + 1 < decoded.size() && decoded[i + 1] == '~') {
                chars.push_back({'~', false, ends[i + 1]});
                ++i;
            } else if (i + 1 < decoded.size() && !IsBreak(decoded[i + 1])) {
                chars.push_back({decoded[i + 1], true, ends[i + 1]});
                ++i;
            }
            // A "~" that marks nothing is dropped alone; a line break after it is handled by the
            // next pass.
            continue;
        }
        chars.push_back({decoded[i], false, ends[i]});
    }
    return chars;
}

// With every advance 10 and a box of 75, "one two three" breaks at the "t" of "three": width is 80
// by then, so the line goes back to lastFit, "one two" with width 70. The next line starts after
// the blank. An empty text still gives one empty line, which PlaceLines relies on.
std::vector<TextLine> BreakLines(const std::vector<TextChar>& chars, const std::function<LONG(char32_t)>& advance,
                                 LONG boxWidth, bool wordBreak) {
    std::vector<TextLine> lines;
    size_t i = 0;
    while (true) {
        TextLine line;
        line.begin = i;
        LONG width = 0;
        size_t lastFit = i;  // end of the last whole word that fits
        LONG lastFitWidth = 0;
        bool broke = false;
        while (i < chars.size() && !IsBreak(chars[i].ch)) {
            const LONG w = advance(chars[i].ch);
            // Blanks never cause a break. Requiring lastFit to be past the line's start keeps an
            // overlong first word whole and makes sure each line moves forward.
            if (wordBreak && chars[i].ch != ' ' && width + w > boxWidth && lastFit > line.begin) {
                broke = true;
                break;
            }
            width += w;
            ++i;
            if (wordBreak && (i == chars.size() || chars[i].ch == ' ' || IsBreak(chars[i].ch)))
                lastFit = i, lastFitWidth = width;
        }
        if (broke) {
            line.end = lastFit;
            line.width = lastFitWidth;
            i = lastFit;
            while (i < chars.size() && chars[i].ch == ' ') ++i;
        } else {
            line.end = i;
            line.width = width;
            if (i < chars.size()) {
                // A line break: CR LF counts as one.
                const bool crlf = chars[i].ch == '\r' && i + 1 < chars.size() && chars[i + 1].ch == '\n';
                i += crlf ? 2 : 1;
            }
        }
        // Blanks at the end of a broken line take no room.
        while (line.end > line.begin && chars[line.end - 1].ch == ' ' && (broke || wordBreak)) {
            line.width -= advance(chars[line.end - 1].ch);
            --line.end;
        }
        // Counts the line break or skipped blanks too, since i already stands after them.
        line.consumed = i == 0 ? 0 : chars[i - 1].source;
        lines.push_back(line);
        if (!wordBreak || i >= chars.size()) break;
    }
    return lines;
}

// Needs at least one line, as it reads the last shown one. With a box 50 high, a line height of 16
// and five lines, 50 / 16 shows 3 lines, 48 high; DT_VCENTER puts the top 1 below yTop.
TextBlock PlaceLines(const std::vector<TextLine>& lines, LONG lineHeight, const RECTL& rect, ULONG flags) {
    TextBlock block;
    block.lineHeight = lineHeight;
    const LONG boxHeight = rect.yTop - rect.yBottom;
    block.shown = lines.size();
    if (lineHeight > 0 && lines.size() > 1)
        block.shown =
            std::clamp<size_t>(static_cast<size_t>(std::max<LONG>(0, boxHeight) / lineHeight), 1, lines.size());
    block.height = static_cast<LONG>(block.shown) * lineHeight;
    block.top = rect.yTop;
    if (flags & DT_VCENTER) {
        block.top = rect.yTop - (boxHeight - block.height) / 2;
    } else if (flags & DT_BOTTOM) {
        block.top = rect.yBottom + block.height;
    }
    block.drawn = static_cast<LONG>(lines[block.shown - 1].consumed);
    return block;
}

LONG LineLeft(const TextLine& line, const RECTL& rect, ULONG flags) {
    // A line wider than the rectangle gives a negative offset and sticks out on both sides.
    if (flags & DT_CENTER) return rect.xLeft + (rect.xRight - rect.xLeft - line.width) / 2;
    if (flags & DT_RIGHT) return rect.xRight - line.width;
    return rect.xLeft;
}

RECTL TextExtent(const std::vector<TextLine>& lines, const TextBlock& block, const RECTL& rect, ULONG flags) {
    RECTL extent{0, block.top - block.height, 0, block.top};
    for (size_t k = 0; k < block.shown; ++k) {
        const LONG left = LineLeft(lines[k], rect, flags);
        // The first line sets both edges; starting from the zeros above would stretch the extent
        // to x = 0.
        extent.xLeft = k == 0 ? left : std::min(extent.xLeft, left);
        extent.xRight = k == 0 ? left + lines[k].width : std::max(extent.xRight, left + lines[k].width);
    }
    return extent;
}

}  // namespace gpi
