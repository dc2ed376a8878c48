/*
 * Writes fills, inversions, glyph runs, images and single pixels straight into a surface's rows,
 * one clip box at a time. It relies on the clips being disjoint and inside the surface, as
 * PresentationSpace keeps them: pixel writes have no bounds check of their own, and an overlap
 * would blend or invert a pixel twice. Text enters through DrawRun, which finds the rows involved
 * and passes opaque runs with a known background to DrawCells, blending the others itself.
 * Coordinates are columns and rows counted from the top left, with right and bottom edges
 * excluded.
 */
#include "gpi/Raster.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gpi {

namespace {

// Fills n pixels; the page is mostly fills, so this is wide.
inline void FillPixels(uint32_t* p, LONG n, uint32_t rgb) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(rgb));
    // Eight pixels go out per step and the loop below writes the remaining 0 to 7. The stores are
    // unaligned because a span may start at any column. A count of 0 or less writes nothing.
    for (; n >= 8; n -= 8, p += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), v);
    }
#endif
    for (; n > 0; --n) *p++ = rgb;
}

// row[x] for x in [x0, x1): rgb where cov[x] is set, else back.
inline void SelectPixels(uint32_t* row, const uint8_t* cov, LONG x, LONG x1, uint32_t back, uint32_t rgb) {
    // back ^ diff is rgb, so masking diff with all ones or all zeros chooses the colour without a
    // branch.
    const uint32_t diff = back ^ rgb;
#if defined(__SSE2__)
    const __m128i vBack = _mm_set1_epi32(static_cast<int>(back));
    const __m128i vDiff = _mm_set1_epi32(static_cast<int>(diff));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= x1; x += 4) {
        int32_t four;
        // The copy allows any alignment, and the loop condition keeps all four bytes within the
        // span.
        std::memcpy(&four, cov + x, 4);
        __m128i c = _mm_cvtsi32_si128(four);
        // Widens the four coverage bytes to 32-bit lanes. Their values stay between 0 and 255, so
        // the signed comparison with zero below is correct.
        c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(c, zero), zero);
        const __m128i set = _mm_cmpgt_epi32(c, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_xor_si128(vBack, _mm_and_si128(vDiff, set)));
    }
#endif
    // 0u - 1 is all ones and gives rgb; 0u - 0 is zero and leaves back.
    for (; x < x1; ++x) row[x] = back ^ (diff & (0u - static_cast<uint32_t>(cov[x] != 0)));
}

// Whether a glyph lies inside its own cell: columns 0 to its advance,
// rows from the ascender to the descender. Such a glyph's cell is written
// pixel by pixel without reading what was there.
inline bool InCell(const Glyph& g, LONG ascender, LONG descender) {
    // A glyph without pixels counts as inside, since its cell is pure background. One with top 9
    // and height 12 reaches 3 rows below the baseline and needs a descender of at least 3; a
    // negative left always puts a glyph with pixels outside.
    return g.width == 0 || g.height == 0 ||
           (g.left >= 0 && g.left + g.width <= g.advance && g.top <= ascender && g.height - g.top <= descender);
}

}  // namespace

void Raster::Fill(const Box& box, uint32_t rgb) {
    const LONG width = surface_.Width();
    uint32_t* pixels = surface_.Pixels();
    for (const Box& clip : clips_) {
        const Box b = Intersect(box, clip);
        if (b.Empty()) continue;
        for (LONG y = b.y0; y < b.y1; ++y)
            FillPixels(pixels + static_cast<ptrdiff_t>(y) * width + b.x0, b.x1 - b.x0, rgb);
    }
}

void Raster::Xor(const Box& box, uint32_t mask) {
    const LONG width = surface_.Width();
    uint32_t* pixels = surface_.Pixels();
    for (const Box& clip : clips_) {
        const Box b = Intersect(box, clip);
        if (b.Empty()) continue;
        for (LONG y = b.y0; y < b.y1; ++y) {
            uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * width;
            // The mask keeps the unused top byte zero. A second call with the same box and mask
            // restores the pixels, which is also why no pixel may be visited twice in one call.
            for (LONG x = b.x0; x < b.x1; ++x) row[x] = (row[x] ^ mask) & 0x00FFFFFF;
        }
    }
}

