/*
 * Passes each drawing operation straight to the presentation space in hps and ignores the calls'
 * results.
 */
#include "render/DrawingSurface.h"

void PresentationSurface::FillRect(const RECTL& rect, LONG color) { WinFillRect(hps, &rect, color); }

void PresentationSurface::SetPosition(POINTL point) { GpiSetCurrentPosition(hps, &point); }

POINTL PresentationSurface::QueryPosition() {
    POINTL point{0, 0};
    GpiQueryCurrentPosition(hps, &point);
    return point;
}

void PresentationSurface::DrawChars(LONG count, const char* bytes) { GpiCharString(hps, count, bytes); }

void PresentationSurface::SetCharAttrs(const CHARBUNDLE& bundle) {
    // The mask names the four attributes that are taken from the bundle; its other fields need no
    // value.
    GpiSetAttrs(hps, PRIM_CHAR, CBB_COLOR | CBB_BACK_COLOR | CBB_MIX_MODE | CBB_BACK_MIX_MODE, 0, &bundle);
}
