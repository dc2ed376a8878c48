#include "display/sdl/StagingBuffer.h"

#include <algorithm>
#include <cstring>

namespace display::sdl {

namespace {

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

bool StagingBuffer::AskForVisit() {
    if (visitDue_) return false;
    visitDue_ = true;
    return true;
}

void StagingBuffer::MarkAllDirty() {
    std::lock_guard<std::mutex> lock(mutex_);
    dirty_ = {0, 0, width_, height_};
}

bool StagingBuffer::CopyTo(SDL_Surface* surface, SDL_Rect& copied) {
    std::lock_guard<std::mutex> lock(mutex_);
    visitDue_ = false;
    if (!surface) return false;
    SDL_Rect area{0, 0, std::min(width_, surface->w), std::min(height_, surface->h)};
    SDL_Rect rect;
    bool overlaps = dirty_.w > 0 && SDL_IntersectRect(&dirty_, &area, &rect);
    // What lies outside the surface is marked again when the size changes.
    dirty_ = {0, 0, 0, 0};
    if (!overlaps) return false;
    bool locked = SDL_MUSTLOCK(surface) ? SDL_LockSurface(surface) == 0 : true;
    if (!locked) return false;
    const uint32_t* from = pixels_.data() + static_cast<size_t>(rect.y) * width_ + rect.x;
    uint8_t* to = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(rect.y) * surface->pitch +
                  static_cast<size_t>(rect.x) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGB888, from, width_ * static_cast<int>(sizeof(uint32_t)),
                      surface->format->format, to, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    copied = rect;
    return true;
}

}  // namespace display::sdl
