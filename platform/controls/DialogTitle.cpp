/*
 * Draws a dialog's title bar and moves the dialog while button 1 drags it. Proc keeps one
 * DialogTitle per window in a table, from WM_CREATE to WM_DESTROY, and passes the messages between
 * them to Handle. A press stores the pointer and frame positions and takes the capture; each move
 * places the frame from those two, and the release ends the drag. Paint reads the text and the
 * active state from the parent frame each time, so nothing is cached here.
 */
#include "controls/DialogTitle.h"

#include <algorithm>

#include "controls/FrameControlState.h"
#include "controls/FrameDrawing.h"
#include "gpi/Gpi.h"
#include "win/Win.h"

namespace controls {

namespace {

// The pointer in screen coordinates, from a mouse message's window coordinates.
POINTL ScreenPoint(HWND hwnd, MPARAM mp1) {
    // The casts to SHORT keep the sign: with the capture held the pointer can be left of or below
    // the window, and 0xFFFF must read as -1.
    POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

ControlStateTable<DialogTitle>& States() {
    static ControlStateTable<DialogTitle> table;
    return table;
}

}  // namespace

MRESULT DialogTitle::Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        States().Add(hwnd, std::make_shared<DialogTitle>(hwnd));
        return 0;
    }
    // The shared pointer keeps the object alive until this call returns, even if handling the
    // message destroys the window and removes the table entry.
    std::shared_ptr<DialogTitle> t = States().Find(hwnd);
    if (!t) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (msg == WM_DESTROY) {
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        States().Remove(hwnd);
        return 0;
    }
    return t->Handle(msg, mp1, mp2);
}

MRESULT DialogTitle::Handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND frame = WinQueryWindow(hwnd_, QW_PARENT);
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_BUTTON1DOWN:
    // A double click counts as a press, so the second of two quick presses can start a drag too.
    case WM_BUTTON1DBLCLK: {
        WinSetActiveWindow(HWND_DESKTOP, frame);
        SWP swp;
        WinQueryWindowPos(frame, &swp);
        frameAt_ = POINTL{swp.x, swp.y};
        grab_ = ScreenPoint(hwnd_, mp1);
        dragging_ = true;
        WinSetCapture(HWND_DESKTOP, hwnd_);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
        if (dragging_) {
            POINTL now = ScreenPoint(hwnd_, mp1);
            // Measured from the start of the drag, so errors do not add up: a frame at (100, 200),
            // grabbed at (150, 300) with the pointer now at (170, 290), goes to (120, 190). Screen
            // coordinates are needed because the title bar moves along with the frame.
            WinSetWindowPos(frame, 0, frameAt_.x + now.x - grab_.x, frameAt_.y + now.y - grab_.y, 0, 0, SWP_MOVE);
        }
        return WinDefWindowProc(hwnd_, msg, mp1, mp2);  // the arrow
    case WM_BUTTON1UP:
        if (dragging_) {
            dragging_ = false;
            if (WinQueryCapture(HWND_DESKTOP) == hwnd_) WinSetCapture(HWND_DESKTOP, 0);
        }
        return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
}

void DialogTitle::Paint() {
    HPS hps = WinBeginPaint(hwnd_, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    HWND frame = WinQueryWindow(hwnd_, QW_PARENT);
    bool active = WinQueryActiveWindow(HWND_DESKTOP) == frame;
    // A dark line parts the title from the client area below it.
    draw::Fill(hps, r.xLeft, r.yBottom, r.xRight, r.yBottom + 1, SYSCLR_WINDOWFRAME);
    RECTL bar{r.xLeft, r.yBottom + 1, r.xRight, r.yTop};
    draw::Fill(hps, bar, active ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE);
    std::string font = draw::FontOf(hwnd_);
    // Centred; one too long for the bar is cut with "...".
    std::string title = draw::FittedTitle(font, win::WindowText(frame), bar.xRight - bar.xLeft - 8);
    gpi::FontInfo fi = gpi::QueryFontInfo(font);
    LONG width = gpi::TextWidth(font, title, true);
    // In a bar 200 wide from 0, a title of 50 starts at 75. The 8 pixels held back above are this
    // margin of 4 on both sides.
    LONG x = std::max<LONG>(bar.xLeft + 4, bar.xLeft + (bar.xRight - bar.xLeft - width) / 2);
    gpi::DrawTextUtf8(hps, x, draw::CentredBaseline(fi, bar), title,
                      active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT);
    WinEndPaint(hps);
}

}  // namespace controls
