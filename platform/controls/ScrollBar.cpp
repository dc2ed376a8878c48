// The scroll bar control. Geometry is worked out along the bar: "along" is
// the distance in pixels from the start end (the top of a vertical bar, the
// left of a horizontal one), which is the end of SB_LINEUP / SB_LINELEFT.
#include "controls/ScrollBar.h"

#include <algorithm>

#include "controls/FrameControlState.h"
#include "controls/FrameDrawing.h"
#include "win/Win.h"

namespace controls {

namespace {

enum class Part { None, LineBack, LineForward, PageBack, PageForward, Thumb };

struct ScrollBarState {
    bool vertical = false;  // SBS_VERT
    SHORT pos = 0;          // the slider position, within first..last
    SHORT first = 0;        // the range
    SHORT last = 0;
    USHORT visible = 0;  // thumb size: visible of total (0: a square thumb)
    USHORT total = 0;
    Part pressed = Part::None;   // the part held down with button 1
    bool pressedInside = false;  // the pointer is over the pressed arrow
    LONG pointerAlong = 0;       // where the pointer is while a part is held
    bool repeating = false;      // the repeat timer has passed its first delay
    LONG grab = 0;               // thumb drag: pointer offset from the thumb's start
    SHORT trackPos = 0;          // thumb drag: the position followed
};

ControlStateTable<ScrollBarState>& States() {
    static ControlStateTable<ScrollBarState> table;
    return table;
}

struct Geometry {
    LONG length = 0;        // along the bar
    LONG breadth = 0;       // across it
    LONG arrow = 0;         // length of each arrow button
    LONG shaftStart = 0;    // along, first pixel of the shaft
    LONG shaftLength = 0;   // between the arrows
    bool hasThumb = false;  // a range to show and room for a thumb
    LONG thumbStart = 0;    // along, first pixel of the thumb
    LONG thumbLength = 0;   // along
};

LONG ThumbLength(const ScrollBarState& s, LONG shaftLength, LONG breadth) {
    LONG length;
    if (s.total > 0 && s.visible > 0)
        length = static_cast<LONG>(static_cast<long long>(shaftLength) * s.visible / s.total);
    else
        length = breadth;
    return std::clamp<LONG>(length, std::min(kMinThumbLength, shaftLength), shaftLength);
}

// The thumb's offset in the shaft for a position.
LONG OffsetOf(SHORT pos, SHORT first, SHORT last, LONG travel) {
    if (last <= first || travel <= 0) return 0;
    long long span = static_cast<long long>(last) - first;
    long long p = std::clamp<long long>(pos, first, last) - first;
    return static_cast<LONG>((p * travel + span / 2) / span);
}

Geometry Measure(HWND hwnd, const ScrollBarState& s) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    Geometry g;
    g.length = s.vertical ? r.yTop : r.xRight;
    g.breadth = s.vertical ? r.xRight : r.yTop;
    g.arrow = std::min(g.breadth, g.length / 2);
    g.shaftStart = g.arrow;
    g.shaftLength = std::max<LONG>(0, g.length - 2 * g.arrow);
    g.hasThumb = s.last > s.first && g.shaftLength >= kMinThumbLength && WinIsWindowEnabled(hwnd);
    if (g.hasThumb) {
        g.thumbLength = ThumbLength(s, g.shaftLength, g.breadth);
        SHORT shown = s.pressed == Part::Thumb ? s.trackPos : s.pos;
        g.thumbStart = g.shaftStart + OffsetOf(shown, s.first, s.last, g.shaftLength - g.thumbLength);
    }
    return g;
}

// A rectangle in window coordinates from a stretch along the bar.
RECTL Span(const ScrollBarState& s, const Geometry& g, LONG from, LONG to) {
    if (s.vertical) return RECTL{0, g.length - to, g.breadth, g.length - from};
    return RECTL{from, 0, to, g.breadth};
}

LONG AlongOf(const ScrollBarState& s, const Geometry& g, MPARAM mp1) {
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    return s.vertical ? g.length - 1 - y : x;
}

Part HitTest(const Geometry& g, LONG along) {
    if (along < 0 || along >= g.length) return Part::None;
    if (along < g.arrow) return Part::LineBack;
    if (along >= g.length - g.arrow) return Part::LineForward;
    if (!g.hasThumb) return Part::None;
    if (along < g.thumbStart) return Part::PageBack;
    if (along >= g.thumbStart + g.thumbLength) return Part::PageForward;
    return Part::Thumb;
}

USHORT CommandOf(Part p) {
    switch (p) {
    case Part::LineBack: return SB_LINEUP;
    case Part::LineForward: return SB_LINEDOWN;
    case Part::PageBack: return SB_PAGEUP;
    case Part::PageForward: return SB_PAGEDOWN;
    default: return 0;
    }
}

void Notify(HWND hwnd, const ScrollBarState& s, USHORT command, SHORT position) {
    HWND target = WinQueryWindow(hwnd, QW_OWNER);
    if (!target) target = WinQueryWindow(hwnd, QW_PARENT);
    if (!target || target == HWND_DESKTOP) return;
    WinSendMsg(target, s.vertical ? WM_VSCROLL : WM_HSCROLL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), 0),
               MPFROM2SHORT(static_cast<USHORT>(position), command));
}

