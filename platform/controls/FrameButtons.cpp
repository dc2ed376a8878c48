/*
 * Paints a frame's minimize and maximize buttons in one child window and turns a finished click
 * into a WM_SYSCOMMAND posted to the parent. Each window's press state lives in a table entry made
 * at WM_CREATE and dropped at WM_DESTROY; the button rectangles are worked out afresh for painting
 * and for each hit test. A press takes the mouse capture, moves track whether the pointer is still
 * on the pressed button, and the release decides whether a command goes out.
 */
#include "controls/FrameButtons.h"

#include <algorithm>
#include <vector>

#include "controls/FrameControlState.h"
#include "controls/FrameDrawing.h"
#include "win/Win.h"

namespace controls {

namespace {

enum class Button { None, Minimize, Maximize };

struct ButtonsState {
    Button pressed = Button::None;  // held down with button 1
    bool inside = false;            // the pointer is over the pressed button
};

ControlStateTable<ButtonsState>& States() {
    static ControlStateTable<ButtonsState> table;
    return table;
}

struct Placed {
    Button button;
    RECTL rect;
};

// Uses the current size and style, so painting and hit testing agree after either changes. Buttons
// fill up from the right: a control 40 wide and 20 high with both bits gives maximize x 20 to 40
// and minimize 0 to 20; a lone button takes the right end.
std::vector<Placed> Place(HWND hwnd) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    std::vector<Placed> out;
    LONG size = r.yTop;  // square buttons as high as the control
    LONG x = r.xRight;
    for (Button b : {Button::Maximize, Button::Minimize}) {
        if (!(style & (b == Button::Maximize ? kHasMaxButton : kHasMinButton))) continue;
        out.push_back(Placed{b, RECTL{x - size, 0, x, size}});
        x -= size;
    }
    return out;
}

Button At(HWND hwnd, MPARAM mp1) {
    // Coordinates are signed 16-bit values: under capture the pointer can be left of or below the
    // window, and without the cast -1 would read as 65535.
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    for (const Placed& p : Place(hwnd))
        if (x >= p.rect.xLeft && x < p.rect.xRight && y >= p.rect.yBottom && y < p.rect.yTop) return p.button;
    return Button::None;
}

bool FrameIsMaximized(HWND hwnd) {
    HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    return frame != HWND_DESKTOP && (WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
}

void Glyph(HPS hps, Button b, bool restore, const RECTL& r, LONG shift) {
    LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    LONG cx = r.xLeft + w / 2 + shift, cy = r.yBottom + h / 2 - shift;
    LONG color = SYSCLR_WINDOWTEXT;
    if (b == Button::Minimize) {
        LONG gw = std::max<LONG>(4, w / 3);
        draw::Fill(hps, cx - gw / 2, r.yBottom + h / 4 - shift, cx - gw / 2 + gw, r.yBottom + h / 4 + 3 - shift, color);
        return;
    }
    auto box = [&](LONG left, LONG bottom, LONG bw, LONG bh) {
        draw::Outline(hps, RECTL{left, bottom, left + bw, bottom + bh}, color);
        draw::Fill(hps, left, bottom + bh - 2, left + bw, bottom + bh, color);  // the box's title edge
    };
    if (!restore) {
        LONG bw = std::max<LONG>(6, w / 2), bh = std::max<LONG>(5, h / 2);
        box(cx - bw / 2, cy - bh / 2, bw, bh);
        return;
    }
    LONG bw = std::max<LONG>(5, w * 2 / 5), bh = std::max<LONG>(4, h * 2 / 5);
    box(cx - bw / 2 + 2, cy - bh / 2 + 2, bw, bh);
    // Blanks what the front box covers of the rear one, whose lines would otherwise show through.
    // In a 20 by 20 button the rear box spans x 8 to 16, the front one 4 to 12.
    draw::Fill(hps, cx - bw / 2 - 2, cy - bh / 2 - 2, cx - bw / 2 - 2 + bw, cy - bh / 2 - 2 + bh, SYSCLR_BUTTONMIDDLE);
    box(cx - bw / 2 - 2, cy - bh / 2 - 2, bw, bh);
}

void Paint(HWND hwnd, const ButtonsState& s) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    RECTL all;
    WinQueryWindowRect(hwnd, &all);
    draw::Fill(hps, all, SYSCLR_BUTTONMIDDLE);
    bool restore = FrameIsMaximized(hwnd);
    for (const Placed& p : Place(hwnd)) {
        bool down = s.pressed == p.button && s.inside;
        draw::Fill(hps, p.rect, SYSCLR_BUTTONMIDDLE);
        draw::Edge(hps, p.rect, down ? 1 : 2, !down);
        Glyph(hps, p.button, restore, p.rect, down ? 1 : 0);
    }
    WinEndPaint(hps);
}

MRESULT ButtonsProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        States().Add(hwnd, std::make_shared<ButtonsState>());
        return 0;
    }
    auto s = States().Find(hwnd);
    if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY: States().Remove(hwnd); return 0;
    case WM_PAINT: Paint(hwnd, *s); return 0;
    case WM_SIZE: WinInvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);  // activates the frame
        s->pressed = At(hwnd, mp1);
        s->inside = s->pressed != Button::None;
        if (s->inside) {
            // With the capture, moves and the release arrive here even when the pointer has left
            // the window.
            WinSetCapture(HWND_DESKTOP, hwnd);
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
        if (s->pressed != Button::None) {
            bool inside = At(hwnd, mp1) == s->pressed;
            if (inside != s->inside) {
                s->inside = inside;
                WinInvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);  // the arrow
    case WM_BUTTON1UP: {
        Button b = s->pressed;
        bool inside = b != Button::None && At(hwnd, mp1) == b;
        s->pressed = Button::None;
        if (b == Button::None) return MRFROMLONG(TRUE);
        // The capture may have passed to another window since the press, so it is released only if
        // still held here.
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        if (inside) {
            // The maximized state is read now, at the release. The command is posted, so this
            // handler need not wait for the frame to act on it.
            USHORT command = b == Button::Minimize ? SC_MINIMIZE : FrameIsMaximized(hwnd) ? SC_RESTORE : SC_MAXIMIZE;
            WinPostMsg(WinQueryWindow(hwnd, QW_PARENT), WM_SYSCOMMAND, MPFROMSHORT(command),
                       MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        }
        return MRFROMLONG(TRUE);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void RegisterFrameButtonsClass() { win::RegisterSystemClass(kFrameButtonsClass, ButtonsProc, CS_SIZEREDRAW, 0); }

// Must agree with Place, which makes each button as wide as it is high: both at height 20 need 40.
LONG FrameButtonsWidth(ULONG style, LONG height) {
    LONG n = ((style & kHasMinButton) ? 1 : 0) + ((style & kHasMaxButton) ? 1 : 0);
    return n * height;
}

}  // namespace controls
