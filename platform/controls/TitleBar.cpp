#include "controls/TitleBar.h"

#include "controls/FrameDrawing.h"
#include "gpi/Gpi.h"
#include "win/Win.h"

namespace controls {

namespace {

constexpr LONG kTextPad = 6;  // each side of the title

void Paint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    bool active = frame != HWND_DESKTOP && WinQueryActiveWindow(HWND_DESKTOP) == win::TopLevelOf(frame);
    draw::Fill(hps, r, active ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE);
    std::string font = draw::FontOf(hwnd);
    gpi::FontInfo fi = gpi::QueryFontInfo(font);
    std::string text = draw::FittedTitle(font, win::WindowText(hwnd), r.xRight - 2 * kTextPad);
    LONG w = gpi::TextWidth(font, text, true);
    gpi::DrawTextUtf8(hps, std::max<LONG>(kTextPad, (r.xRight - w) / 2), draw::CentredBaseline(fi, r), text,
                      active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT);
    WinEndPaint(hps);
}

// A drag of the title bar moves its frame, following the pointer. One at
// a time on a thread (the mouse is captured meanwhile).
struct Drag {
    HWND bar = 0;          // the title bar being dragged, 0 when none
    POINTL pointer{0, 0};  // where the pointer was pressed, on the screen
    POINTL origin{0, 0};   // where the frame was then
};
thread_local Drag drag;

void StartDrag(HWND hwnd) {
    HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    if (frame == HWND_DESKTOP || (WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED)) return;
    SWP swp;
    if (!WinQueryWindowPos(frame, &swp)) return;
    drag.bar = hwnd;
    // Where this press was: the pointer may have moved on since.
    WinQueryMsgPos(0, &drag.pointer);
    drag.origin = POINTL{swp.x, swp.y};
    WinSetCapture(HWND_DESKTOP, hwnd);
}

void FollowDrag(HWND hwnd) {
    if (drag.bar != hwnd) return;
    POINTL now;
    WinQueryMsgPos(0, &now);
    HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    WinSetWindowPos(frame, 0, drag.origin.x + now.x - drag.pointer.x, drag.origin.y + now.y - drag.pointer.y, 0, 0,
                    SWP_MOVE);
}

void EndDrag(HWND hwnd) {
    if (drag.bar != hwnd) return;
    FollowDrag(hwnd);
    drag.bar = 0;
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
}

MRESULT TitleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_BUTTON1DOWN:
        WinDefWindowProc(hwnd, msg, mp1, mp2);  // activates the frame
        StartDrag(hwnd);
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE: FollowDrag(hwnd); return WinDefWindowProc(hwnd, msg, mp1, mp2);  // the arrow
    case WM_BUTTON1UP: EndDrag(hwnd); return MRFROMLONG(TRUE);
    case WM_DESTROY:
        if (drag.bar == hwnd) drag.bar = 0;
        return 0;
    case WM_CREATE: draw::SetDefaultFont(hwnd); return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_SIZE: WinInvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_BUTTON1DBLCLK: {
        EndDrag(hwnd);
        HWND frame = WinQueryWindow(hwnd, QW_PARENT);
        // The frame refuses what its buttons do not offer.
        if (frame != HWND_DESKTOP) {
            bool maximized = (WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED) != 0;
            WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(maximized ? SC_RESTORE : SC_MAXIMIZE),
                       MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        }
        return MRFROMLONG(TRUE);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void RegisterTitleBarClass() { win::RegisterSystemClass(WC_TITLEBAR, TitleBarProc, CS_SIZEREDRAW, 0); }

}  // namespace controls
