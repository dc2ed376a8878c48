// The copy of one window's pixels between the thread that paints and the
// display thread that shows them. Present writes the damaged part here and
// returns at once; the display thread later copies what changed since its
// last visit into the native window, so many presents cost one update.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "api/base.h"

namespace display::sdl {

class StagingBuffer {
public:
    // Copies the damaged part (window coordinates, origin bottom left) of a
    // width by height image, top row first. A new size takes the whole image.
    // Returns true when no visit of the display thread is due yet, so the
    // caller knows to ask for one.
    bool Write(const uint32_t* pixels, LONG width, LONG height, const RECTL& damage);

    // The next CopyTo copies everything (the native surface was lost).
    void MarkAllDirty();

    // Copies what changed into the surface, each pixel a scale by scale
    // block (nearest neighbour), clipped to both sizes, and gives the
    // copied rectangle (the surface's coordinates). False when nothing was
    // copied. Either way the visit is over: the next Write asks for another.
    bool CopyTo(SDL_Surface* surface, SDL_Rect& copied, int scale = 1);

private:
    bool AskForVisit();

    std::mutex mutex_;              // guards every field: Write and CopyTo run on different threads
    std::vector<uint32_t> pixels_;  // the whole image, 0x00RRGGBB, top row first
    int width_ = 0;                 // image width in pixels
    int height_ = 0;                // image height in pixels
    SDL_Rect dirty_{0, 0, 0, 0};    // changed since the last CopyTo, top-left origin; empty when w is 0
    bool visitDue_ = false;         // a Write asked for a visit that has not come yet
    std::vector<uint32_t> scaled_;  // the scaled copy of a changed part, reused (CopyTo only)
};

}  // namespace display::sdl
