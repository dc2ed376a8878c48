// Fills, lines, boxes, borders, formatted text and images: the drawing
// helpers of the window services and the controls.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "api/win.h"
#include "gpi/Cp850.h"
#include "gpi/PresentationSpace.h"

using gpi::Box;
using gpi::Font;
using gpi::PresentationSpace;

namespace {

void FillWindowRect(PresentationSpace& ps, const RECTL& r, uint32_t rgb) {
    if (r.xLeft >= r.xRight || r.yBottom >= r.yTop) return;
    ps.MakeRaster().Fill(ps.ToBox(r), rgb);
}

// Restores the clips of a space when drawing confined to a box ends.
class ConfinedClip {
public:
    ConfinedClip(PresentationSpace& ps, const Box& box) : ps_(ps), clips_(ps.clips), bounds_(ps.clipBounds) {
        ps.IntersectClip(box);
    }
    ~ConfinedClip() {
        ps_.clips = std::move(clips_);
        ps_.clipBounds = bounds_;
    }

private:
    PresentationSpace& ps_;      // the space whose clips are narrowed
    std::vector<Box> clips_;     // its clips before
    Box bounds_;                 // and their bounds
};

// One character of a formatted text.
struct TextChar {
    char32_t ch;     // the character
    bool mnemonic;   // underlined: it followed a "~"
    size_t source;   // index of the byte after it in the source text
};

// A line of a formatted text.
struct TextLine {
    size_t begin = 0;            // first character
    size_t end = 0;              // one past the last drawn character
    size_t consumed = 0;         // source bytes used up to and including the line break
    LONG width = 0;              // advance of the drawn characters
};

bool IsBreak(char32_t c) { return c == '\n' || c == '\r'; }

}  // namespace

BOOL WinFillRect(HPS hps, const RECTL* rect, LONG color) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || !rect) return FALSE;
    FillWindowRect(*ps, *rect, gpi::BackgroundRgb(color));
    return TRUE;
}

