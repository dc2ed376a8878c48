// The state behind an HPS: where it draws, what clips it, its logical
// fonts, current position and attributes; and the table that maps handles
// to spaces.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "gpi/FontCache.h"
#include "gpi/Gpi.h"
#include "gpi/Raster.h"

namespace gpi {

struct LogicalFont {
    Font* font = nullptr;     // the font matched for the attributes
    bool matched = false;     // the face asked for was found
    bool underscore = false;  // FATTR_SEL_UNDERSCORE: characters are underlined
    bool strikeout = false;   // FATTR_SEL_STRIKEOUT: characters are struck through
};

// Colours are kept as the caller gave them (indices, or RGB values with
// 0x01000000 set) and resolved when drawing.
struct PresentationSpace {
    PresentationSpace(Surface* surface, POINTL origin, const std::vector<RECTL>& clip, const std::string& defaultFont);
    void SetClip(POINTL origin, const std::vector<RECTL>& clip);
    // Narrows the clips to a box (for drawing confined to a rectangle);
    // the caller saves and restores clips and clipBounds around it.
    void IntersectClip(const Box& box);

    // Window coordinates to the surface's rows and columns.
    LONG Column(LONG x) const { return origin.x + x; }
    LONG Row(LONG y) const { return surface->Height() - (origin.y + y); }
    // A window rectangle (left and bottom in, right and top out) as a box.
    Box ToBox(const RECTL& r) const { return {Column(r.xLeft), Row(r.yTop), Column(r.xRight), Row(r.yBottom)}; }
    Raster MakeRaster() { return Raster(*surface, clips, clipBounds); }

    // The font that characters are drawn with now, and its logical font
    // (null for the default font).
    Font* CurrentFont();
    const LogicalFont* CurrentLogicalFont() const;
    // The space's default font (an all-zero FATTRS, LCID_DEFAULT).
    Font* DefaultFont();
    const FontRequest& DefaultRequest() const { return defaultRequest; }

    Surface* surface;                          // the pixels of the top-level window
    POINTL origin;                             // the window's bottom-left corner on the surface (bottom-up)
    std::vector<Box> clips;                    // where drawing may land, disjoint, inside the surface
    Box clipBounds;                            // the box around all clips
    FontRequest defaultRequest;                // the default font: face and size from "points.Face"
    Font* defaultFont = nullptr;               // the default font once opened
    std::map<LONG, LogicalFont> logicalFonts;  // logical fonts by local id (1-254)
    LONG charSet = LCID_DEFAULT;               // the selected logical font id
    POINTL position{0, 0};                     // the current position, window coordinates
    LONG charColor = CLR_DEFAULT;              // colour of characters
    LONG charBackColor = CLR_DEFAULT;          // colour of character cells when overpainted
    USHORT charMix = FM_OVERPAINT;             // how characters are drawn (FM_LEAVEALONE: not at all)
    USHORT charBackMix = BM_LEAVEALONE;        // BM_OVERPAINT fills each character cell first
    LONG lineColor = CLR_DEFAULT;              // colour of lines and box outlines
    LONG areaColor = CLR_DEFAULT;              // colour of filled boxes
};

// A colour as RGB; CLR_DEFAULT is black in front and white behind.
uint32_t ForegroundRgb(LONG color);
uint32_t BackgroundRgb(LONG color);

// The space behind a handle, or null (stale, foreign or 0).
PresentationSpace* FindSpace(HPS hps);

// Draws chars in font with the pen at (x, y), window coordinates, on the
// baseline: each cell (advance by ascender + descender) filled with back
// when backRgb is set, glyphs in rgb unless drawGlyphs is false. Returns
// the advance. glyphOf maps an element of chars to its glyph.
template <typename Chars, typename GlyphOf>
LONG DrawChars(PresentationSpace& ps, Font& font, LONG x, LONG y, const Chars& chars, GlyphOf glyphOf, uint32_t rgb,
               const uint32_t* backRgb, bool drawGlyphs, uint32_t alpha = 255) {
    LONG advance = 0;
    for (const auto& c : chars) advance += glyphOf(c).advance;
    const FontPixelMetrics& m = font.Metrics();
    const Box cell{ps.Column(x), ps.Row(y + m.ascender), ps.Column(x + advance), ps.Row(y - m.descender)};
    Raster raster = ps.MakeRaster();
    if (backRgb) raster.Fill(cell, *backRgb);
    if (!drawGlyphs) return advance;
    // Glyphs may reach outside their cells (slants, accents), so only
    // the glyphs wholly beyond the clip are skipped.
    const Box bounds = raster.Bounds();
    LONG pen = ps.Column(x);
    const LONG baseline = ps.Row(y);
    const LONG reach = m.maxCharInc + m.emHeight;
    for (const auto& c : chars) {
        const Glyph& g = glyphOf(c);
        if (pen > bounds.x1 + reach) break;
        if (pen + reach >= bounds.x0) raster.DrawGlyph(g, pen, baseline, rgb, alpha);
        pen += g.advance;
    }
    return advance;
}

}  // namespace gpi
