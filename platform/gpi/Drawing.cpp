// Fills, lines, boxes, borders, formatted text and images: the drawing
// helpers of the window services and the controls.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "api/win.h"
#include "gpi/FormattedText.h"
#include "gpi/PresentationSpace.h"

using gpi::Box;
using gpi::Font;
using gpi::PresentationSpace;

namespace {

// The right and top edges are exclusive, so a rectangle whose edges meet or cross holds no pixel
// and is skipped.
void FillWindowRect(PresentationSpace& ps, const RECTL& r, uint32_t rgb) {
    if (r.xLeft >= r.xRight || r.yBottom >= r.yTop) return;
    ps.MakeRaster().Fill(ps.ToBox(r), rgb);
}

// Restores the clips of a space when drawing confined to a box ends.
class ConfinedClip {
public:
    // The initialiser list copies the clips and bounds before the body narrows them; narrowing
    // first would save the reduced set, and the destructor would then restore nothing.
    ConfinedClip(PresentationSpace& ps, const Box& box) : ps_(ps), clips_(ps.clips), bounds_(ps.clipBounds) {
        ps.IntersectClip(box);
    }
    ~ConfinedClip() {
        ps_.clips = std::move(clips_);
        ps_.clipBounds = bounds_;
    }

private:
    PresentationSpace& ps_;   // the space whose clips are narrowed
    std::vector<Box> clips_;  // its clips before
    Box bounds_;              // and their bounds
};

// Draws the shown lines of a formatted text, each character's glyph (a tab
// as a blank) and the mnemonic, underscore and strikeout bars, clipped to
// the rectangle.
void DrawLines(PresentationSpace& ps, Font& font, const std::vector<gpi::TextChar>& chars,
               const std::vector<gpi::TextLine>& lines, const gpi::TextBlock& block, const RECTL& rect, uint32_t fg,
               uint32_t alpha, ULONG flags) {
    const gpi::FontPixelMetrics& m = font.Metrics();
    ConfinedClip confined(ps, ps.ToBox(rect));
    for (size_t k = 0; k < block.shown; ++k) {
        const gpi::TextLine& line = lines[k];
        // Window coordinates grow upwards, so each further line lies lineHeight lower. With a top
        // of 100, a line height of 16 and an ascender of 12, the baselines are 88, 72 and 56.
        const LONG baseline = block.top - static_cast<LONG>(k) * block.lineHeight - m.ascender;
        LONG x = gpi::LineLeft(line, rect, flags);
        const LONG lineStart = x;
        std::vector<const gpi::TextChar*> run;
        for (size_t c = line.begin; c < line.end; ++c) run.push_back(&chars[c]);
        auto glyphOf = [&](const gpi::TextChar* c) -> const gpi::Glyph& {
            return font.CharGlyph(c->ch == '\t' ? char32_t{' '} : c->ch);
        };
        gpi::DrawChars(ps, font, x, baseline, run, glyphOf, fg, nullptr, true, alpha);
        gpi::Raster raster = ps.MakeRaster();
        // The exclusive upper edge of the bar. With the baseline at 88, a position of 1 and a size
        // of 1 the bar covers 87 to 88, the first row below the baseline.
        const LONG underTop = baseline - m.underscorePosition + 1;
        // Walks the line by the glyphs' advances, so a mnemonic bar is as wide as its own
        // character. Afterwards x is the right end of the line, which the two bars below need.
        for (const gpi::TextChar* c : run) {
            const LONG w = glyphOf(c).advance;
            if (c->mnemonic) raster.Fill(ps.ToBox({x, underTop - m.underscoreSize, x + w, underTop}), fg);
            x += w;
        }
        if (flags & DT_UNDERSCORE) raster.Fill(ps.ToBox({lineStart, underTop - m.underscoreSize, x, underTop}), fg);
        if (flags & DT_STRIKEOUT) {
            const LONG bottom = baseline + m.strikeoutPosition;
            raster.Fill(ps.ToBox({lineStart, bottom, x, bottom + m.strikeoutSize}), fg);
        }
    }
}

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
    // A negative count means the text ends at its first zero byte; otherwise exactly count bytes
    // are taken, zero bytes included.
    const size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    Font* font = ps->CurrentFont();
    if (!font) return 0;
    // Must come before the first glyph is asked for and last until the drawing is over: it keeps
    // cached glyphs from being dropped while DrawLines refers to them.
    const Font::Reading reading(*font);
    const gpi::FontPixelMetrics& m = font->Metrics();
    if (flags & DT_TEXTATTRS) foreColor = ps->charColor, backColor = ps->charBackColor;