LONG WinDrawText(HPS hps, LONG count, PCSZ text, PRECTL rect, LONG foreColor, LONG backColor, ULONG flags) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || !rect || !text) return 0;
    const size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    const std::string_view source(text, length);
    Font* font = ps->CurrentFont();
    if (!font) return 0;
    const gpi::FontPixelMetrics& m = font->Metrics();
    if (flags & DT_TEXTATTRS) foreColor = ps->charColor, backColor = ps->charBackColor;

    // Characters, with the mnemonic marks taken out. Window texts are shown
    // as UTF-8 when they are valid UTF-8 (file names), else as code page 850.
    const bool utf8 = gpi::IsValidUtf8(source);
    std::vector<TextChar> chars;
    {
        std::vector<char32_t> decoded = gpi::DecodeText(source, utf8);
        // Map each character back to the source byte after it.
        std::vector<size_t> ends;
        ends.reserve(decoded.size());
        if (utf8) {
            for (size_t i = 0; i < source.size(); ++i)
                if (i + 1 == source.size() || (static_cast<unsigned char>(source[i + 1]) & 0xC0) != 0x80) ends.push_back(i + 1);
        } else {
            for (size_t i = 0; i < source.size(); ++i) ends.push_back(i + 1);
        }
        for (size_t i = 0; i < decoded.size(); ++i) {
            if ((flags & DT_MNEMONIC) && decoded[i] == '~') {
                if (i + 1 < decoded.size() && decoded[i + 1] == '~') {
                    chars.push_back({'~', false, ends[i + 1]});
                    ++i;
                } else if (i + 1 < decoded.size() && !IsBreak(decoded[i + 1])) {
                    chars.push_back({decoded[i + 1], true, ends[i + 1]});
                    ++i;
                }
                continue;
            }
            chars.push_back({decoded[i], false, ends[i]});
        }
    }
    auto advanceOf = [&](const TextChar& c) { return c.ch == '\t' ? font->CharGlyph(' ').advance : font->CharGlyph(c.ch).advance; };

    // Lines: one unless DT_WORDBREAK; with it, as many as the text needs,
    // broken at blanks (a word wider than the rectangle stands alone).
    const LONG boxWidth = rect->xRight - rect->xLeft;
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
            const LONG w = advanceOf(chars[i]);
            if ((flags & DT_WORDBREAK) && chars[i].ch != ' ' && width + w > boxWidth && lastFit > line.begin) {
                broke = true;
                break;
            }
            width += w;
            ++i;
            if ((flags & DT_WORDBREAK) && (i == chars.size() || chars[i].ch == ' ' || IsBreak(chars[i].ch)))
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
        while (line.end > line.begin && chars[line.end - 1].ch == ' ' && (broke || (flags & DT_WORDBREAK))) {
            line.width -= advanceOf(chars[line.end - 1]);
            --line.end;
        }
        line.consumed = i == 0 ? 0 : chars[i - 1].source;
        lines.push_back(line);
        if (!(flags & DT_WORDBREAK) || i >= chars.size()) break;
    }

    const LONG lineHeight = m.ascender + m.descender + ((flags & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    const LONG boxHeight = rect->yTop - rect->yBottom;
    // As many lines as fit, and always the first.
    size_t shown = lines.size();
    if (lineHeight > 0 && lines.size() > 1)
        shown = std::clamp<size_t>(static_cast<size_t>(std::max<LONG>(0, boxHeight) / lineHeight), 1, lines.size());
    const LONG blockHeight = static_cast<LONG>(shown) * lineHeight;
    LONG top = rect->yTop;
    if (flags & DT_VCENTER) {
        top = rect->yTop - (boxHeight - blockHeight) / 2;
    } else if (flags & DT_BOTTOM) {
        top = rect->yBottom + blockHeight;
    }
    auto lineLeft = [&](const TextLine& line) {
        if (flags & DT_CENTER) return rect->xLeft + (boxWidth - line.width) / 2;
        if (flags & DT_RIGHT) return rect->xRight - line.width;
        return rect->xLeft;
    };
    const LONG drawn = static_cast<LONG>(lines[shown - 1].consumed);

    if (flags & DT_QUERYEXTENT) {
        RECTL extent{0, top - blockHeight, 0, top};
        for (size_t k = 0; k < shown; ++k) {
            const LONG left = lineLeft(lines[k]);
            extent.xLeft = k == 0 ? left : std::min(extent.xLeft, left);
            extent.xRight = k == 0 ? left + lines[k].width : std::max(extent.xRight, left + lines[k].width);
        }
        *rect = extent;
        return drawn;
    }

    if (flags & DT_ERASERECT) FillWindowRect(*ps, *rect, gpi::BackgroundRgb(backColor));
    const uint32_t fg = gpi::ForegroundRgb(foreColor);
    const uint32_t alpha = (flags & DT_HALFTONE) ? 110 : 255;
    ConfinedClip confined(*ps, ps->ToBox(*rect));
    for (size_t k = 0; k < shown; ++k) {
        const TextLine& line = lines[k];
        const LONG baseline = top - static_cast<LONG>(k) * lineHeight - m.ascender;
        LONG x = lineLeft(line);
        const LONG lineStart = x;
        std::vector<const TextChar*> run;
        for (size_t c = line.begin; c < line.end; ++c) run.push_back(&chars[c]);
        auto glyphOf = [&](const TextChar* c) -> const gpi::Glyph& {
            return font->CharGlyph(c->ch == '\t' ? char32_t{' '} : c->ch);
        };
        gpi::DrawChars(*ps, *font, x, baseline, run, glyphOf, fg, nullptr, true, alpha);
        gpi::Raster raster = ps->MakeRaster();
        const LONG underTop = baseline - m.underscorePosition + 1;
        for (const TextChar* c : run) {
            const LONG w = glyphOf(c).advance;
            if (c->mnemonic) raster.Fill(ps->ToBox({x, underTop - m.underscoreSize, x + w, underTop}), fg);
            x += w;
        }
        if (flags & DT_UNDERSCORE) raster.Fill(ps->ToBox({lineStart, underTop - m.underscoreSize, x, underTop}), fg);
        if (flags & DT_STRIKEOUT) {
            const LONG bottom = baseline + m.strikeoutPosition;
            raster.Fill(ps->ToBox({lineStart, bottom, x, bottom + m.strikeoutSize}), fg);
        }
    }
    return drawn;
}

BOOL WinDrawBorder(HPS hps, const RECTL* rect, LONG cx, LONG cy, LONG foreColor, LONG backColor, ULONG flags) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || !rect) return FALSE;
    const RECTL r = *rect;
    if (r.xLeft >= r.xRight || r.yBottom >= r.yTop) return TRUE;
    if (flags & DB_AREAATTRS) foreColor = ps->areaColor, backColor = ps->charBackColor;
    cx = std::clamp<LONG>(cx, 0, (r.xRight - r.xLeft + 1) / 2);
    cy = std::clamp<LONG>(cy, 0, (r.yTop - r.yBottom + 1) / 2);
    const uint32_t fore = gpi::ForegroundRgb(foreColor);
    const uint32_t back = gpi::BackgroundRgb(backColor);
    gpi::Raster raster = ps->MakeRaster();
    if (flags & DB_INTERIOR) FillWindowRect(*ps, {r.xLeft + cx, r.yBottom + cy, r.xRight - cx, r.yTop - cy}, back);

    const ULONG rop = flags & DB_ROP;
    auto paint = [&](const RECTL& band, uint32_t rgb) {
        if (band.xLeft >= band.xRight || band.yBottom >= band.yTop) return;
        const Box box = ps->ToBox(band);
        if (rop == DB_PATINVERT) {
            raster.Xor(box, rgb);
        } else if (rop == DB_DESTINVERT) {
            raster.Xor(box, 0x00FFFFFF);
        } else {
            raster.Fill(box, rgb);
        }
    };

    if (flags & (DB_RAISED | DB_DEPRESSED)) {
        // Light falls from the top left: a raised edge is light there and
        // dark at the bottom right, a depressed one the other way round.
        // The two colours meet on the diagonal of each corner.
        const bool depressed = (flags & DB_DEPRESSED) != 0;
        const uint32_t topLeft = depressed ? fore : back;
        const uint32_t bottomRight = depressed ? back : fore;
        for (LONG i = 0; i < cy; ++i) {
            const LONG inset = std::min(i, cx);
            paint({r.xLeft + inset, r.yTop - 1 - i, r.xRight - 1 - inset, r.yTop - i}, topLeft);
            paint({r.xLeft + inset, r.yBottom + i, r.xRight - inset, r.yBottom + i + 1}, bottomRight);
        }
        for (LONG i = 0; i < cx; ++i) {
            const LONG inset = std::min(i, cy);
            paint({r.xLeft + i, r.yBottom + 1 + inset, r.xLeft + i + 1, r.yTop - inset}, topLeft);
            paint({r.xRight - 1 - i, r.yBottom + inset, r.xRight - i, r.yTop - 1 - inset}, bottomRight);
        }
        return TRUE;
    }
    paint({r.xLeft, r.yTop - cy, r.xRight, r.yTop}, fore);
    paint({r.xLeft, r.yBottom, r.xRight, r.yBottom + cy}, fore);
    paint({r.xLeft, r.yBottom + cy, r.xLeft + cx, r.yTop - cy}, fore);
    paint({r.xRight - cx, r.yBottom + cy, r.xRight, r.yTop - cy}, fore);
    return TRUE;
}

