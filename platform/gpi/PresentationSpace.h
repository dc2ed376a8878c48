// The state behind an HPS: where it draws, what clips it, its logical
// fonts, current position and attributes; and the table that maps handles
// to spaces.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gpi/FontCache.h"
#include "gpi/Gpi.h"
#include "gpi/Raster.h"

namespace gpi {

struct LogicalFont {
    std::shared_ptr<Font> font;  // the font matched for the attributes (kept open while it is set)
    bool matched = false;        // the face asked for was found
    bool underscore = false;     // FATTR_SEL_UNDERSCORE: characters are underlined
    bool strikeout = false;      // FATTR_SEL_STRIKEOUT: characters are struck through
    bool utf8 = false;           // code page 1208: the bytes are UTF-8, else code page 850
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
    const std::shared_ptr<Font>& DefaultFont();
    const FontRequest& DefaultRequest() const { return defaultRequest; }
    // rgb blended over back for every coverage 0-255 (kept for the last pair).
    const uint32_t* BackBlend(uint32_t rgb, uint32_t back);

    Surface* surface;                          // the pixels of the top-level window
    POINTL origin;                             // the window's bottom-left corner on the surface (bottom-up)
    std::vector<Box> clips;                    // where drawing may land, disjoint, inside the surface
    Box clipBounds;                            // the box around all clips
    FontRequest defaultRequest;                // the default font: face and size from "points.Face"
    std::shared_ptr<Font> defaultFont;         // the default font once opened
    std::map<LONG, LogicalFont> logicalFonts;  // logical fonts by local id (1-254)
    LONG charSet = LCID_DEFAULT;               // the selected logical font id
    POINTL position{0, 0};                     // the current position, window coordinates
    LONG charColor = CLR_DEFAULT;              // colour of characters
    LONG charBackColor = CLR_DEFAULT;          // colour of character cells when overpainted
    USHORT charMix = FM_OVERPAINT;             // how characters are drawn (FM_LEAVEALONE: not at all)
    USHORT charBackMix = BM_LEAVEALONE;        // BM_OVERPAINT fills each character cell first
    LONG lineColor = CLR_DEFAULT;              // colour of lines and box outlines
    LONG areaColor = CLR_DEFAULT;              // colour of filled boxes
    uint32_t blendRgb = 0;                     // the colour backBlend blends ...
    uint32_t blendBack = 0;                    // ... over this one
    bool blendValid = false;                   // backBlend holds that pair
    uint32_t backBlend[256] = {};              // blendRgb over blendBack by coverage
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
    thread_local std::vector<RunGlyph> run;
    run.clear();
    LONG pen = ps.Column(x);
    for (const auto& c : chars) {
        const Glyph& g = glyphOf(c);
        run.push_back({&g, pen});
        pen += g.advance;
    }
    const LONG advance = pen - ps.Column(x);
    const FontPixelMetrics& m = font.Metrics();
    const Box cell{ps.Column(x), ps.Row(y + m.ascender), pen, ps.Row(y - m.descender)};
    Raster raster = ps.MakeRaster();
    if (!drawGlyphs) {
        if (backRgb) raster.Fill(cell, *backRgb);
        return advance;
    }
    const uint32_t* blend = backRgb && alpha == 255 ? ps.BackBlend(rgb, *backRgb) : nullptr;
    raster.DrawRun(run.data(), run.size(), ps.Row(y), cell, rgb, alpha, backRgb, blend);
    return advance;
}

}  // namespace gpi