void Raster::DrawRun(const RunGlyph* glyphs, size_t count, LONG baseline, const Box& cell, uint32_t rgb, uint32_t alpha,
                     const uint32_t* back, const uint32_t* backBlend) {
    // The rows any of it touches.
    LONG top = back ? cell.y0 : baseline, bottom = back ? cell.y1 : baseline;
    // Without a background the range starts empty at the baseline, so a run of blanks draws
    // nothing. A glyph with top 9 and height 12 on baseline 50 widens it to rows 41 to 53.
    for (size_t i = 0; i < count; ++i) {
        const Glyph& g = *glyphs[i].glyph;
        if (g.width == 0 || g.height == 0) continue;
        top = std::min(top, baseline - g.top);
        bottom = std::max(bottom, baseline - g.top + g.height);
    }
    const LONG width = surface_.Width();
    uint32_t* pixels = surface_.Pixels();
    // The table holds blends at full alpha only, so a translucent run cannot take this path.
    if (back && backBlend && alpha == 255) {
        DrawCells(glyphs, count, baseline, cell, top, bottom, rgb, *back, backBlend);
        return;
    }
    for (const Box& clip : clips_) {
        const LONG y0 = std::max(top, clip.y0), y1 = std::min(bottom, clip.y1);
        if (y0 >= y1) continue;
        const Box fill = back ? Intersect(cell, clip) : Box{};
        // Glyphs wholly left or right of the clip are passed over.
        size_t first = 0, last = count;
        // Both the pixels and the advance must lie left of the clip before a glyph is dropped.
        // Only the two ends of the run are trimmed; the rest is tested by column further down.
        while (first < last && glyphs[first].pen + glyphs[first].glyph->left + glyphs[first].glyph->width <= clip.x0 &&
               glyphs[first].pen + glyphs[first].glyph->advance <= clip.x0)
            ++first;
        while (last > first && glyphs[last - 1].pen + glyphs[last - 1].glyph->left >= clip.x1 &&
               glyphs[last - 1].pen >= clip.x1)
            --last;
        for (LONG y = y0; y < y1; ++y) {
            uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * width;
            // The whole row of background comes before its glyphs: they blend with the pixels they
            // find, and a later fill would wipe out what hangs over into a neighbouring cell.
            if (!fill.Empty() && y >= fill.y0 && y < fill.y1) FillPixels(row + fill.x0, fill.x1 - fill.x0, *back);
            for (size_t i = first; i < last; ++i) {
                const Glyph& g = *glyphs[i].glyph;
                const LONG gy = y - (baseline - g.top);
                if (gy < 0 || gy >= g.height) continue;
                const LONG gx = glyphs[i].pen + g.left;
                const LONG x0 = std::max(gx, clip.x0), x1 = std::min(gx + g.width, clip.x1);
                if (x0 >= x1) continue;
                // Shifted by gx so that a surface column indexes it directly: with gx = 100,
                // cov[103] is the glyph's column 3. Only columns from gx to gx + width are valid,
                // which x0 and x1 ensure.
                const uint8_t* cov = g.coverage.data() + static_cast<size_t>(gy) * g.width - gx;
                if (g.opaqueOnly && alpha == 255) {
                    for (LONG x = x0; x < x1; ++x)
                        if (cov[x]) row[x] = rgb;
                } else {
                    for (LONG x = x0; x < x1; ++x) {
                        uint32_t a = cov[x];
                        if (a == 0) continue;
                        // Scales with rounding: coverage 128 at alpha 128 gives (16384 + 127) /
                        // 255 = 64.
                        if (alpha != 255) a = (a * alpha + 127) / 255;
                        if (a == 255) {
                            row[x] = rgb;
                        } else if (backBlend && row[x] == *back) {
                            row[x] = backBlend[a];
                        } else {
                            row[x] = Blend(row[x], rgb, a);
                        }
                    }
                }
            }
        }
    }
}

