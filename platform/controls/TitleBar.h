// The title bar (class WC_TITLEBAR, id FID_TITLEBAR in a frame): the
// frame's text centred on SYSCLR_ACTIVETITLE while its frame is the active
// window, on SYSCLR_INACTIVETITLE otherwise. Its window text is the frame's:
// the frame copies its own text into it whenever it changes. A double click
// asks the frame to maximize or restore (WM_SYSCOMMAND); a frame without a
// maximize button refuses.
#pragma once

#include "api.h"

namespace controls {

void RegisterTitleBarClass();

}  // namespace controls
