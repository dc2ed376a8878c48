/*
 * Keeps one window's image and a single dirty rectangle, both counted in unscaled pixels. Write
 * merges each damaged part into that rectangle, and CopyTo multiplies it by the scale, clips it to
 * the surface, converts those pixels and empties it. visitDue_ ties the two together: the first
 * Write that changes something sets it and CopyTo clears it.
 */
#include "display/sdl/StagingBuffer.h"

#include <algorithm>
#include <cstring>

namespace display::sdl {

namespace {

// The smallest rectangle around both, so two changes far apart also take in what lies between
// them.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}

}  // namespace

bool StagingBuffer::Write(const uint32_t* pixels, LONG width, LONG height, const RECTL& damage) {
    if (!pixels || width <= 0 || height <= 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // Rows stored at another width cannot be patched, so damage is ignored here; the first Write
    // also comes this way, as the size starts at 0.
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        pixels_.assign(pixels, pixels + static_cast<size_t>(width) * height);
        dirty_ = {0, 0, width_, height_};
        return AskForVisit();
    }
    // Rows counted from the top: the API's y grows upwards.
    int left = std::clamp<LONG>(damage.xLeft, 0, width);
    int right = std::clamp<LONG>(damage.xRight, 0, width);
    // With height 100, yTop 30 and yBottom 10 give rows 70 up to, not including, 90.
    int top = std::clamp<LONG>(height - damage.yTop, 0, height);
    int bottom = std::clamp<LONG>(height - damage.yBottom, 0, height);
    if (left >= right || top >= bottom) return false;
    for (int row = top; row < bottom; ++row) {
        size_t at = static_cast<size_t>(row) * width + left;
        std::memcpy(&pixels_[at], pixels + at, static_cast<size_t>(right - left) * sizeof(uint32_t));
    }
    dirty_ = Union(dirty_, SDL_Rect{left, top, right - left, bottom - top});
    return AskForVisit();
}

// Call with mutex_ held. True only for the first change since the last CopyTo; later ones share
// that visit.
bool StagingBuffer::AskForVisit() {
    if (visitDue_) return false;
    visitDue_ = true;
    return true;
}

// Leaves visitDue_ alone, so the caller has to see to it that a CopyTo follows.
void StagingBuffer::MarkAllDirty() {
    std::lock_guard<std::mutex> lock(mutex_);
    dirty_ = {0, 0, width_, height_};
}

bool StagingBuffer::CopyTo(SDL_Surface* surface, SDL_Rect& copied, int scale) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared before any early return, or later Writes would never ask again. Without a surface
    // dirty_ is kept for the next visit.
    visitDue_ = false;
    if (!surface) return false;
    scale = std::max(scale, 1);
    SDL_Rect area{0, 0, std::min(width_ * scale, surface->w), std::min(height_ * scale, surface->h)};
    const SDL_Rect dirty{dirty_.x * scale, dirty_.y * scale, dirty_.w * scale, dirty_.h * scale};
    SDL_Rect rect;
    bool overlaps = dirty_.w > 0 && SDL_IntersectRect(&dirty, &area, &rect);
    // What lies outside the surface is marked again when the size changes.
    dirty_ = {0, 0, 0, 0};
    if (!overlaps) return false;
    bool locked = SDL_MUSTLOCK(surface) ? SDL_LockSurface(surface) == 0 : true;
    if (!locked) return false;
    uint8_t* to = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(rect.y) * surface->pitch +
                  static_cast<size_t>(rect.x) * surface->format->BytesPerPixel;
    if (scale == 1) {
        const uint32_t* from = pixels_.data() + static_cast<size_t>(rect.y) * width_ + rect.x;
        // The source pitch is the whole image's row, since only a part of each row is taken.
        SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGB888, from, width_ * static_cast<int>(sizeof(uint32_t)),
                          surface->format->format, to, surface->pitch);
    } else {
        // Each screen pixel takes the layer pixel it lies in; a row is made
        // once and repeated for the scale rows that share its layer row.
        scaled_.resize(static_cast<size_t>(rect.w) * rect.h);
        for (int row = 0; row < rect.h; ++row) {
            uint32_t* out = scaled_.data() + static_cast<size_t>(row) * rect.w;
            // At scale 2 with rect.y 2, rows 0 and 1 both lie in layer row 1, so row 1 is copied;
            // row 2 starts layer row 2.
            if (row > 0 && (rect.y + row) / scale == (rect.y + row - 1) / scale) {
                std::memcpy(out, out - rect.w, static_cast<size_t>(rect.w) * sizeof(uint32_t));
                continue;
            }
            const uint32_t* from = pixels_.data() + static_cast<size_t>((rect.y + row) / scale) * width_;
            for (int col = 0; col < rect.w; ++col) out[col] = from[(rect.x + col) / scale];
        }
        SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGB888, scaled_.data(),
                          rect.w * static_cast<int>(sizeof(uint32_t)), surface->format->format, to, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    copied = rect;
    return true;
}

}  // namespace display::sdl