void Raster::DrawCells(const RunGlyph* glyphs, size_t count, LONG baseline, const Box& cell, LONG top, LONG bottom,
                       uint32_t rgb, uint32_t back, const uint32_t* backBlend) {
    const LONG width = surface_.Width();
    uint32_t* pixels = surface_.Pixels();
    // Recovers the font's metrics from the cell box, which DrawChars built from them around this
    // baseline.
    const LONG ascender = baseline - cell.y0, descender = cell.y1 - baseline;
    // Per glyph, once per run: its cell's columns inside the clip and the
    // part of them its coverage spans.
    struct Cell {
        LONG c0, c1;         // columns of the cell inside the clip
        LONG g0, g1;         // columns of the coverage inside those
        LONG firstRow;       // surface row of the coverage's first row
        LONG rows;           // rows of coverage
        LONG stride;         // coverage per row
        const uint8_t* cov;  // coverage, offset so that cov[x] is column x
        bool crisp;          // coverage is 0 or 255
    };
    // Both lists keep their storage between runs on a thread, and are cleared for each clip
    // because their contents depend on its columns.
    thread_local std::vector<Cell> cells;
    thread_local std::vector<size_t> outside;
    for (const Box& clip : clips_) {
        const LONG y0 = std::max(top, clip.y0), y1 = std::min(bottom, clip.y1);
        if (y0 >= y1) continue;
        // Rows of the clip outside this box get no background, only the parts of glyphs that leave
        // their cells.
        const Box inside = Intersect(cell, clip);
        cells.clear();
        // Glyphs that reach out of their cells are blended after the cells
        // of their row are written, so their overhang lands on the neighbours.
        outside.clear();
        for (size_t i = 0; i < count; ++i) {
            const Glyph& g = *glyphs[i].glyph;
            const LONG pen = glyphs[i].pen;
            const bool in = InCell(g, ascender, descender);
            // Recorded before the column test, because a glyph's pixels can enter the clip while
            // its cell stays outside.
            if (!in) outside.push_back(i);
            const LONG c0 = std::max(pen, inside.x0), c1 = std::min(pen + g.advance, inside.x1);
            if (c0 >= c1) {
                if (pen >= inside.x1) break;
                continue;
            }
            // Starts as a blank cell: with rows at 0, every row is filled with background. Spaces
            // and glyphs that leave their cells stay that way, and the latter are drawn in the
            // second pass.
            Cell c{c0, c1, c0, c0, 0, 0, 0, nullptr, g.opaqueOnly};
            if (in && g.width > 0 && g.height > 0) {
                // With pen 100, advance 8, left 1 and width 6 the cell spans 100..108 and the
                // coverage 101..107. A clip starting at 103 cuts them to 103..108 and 103..107.
                c.g0 = std::clamp(pen + g.left, c0, c1);
                c.g1 = std::clamp(pen + g.left + g.width, c0, c1);
                c.firstRow = baseline - g.top;
                c.rows = g.height;
                c.stride = g.width;
                c.cov = g.coverage.data() - (pen + g.left);
            }
            cells.push_back(c);
        }
        for (LONG y = y0; y < y1; ++y) {
            uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * width;
            if (y >= inside.y0 && y < inside.y1) {
                for (const Cell& c : cells) {
                    const LONG gy = y - c.firstRow;
                    // Rows above or below the coverage are background across the full cell.
                    if (gy < 0 || gy >= c.rows) {
                        FillPixels(row + c.c0, c.c1 - c.c0, back);
                        continue;
                    }
                    const uint8_t* cov = c.cov + static_cast<ptrdiff_t>(gy) * c.stride;
                    // Left margin, coverage and right margin together cover the cell exactly, so
                    // each of its pixels is written once and never read.
                    if (c.g0 > c.c0) FillPixels(row + c.c0, c.g0 - c.c0, back);
                    if (c.crisp) {
                        SelectPixels(row, cov, c.g0, c.g1, back, rgb);
                    } else {
                        // The background is known here, so the table gives the final pixel from
                        // the coverage alone.
                        for (LONG x = c.g0; x < c.g1; ++x) row[x] = backBlend[cov[x]];
                    }
                    if (c.c1 > c.g1) FillPixels(row + c.g1, c.c1 - c.g1, back);
                }
            }
            for (size_t i : outside) {
                const Glyph& g = *glyphs[i].glyph;
                const LONG gy = y - (baseline - g.top);
                if (gy < 0 || gy >= g.height) continue;
                const LONG gx = glyphs[i].pen + g.left;
                // Limited by the clip rather than by the run's cells, so that overhang beyond the
                // cell box is still drawn.
                const LONG x0 = std::max(gx, clip.x0), x1 = std::min(gx + g.width, clip.x1);
                const uint8_t* cov = g.coverage.data() + static_cast<size_t>(gy) * g.width - gx;
                for (LONG x = x0; x < x1; ++x) {
                    const uint32_t a = cov[x];
                    if (a == 0) continue;
                    // The table applies only while the pixel still has the background colour;
                    // where a neighbour has already drawn, the real pixel must be blended.
                    row[x] = a == 255 ? rgb : row[x] == back ? backBlend[a] : Blend(row[x], rgb, a);
                }
            }
        }
    }
}

void Raster::DrawImage(LONG x, LONG y, LONG width, LONG height, const uint32_t* argb) {
    if (!argb || width <= 0 || height <= 0) return;
    const Box box{x, y, x + width, y + height};
    const LONG stride = surface_.Width();
    uint32_t* pixels = surface_.Pixels();
    for (const Box& clip : clips_) {
        const Box b = Intersect(box, clip);
        if (b.Empty()) continue;
        for (LONG row = b.y0; row < b.y1; ++row) {
            // Offset so that src[col] is the pixel for surface column col: an image placed at x =
            // 40 supplies its column 2 for col = 42.
            const uint32_t* src = argb + static_cast<size_t>(row - y) * width - x;
            uint32_t* dst = pixels + static_cast<ptrdiff_t>(row) * stride;
            for (LONG col = b.x0; col < b.x1; ++col) {
                const uint32_t a = src[col] >> 24;
                if (a == 0) continue;
                // Opaque pixels are copied without their alpha byte, because surface pixels keep
                // the top byte zero.
                dst[col] = a == 255 ? (src[col] & 0x00FFFFFF) : Blend(dst[col], src[col] & 0x00FFFFFF, a);
            }
        }
    }
}

void Raster::Plot(LONG x, LONG y, uint32_t rgb) {
    for (const Box& clip : clips_) {
        if (x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1) {
            surface_.Pixels()[static_cast<ptrdiff_t>(y) * surface_.Width() + x] = rgb;
            // The clips are disjoint, so no other box can contain this pixel.
            return;
        }
    }
}

}  // namespace gpi