void Paint(HWND hwnd, const ScrollBarState& s) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    Geometry g = Measure(hwnd, s);
    RECTL all{0, 0, s.vertical ? g.breadth : g.length, s.vertical ? g.length : g.breadth};
    draw::Fill(hps, all, SYSCLR_SCROLLBAR);
    bool live = WinIsWindowEnabled(hwnd) && s.last > s.first;
    LONG glyph = std::max<LONG>(3, g.breadth / 4);
    for (Part p : {Part::LineBack, Part::LineForward}) {
        if (g.arrow <= 0) break;
        bool back = p == Part::LineBack;
        RECTL r = back ? Span(s, g, 0, g.arrow) : Span(s, g, g.length - g.arrow, g.length);
        bool down = s.pressed == p && s.pressedInside;
        draw::Fill(hps, r, SYSCLR_BUTTONMIDDLE);
        draw::Edge(hps, r, down ? 1 : 2, !down);
        LONG shift = down ? 1 : 0;
        LONG cx = (r.xLeft + r.xRight) / 2 + shift, cy = (r.yBottom + r.yTop) / 2 - shift;
        draw::Direction d = s.vertical ? (back ? draw::Direction::Up : draw::Direction::Down)
                                       : (back ? draw::Direction::Left : draw::Direction::Right);
        draw::Arrow(hps, cx, cy, glyph, d, live ? SYSCLR_WINDOWTEXT : SYSCLR_MENUDISABLEDTEXT);
    }
    if (g.hasThumb) {
        RECTL t = Span(s, g, g.thumbStart, g.thumbStart + g.thumbLength);
        draw::Fill(hps, t, SYSCLR_BUTTONMIDDLE);
        draw::Edge(hps, t, 2, true);
    }
    WinEndPaint(hps);
}

void Invalidate(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

SHORT Clamp(LONG pos, const ScrollBarState& s) { return static_cast<SHORT>(std::clamp<LONG>(pos, s.first, s.last)); }

void ButtonDown(HWND hwnd, ScrollBarState& s, MPARAM mp1) {
    Geometry g = Measure(hwnd, s);
    LONG along = AlongOf(s, g, mp1);
    Part p = HitTest(g, along);
    if (p == Part::None) return;
    s.pressed = p;
    s.pressedInside = true;
    s.pointerAlong = along;
    s.repeating = false;
    WinSetCapture(HWND_DESKTOP, hwnd);
    if (p == Part::Thumb) {
        s.grab = along - g.thumbStart;
        s.trackPos = s.pos;
        Invalidate(hwnd);
        return;
    }
    Invalidate(hwnd);
    WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kScrollRepeatTimer, kScrollFirstDelayMs);
    Notify(hwnd, s, CommandOf(p), s.pos);
}

void MouseMove(HWND hwnd, ScrollBarState& s, MPARAM mp1) {
    if (s.pressed == Part::None) return;
    Geometry g = Measure(hwnd, s);
    LONG along = AlongOf(s, g, mp1);
    s.pointerAlong = along;
    if (s.pressed == Part::Thumb) {
        LONG travel = g.shaftLength - g.thumbLength;
        LONG offset = std::clamp<LONG>(along - s.grab - g.shaftStart, 0, std::max<LONG>(travel, 0));
        LONG span = static_cast<LONG>(s.last) - s.first;
        SHORT pos =
            travel > 0 ? Clamp(s.first + (static_cast<long long>(offset) * span + travel / 2) / travel, s) : s.first;
        if (pos != s.trackPos) {
            s.trackPos = pos;
            Invalidate(hwnd);
            Notify(hwnd, s, SB_SLIDERTRACK, pos);
        }
        return;
    }
    if (s.pressed == Part::LineBack || s.pressed == Part::LineForward) {
        bool inside = HitTest(g, along) == s.pressed;
        if (inside != s.pressedInside) {
            s.pressedInside = inside;
            Invalidate(hwnd);
        }
    }
}

