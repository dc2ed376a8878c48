/*
 * Holds a grid of 32-bit pixels, stored top row first, that Resize reallocates and At reads with y
 * counted from the bottom.
 */
#include <algorithm>

#include "gpi/Gpi.h"

namespace gpi {

Surface::Surface(LONG width, LONG height)
    : width_(std::max<LONG>(0, width)),
      height_(std::max<LONG>(0, height)),
      pixels_(static_cast<size_t>(width_) * height_, 0x00FFFFFF) {}

void Surface::Resize(LONG width, LONG height, uint32_t fill) {
    width = std::max<LONG>(0, width);
    height = std::max<LONG>(0, height);
    if (width == width_ && height == height_) return;
    std::vector<uint32_t> next(static_cast<size_t>(width) * height, fill);
    // The overlap stays at the top left, so growing from height 10 to 12 moves the pixel at y = 0
    // to y = 2.
    const LONG keepW = std::min(width, width_), keepH = std::min(height, height_);
    for (LONG row = 0; row < keepH; ++row)
        std::copy_n(pixels_.begin() + static_cast<ptrdiff_t>(row) * width_, keepW,
                    next.begin() + static_cast<ptrdiff_t>(row) * width);
    pixels_.swap(next);
    width_ = width;
    height_ = height;
}

uint32_t Surface::At(LONG x, LONG y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // With height 10, y = 0 reads stored row 9.
    return pixels_[static_cast<size_t>(height_ - 1 - y) * width_ + x];
}

}  // namespace gpi
