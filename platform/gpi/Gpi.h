// The graphics services' contract with the rest of the layer: pixel
// surfaces, presentation spaces over them, and fonts for the controls.
//
// A surface belongs to one top-level window. A presentation space draws on
// a surface at an origin (the bottom-left corner of the window it serves,
// in surface coordinates) and is clipped to a set of rectangles (surface
// coordinates): the window layer computes them from the update region and
// the visible parts of the window. Surface coordinates, like the API's,
// have their origin at the bottom left of the surface and y upwards;
// rectangles include their left and bottom edges. Clip rectangles may
// overlap; an empty list draws nothing. API coordinates inside a
// presentation space are the window's: origin bottom left, y upwards.
//
// Text: the view's bytes are drawn as code page 850 characters (or, with a
// logical font of code page 1208, each valid UTF-8 sequence as one
// character and every other byte as its code page 850 one), each cell
// (advance by ascender + descender) overpainted when the back mix is
// BM_OVERPAINT; glyphs come from FreeType, anti-aliased outlines blended
// onto what is below, bitmap strikes drawn crisp. Glyphs are cached per
// font, fonts per (face, size, style): after the first page of a font,
// drawing text makes no font lookup and no FreeType call.
//
// Threads: a presentation space is used by one thread at a time (the
// thread of its window); fonts and the glyph cache may be used from any
// thread.
//
// The folder (a name without an ending: its .h and .cpp):
//   Gpi.h              this contract
//   Surface.cpp        the pixel surface of a top-level window
//   SurfacePng.cpp     a surface written as a PNG file
//   PresentationSpace  the state behind an HPS (origin, clips, fonts, attributes)
//                      and the handle table
//   Raster             pixel fills and glyph blending in device terms, clipped
//   ColorTable.cpp     the colour table and the system colours
//   Font               one FreeType face at one size and its glyph cache
//   FontCache          face names to installed fonts (fontconfig), the bounded cache
//   TextCodePage       bytes to characters: code page 850 and UTF-8
//   GpiText.cpp        logical fonts, metrics, character attributes, GpiCharString
//   FormattedText      WinDrawText's decoding, line breaks and placement
//   Drawing.cpp        fills, lines, boxes, borders, WinDrawText, images
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/base.h"
#include "api/gpi.h"

namespace gpi {

// 0x00RRGGBB pixels, top row first.
class Surface {
public:
    Surface(LONG width, LONG height);
    LONG Width() const { return width_; }
    LONG Height() const { return height_; }
    // Keeps what fits of the old content, anchored at the top left; new
    // parts are filled with fill.
    void Resize(LONG width, LONG height, uint32_t fill = 0x00FFFFFF);
    uint32_t* Pixels() { return pixels_.data(); }
    const uint32_t* Pixels() const { return pixels_.data(); }
    // Pixel at API coordinates (origin bottom left); 0 outside.
    uint32_t At(LONG x, LONG y) const;

private:
    LONG width_;
    LONG height_;
    std::vector<uint32_t> pixels_;
};

// Creates a presentation space. defaultFont is a "points.Face" name (from
// the window's PP_FONTNAMESIZE, inherited) or empty for the default
// proportional font (DejaVu Sans at 10 points, 96 dots per inch).
HPS CreatePresentationSpace(Surface* surface, POINTL origin, std::vector<RECTL> clip, const std::string& defaultFont);
void DestroyPresentationSpace(HPS hps);
bool IsPresentationSpace(HPS hps);
// The clip rectangles, and the origin, may change while the space lives
// (a cached space of WinGetPS follows its window).
void SetClip(HPS hps, POINTL origin, std::vector<RECTL> clip);

// Colour table: 0x00RRGGBB of an index (CLR_*, SYSCLR_*, 0..15), or of
// an RGB value carried as an index with 0x01000000 set.
uint32_t ColorToRgb(LONG color);
LONG NearestColorIndex(uint32_t rgb);

// Fonts for controls, by "points.Face Name" ("8.Helvetica", "12.Tms Rmn
// Bold Italic"): the legacy face names are mapped to installed families.
struct FontInfo {
    LONG ascender;    // pixels above the baseline
    LONG descender;   // pixels below (positive)
    LONG lineHeight;  // ascender + descender + external leading
    LONG aveCharWidth;
    LONG maxCharInc;
};
FontInfo QueryFontInfo(const std::string& fontNameSize);
// Width in pixels of a byte string (code page 850, or UTF-8 when valid
// and utf8 is set) in that font.
LONG TextWidth(const std::string& fontNameSize, const std::string& text, bool utf8 = false);

// Draws text with the presentation space's current font at (x, y) on the
// baseline in window coordinates, in colour; utf8 as above. Returns the
// advance. For window texts (titles, file names).
LONG DrawTextUtf8(HPS hps, LONG x, LONG y, const std::string& text, LONG color);

// Copies a rectangle of pixels (surface-independent ARGB, top row first)
// onto the space at (x, y) = its bottom-left corner, alpha-blended.
void DrawImage(HPS hps, LONG x, LONG y, LONG width, LONG height, const uint32_t* argb);

// Writes the surface as an RGB PNG file (for tests and snapshots).
bool WritePng(const Surface& surface, const std::string& path);

}  // namespace gpi
