#include "gpi/Raster.h"

#include <algorithm>

namespace gpi {

void Raster::Fill(const Box& box, uint32_t rgb) {
    const LONG width = surface_.Width();
    uint32_t* pixels = surface_.Pixels();
    for (const Box& clip : clips_) {
        const Box b = Intersect(box, clip);
        if (b.Empty()) continue;
        for (LONG y = b.y0; y < b.y1; ++y) std::fill_n(pixels + static_cast<ptrdiff_t>(y) * width + b.x0, b.x1 - b.x0, rgb);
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
            for (LONG x = b.x0; x < b.x1; ++x) row[x] = (row[x] ^ mask) & 0x00FFFFFF;
        }
    }
}

void Raster::DrawGlyph(const Glyph& glyph, LONG penX, LONG baseline, uint32_t rgb, uint32_t alpha) {
    if (glyph.width == 0 || glyph.height == 0) return;
    const Box box{penX + glyph.left, baseline - glyph.top, penX + glyph.left + glyph.width,
                  baseline - glyph.top + glyph.height};
    if (Intersect(box, bounds_).Empty()) return;
    const LONG width = surface_.Width();
    uint32_t* pixels = surface_.Pixels();
    const bool solid = glyph.opaqueOnly && alpha == 255;
    for (const Box& clip : clips_) {
        const Box b = Intersect(box, clip);
        if (b.Empty()) continue;
        for (LONG y = b.y0; y < b.y1; ++y) {
            const uint8_t* cov = glyph.coverage.data() + static_cast<size_t>(y - box.y0) * glyph.width - box.x0;
            uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * width;
            if (solid) {
                for (LONG x = b.x0; x < b.x1; ++x)
                    if (cov[x]) row[x] = rgb;
            } else {
                for (LONG x = b.x0; x < b.x1; ++x) {
                    uint32_t a = cov[x];
                    if (a == 0) continue;
                    if (alpha != 255) a = (a * alpha + 127) / 255;
                    row[x] = a == 255 ? rgb : Blend(row[x], rgb, a);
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
            const uint32_t* src = argb + static_cast<size_t>(row - y) * width - x;
            uint32_t* dst = pixels + static_cast<ptrdiff_t>(row) * stride;
            for (LONG col = b.x0; col < b.x1; ++col) {
                const uint32_t a = src[col] >> 24;
                if (a == 0) continue;
                dst[col] = a == 255 ? (src[col] & 0x00FFFFFF) : Blend(dst[col], src[col] & 0x00FFFFFF, a);
            }
        }
    }
}

void Raster::Plot(LONG x, LONG y, uint32_t rgb) {
    for (const Box& clip : clips_) {
        if (x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1) {
            surface_.Pixels()[static_cast<ptrdiff_t>(y) * surface_.Width() + x] = rgb;
            return;
        }
    }
}

}  // namespace gpi
