// What the renderer draws through: five operations, no more. The paint
// hands it a surface over the presentation space; tests hand it one that
// records the calls.
#pragma once

#include "api.h"

struct DrawingSurface {
    virtual ~DrawingSurface() = default;
    // Fills rect (left and bottom edges in, right and top out) with color.
    virtual void FillRect(const RECTL& rect, LONG color) = 0;
    // The next characters start at point, on that baseline.
    virtual void SetPosition(POINTL point) = 0;
    // Where the last characters ended.
    virtual POINTL QueryPosition() = 0;
    // Draws count bytes (at most 511) from the position and moves the
    // position to their end.
    virtual void DrawChars(LONG count, const char* bytes) = 0;
    // Colours and mix modes of all later characters.
    virtual void SetCharAttrs(const CHARBUNDLE& bundle) = 0;
};

// The drawing surface of a paint: the presentation space's calls.
struct PresentationSurface final : DrawingSurface {
    explicit PresentationSurface(HPS space) : hps(space) {}
    void FillRect(const RECTL& rect, LONG color) override;
    void SetPosition(POINTL point) override;
    POINTL QueryPosition() override;
    void DrawChars(LONG count, const char* bytes) override;
    void SetCharAttrs(const CHARBUNDLE& bundle) override;

    HPS hps;  // the presentation space of the paint
};
