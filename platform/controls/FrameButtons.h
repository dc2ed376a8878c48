// The minimize and maximize buttons of a frame (id FID_MINMAX): one child
// window holding the buttons its style asks for, right to left maximize
// then minimize. A click (press and release on the same button) posts
// WM_SYSCOMMAND to the frame: SC_MINIMIZE, or SC_MAXIMIZE, which the button
// turns into SC_RESTORE while the frame is maximized (and draws so).
#pragma once

#include "api.h"

namespace controls {

inline constexpr PCSZ kFrameButtonsClass = "#MinMax";
// Style bits (the class's low 16 bits).
inline constexpr ULONG kHasMinButton = 0x0001;
inline constexpr ULONG kHasMaxButton = 0x0002;

void RegisterFrameButtonsClass();

// The width the control needs for its buttons at a height.
LONG FrameButtonsWidth(ULONG style, LONG height);

}  // namespace controls