    const std::vector<gpi::TextChar> chars =
        gpi::DecodeFormatted(std::string_view(text, length), (flags & DT_MNEMONIC) != 0);
    // Measures a tab as a blank, as DrawLines draws it. If the two differed, lines would be broken
    // and aligned at widths other than those drawn.
    auto advance = [&](char32_t c) { return font->CharGlyph(c == '\t' ? char32_t{' '} : c).advance; };
    const std::vector<gpi::TextLine> lines =
        gpi::BreakLines(chars, advance, rect->xRight - rect->xLeft, (flags & DT_WORDBREAK) != 0);
    const LONG lineHeight = m.ascender + m.descender + ((flags & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    const gpi::TextBlock block = gpi::PlaceLines(lines, lineHeight, *rect, flags);

    // A query hands the extent back through rect and returns before the erase, so nothing is
    // painted even if DT_ERASERECT is set as well.
    if (flags & DT_QUERYEXTENT) {
        *rect = gpi::TextExtent(lines, block, *rect, flags);
        return block.drawn;
    }
    if (flags & DT_ERASERECT) FillWindowRect(*ps, *rect, gpi::BackgroundRgb(backColor));
    DrawLines(*ps, *font, chars, lines, block, *rect, gpi::ForegroundRgb(foreColor), (flags & DT_HALFTONE) ? 110 : 255,
              flags);
    return block.drawn;
}

BOOL WinDrawBorder(HPS hps, const RECTL* rect, LONG cx, LONG cy, LONG foreColor, LONG backColor, ULONG flags) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || !rect) return FALSE;
    const RECTL r = *rect;
    if (r.xLeft >= r.xRight || r.yBottom >= r.yTop) return TRUE;
    if (flags & DB_AREAATTRS) foreColor = ps->areaColor, backColor = ps->charBackColor;
    // Each side gets at most half the rectangle, rounded up, and a negative thickness counts as 0.
    // A width of 5 with cx 10 gives 3; the interior, from 3 to 2, is then empty and skipped.
    cx = std::clamp<LONG>(cx, 0, (r.xRight - r.xLeft + 1) / 2);
    cy = std::clamp<LONG>(cy, 0, (r.yTop - r.yBottom + 1) / 2);
    const uint32_t fore = gpi::ForegroundRgb(foreColor);
    const uint32_t back = gpi::BackgroundRgb(backColor);
    gpi::Raster raster = ps->MakeRaster();
    if (flags & DB_INTERIOR) FillWindowRect(*ps, {r.xLeft + cx, r.yBottom + cy, r.xRight - cx, r.yTop - cy}, back);

    const ULONG rop = flags & DB_ROP;
    // DB_PATINVERT flips the bits set in the band's colour, DB_DESTINVERT all 24 colour bits
    // whatever the colour; other modes overwrite. The interior is filled plainly without coming
    // through here.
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
    // The side bands stop at the top and bottom ones. If they took in the corners too, an
    // inverting mode would flip those pixels twice and so leave them as they were.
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
    // An integer error term decides at each pixel whether to step in x, in y or in both. From
    // (0,0) to (3,1) dx is 3, dy is -1 and err starts at 2, which plots (0,0), (1,0), (2,1) and
    // (3,1).
    LONG err = dx + dy;
    while (true) {
        raster.Plot(ps->Column(x), ps->Row(y) - 1, rgb);
        if (x == end->x && y == end->y) break;
        const LONG e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
    // The next line continues from here. GpiBox, by contrast, leaves the position alone.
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
    // From (2,2) to (5,4) the rectangle is 2, 2, 6, 5, that is 4 by 3 pixels. The fill goes first
    // because it covers the edge pixels too and would hide the outline.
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
    // y is the lower edge of the image, but the raster is given the row of its upper edge: an
    // image 16 high at 10 starts at the row of 26.
    ps->MakeRaster().DrawImage(ps->Column(x), ps->Row(y + height), width, height, argb);
}

}  // namespace gpi
