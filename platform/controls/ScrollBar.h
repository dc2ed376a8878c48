// The scroll bar (class WC_SCROLLBAR, SBS_VERT or SBS_HORZ): arrows at both
// ends, a shaft and a thumb whose size is visible/total of the shaft and
// whose place follows the position within the range.
//
// What the owner hears (WM_VSCROLL for a vertical bar, WM_HSCROLL for a
// horizontal one; sent to the owner, or to the parent when there is none),
// every one with mp1 = (bar id, 0) and mp2 = (slider position, command):
//   arrow pressed          SB_LINEUP / SB_LINEDOWN (LEFT / RIGHT), repeated while held
//   shaft pressed          SB_PAGEUP / SB_PAGEDOWN, repeated while held until the
//                          thumb reaches the pointer
//   button released        SB_ENDSCROLL
//   thumb dragged          SB_SLIDERTRACK with each new position
//   thumb released         SB_SLIDERPOSITION, then SB_ENDSCROLL
// The bar never moves its thumb for line and page commands (the owner sets
// the position); it follows the drag while tracking and keeps the released
// position. A range of 0 (first = last) shows no thumb.
//
// Messages: SBM_SETSCROLLBAR (mp1 low: position; mp2: first, last),
// SBM_SETPOS, SBM_QUERYPOS, SBM_QUERYRANGE (answers (first, last)),
// SBM_SETTHUMBSIZE (mp1: visible, total). Positions are signed 16-bit.
#pragma once

#include "api.h"

namespace controls {

void RegisterScrollBarClass();

// The timer of the repeat while an arrow or the shaft is held: first after
// kScrollFirstDelayMs, then every kScrollRepeatMs.
inline constexpr ULONG kScrollRepeatTimer = 0x5B01;
inline constexpr ULONG kScrollFirstDelayMs = 400;
inline constexpr ULONG kScrollRepeatMs = 50;

// The smallest thumb, in pixels along the bar.
inline constexpr LONG kMinThumbLength = 8;

}  // namespace controls