LONG GpiLine(HPS hps, const POINTL* end) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || !end) return GPI_ERROR;
    gpi::Raster raster = ps->MakeRaster();
    const uint32_t rgb = gpi::ForegroundRgb(ps->lineColor);
    // Both end points are drawn.
    LONG x = ps->position.x, y = ps->position.y;
    const LONG dx = std::abs(end->x - x), dy = -std::abs(end->y - y);
    const LONG sx = x < end->x ? 1 : -1, sy = y < end->y ? 1 : -1;
    LONG err = dx + dy;
    while (true) {
        raster.Plot(ps->Column(x), ps->Row(y) - 1, rgb);
        if (x == end->x && y == end->y) break;
        const LONG e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
    ps->position = *end;
    return GPI_OK;
}

LONG GpiBox(HPS hps, LONG control, const POINTL* corner, LONG hRound, LONG vRound) {
    (void)hRound;  // corners are square
    (void)vRound;
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || !corner || control < DRO_FILL || control > DRO_OUTLINEFILL) return GPI_ERROR;
    // The box includes both corners.
    const RECTL r{std::min(ps->position.x, corner->x), std::min(ps->position.y, corner->y),
                  std::max(ps->position.x, corner->x) + 1, std::max(ps->position.y, corner->y) + 1};
    if (control & DRO_FILL) FillWindowRect(*ps, r, gpi::ForegroundRgb(ps->areaColor));
    if (control & DRO_OUTLINE) {
        const uint32_t rgb = gpi::ForegroundRgb(ps->lineColor);
        FillWindowRect(*ps, {r.xLeft, r.yTop - 1, r.xRight, r.yTop}, rgb);
        FillWindowRect(*ps, {r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, rgb);
        FillWindowRect(*ps, {r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, rgb);
        FillWindowRect(*ps, {r.xRight - 1, r.yBottom, r.xRight, r.yTop}, rgb);
    }
    return GPI_OK;
}

namespace gpi {

void DrawImage(HPS hps, LONG x, LONG y, LONG width, LONG height, const uint32_t* argb) {
    PresentationSpace* ps = FindSpace(hps);
    if (!ps) return;
    ps->MakeRaster().DrawImage(ps->Column(x), ps->Row(y + height), width, height, argb);
}

}  // namespace gpi