void Timer(HWND hwnd, ScrollBarState& s) {
    if (s.pressed == Part::None || s.pressed == Part::Thumb) {
        WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kScrollRepeatTimer);
        return;
    }
    if (!s.repeating) {
        s.repeating = true;
        WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kScrollRepeatTimer, kScrollRepeatMs);
    }
    // An arrow repeats while the pointer stays on it; the shaft until the
    // thumb (moved by the owner) has reached the pointer.
    Geometry g = Measure(hwnd, s);
    if (HitTest(g, s.pointerAlong) != s.pressed) return;
    Notify(hwnd, s, CommandOf(s.pressed), s.pos);
}

void ButtonUp(HWND hwnd, ScrollBarState& s) {
    if (s.pressed == Part::None) return;
    Part p = s.pressed;
    s.pressed = Part::None;
    WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kScrollRepeatTimer);
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
    Invalidate(hwnd);
    if (p == Part::Thumb) {
        s.pos = s.trackPos;
        Notify(hwnd, s, SB_SLIDERPOSITION, s.pos);
    }
    Notify(hwnd, s, SB_ENDSCROLL, s.pos);
}

MRESULT ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto s = std::make_shared<ScrollBarState>();
        s->vertical = (WinQueryWindowULong(hwnd, QWL_STYLE) & SBS_VERT) != 0;
        States().Add(hwnd, s);
        return 0;
    }
    std::shared_ptr<ScrollBarState> s = States().Find(hwnd);
    if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY: States().Remove(hwnd); return 0;
    case WM_PAINT: Paint(hwnd, *s); return 0;
    case WM_SIZE:
    case WM_ENABLE: Invalidate(hwnd); return 0;
    case SBM_SETSCROLLBAR: {
        SHORT a = static_cast<SHORT>(SHORT1FROMMP(mp2)), b = static_cast<SHORT>(SHORT2FROMMP(mp2));
        s->first = std::min(a, b);
        s->last = std::max(a, b);
        s->pos = Clamp(static_cast<SHORT>(SHORT1FROMMP(mp1)), *s);
        s->trackPos = Clamp(s->trackPos, *s);
        Invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case SBM_SETPOS:
        s->pos = Clamp(static_cast<SHORT>(SHORT1FROMMP(mp1)), *s);
        Invalidate(hwnd);
        return MRFROMLONG(TRUE);
    case SBM_QUERYPOS: return MRFROMSHORT(static_cast<USHORT>(s->pos));
    case SBM_QUERYRANGE: return MRFROM2SHORT(static_cast<USHORT>(s->first), static_cast<USHORT>(s->last));
    case SBM_SETTHUMBSIZE:
        s->visible = SHORT1FROMMP(mp1);
        s->total = SHORT2FROMMP(mp1);
        Invalidate(hwnd);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
        WinDefWindowProc(hwnd, msg, mp1, mp2);  // activates the frame
        ButtonDown(hwnd, *s, mp1);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
        // The second press of a quick double click scrolls like the first.
        ButtonDown(hwnd, *s, mp1);
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE: MouseMove(hwnd, *s, mp1); return WinDefWindowProc(hwnd, msg, mp1, mp2);  // the arrow
    case WM_BUTTON1UP:
        // The thumb ends where it is let go, even when no motion came first.
        if (s->pressed == Part::Thumb) MouseMove(hwnd, *s, mp1);
        ButtonUp(hwnd, *s);
        return MRFROMLONG(TRUE);
    case WM_TIMER:
        if (LONGFROMMP(mp1) == kScrollRepeatTimer) {
            Timer(hwnd, *s);
            return 0;
        }
        break;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void RegisterScrollBarClass() { win::RegisterSystemClass(WC_SCROLLBAR, ScrollBarProc, CS_SIZEREDRAW, 0); }

}  // namespace controls
