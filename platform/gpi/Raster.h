// Pixel operations on a surface, clipped to a list of boxes. Everything
// here is in device terms: columns left to right and rows top to bottom,
// as the surface stores them; the presentation space converts from the
// API's bottom-up coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "gpi/Font.h"
#include "gpi/Gpi.h"

namespace gpi {

// A box of pixels: columns [x0, x1), rows [y0, y1), rows counted from the top.
struct Box {
    LONG x0 = 0;
    LONG y0 = 0;
    LONG x1 = 0;
    LONG y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

inline Box Intersect(const Box& a, const Box& b) {
    return {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1};
}

// A glyph of a run and where its pen stands (column).
struct RunGlyph {
    const Glyph* glyph;
    LONG pen;
};

class Raster {
public:
    // clips: boxes already inside the surface; bounds: the box around them.
    Raster(Surface& surface, const std::vector<Box>& clips, const Box& bounds)
        : surface_(surface), clips_(clips), bounds_(bounds) {}

    const Box& Bounds() const { return bounds_; }
    void Fill(const Box& box, uint32_t rgb);
    // Exclusive-or of every pixel with mask (0x00FFFFFF inverts).
    void Xor(const Box& box, uint32_t mask);
    // A run of glyphs on the baseline row, in rgb (alpha scales coverage).
    // With back set, the cell box is filled with *back first, and
    // backBlend (if given) holds rgb blended over *back for each coverage.
    // The same pixels as filling the cells and then drawing the glyphs one
    // by one, done row by row in one pass.
    void DrawRun(const RunGlyph* glyphs, size_t count, LONG baseline, const Box& cell, uint32_t rgb, uint32_t alpha,
                 const uint32_t* back, const uint32_t* backBlend);
    // A width * height ARGB image, top row first, at column x, row y.
    void DrawImage(LONG x, LONG y, LONG width, LONG height, const uint32_t* argb);
    void Plot(LONG x, LONG y, uint32_t rgb);

private:
    // DrawRun when the cells are overpainted.
    void DrawCells(const RunGlyph* glyphs, size_t count, LONG baseline, const Box& cell, LONG top, LONG bottom,
                   uint32_t rgb, uint32_t back, const uint32_t* backBlend);

    Surface& surface_;               // the pixels
    const std::vector<Box>& clips_;  // where drawing may land
    Box bounds_;                     // the box around every clip
};

// Blends rgb over dst with coverage a (0-255).
inline uint32_t Blend(uint32_t dst, uint32_t rgb, uint32_t a) {
    const uint32_t inv = 255 - a;
    const uint32_t rb = ((rgb & 0xFF00FF) * a + (dst & 0xFF00FF) * inv + 0x800080);
    const uint32_t g = ((rgb & 0x00FF00) * a + (dst & 0x00FF00) * inv + 0x008000);
    // Division by 255 as (v + (v >> 8)) >> 8, per channel.
    const uint32_t rbq = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    const uint32_t gq = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
    return rbq | gq;
}

}  // namespace gpi
