// The title bar of a dialog frame (id FID_TITLEBAR): the dialog's window
// text, centred, on the active or inactive title colour; dragging it with
// button 1 moves the dialog, with a window manager or without one.
//
// Threads: the procedure runs on the thread of the dialog's windows.
#pragma once

#include "api.h"

namespace controls {

class DialogTitle {
public:
    static constexpr PCSZ kClassName = "#DialogTitle";

    static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    explicit DialogTitle(HWND hwnd) : hwnd_(hwnd) {}

private:
    MRESULT Handle(ULONG msg, MPARAM mp1, MPARAM mp2);
    void Paint();

    HWND hwnd_;              // the title bar's window
    bool dragging_ = false;  // button 1 is held on it
    POINTL grab_{0, 0};      // the pointer (screen) when the drag began
    POINTL frameAt_{0, 0};   // the dialog's position when the drag began
};

}  // namespace controls
