#include "stddlg/ColourPalette.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "gpi/Gpi.h"
#include "win/Win.h"

namespace stddlg {

namespace {

constexpr PCSZ kClass = "#ColourPalette";
constexpr int kColumns = 10;
constexpr LONG kSwatch = 24;              // a swatch's side, pixels
constexpr LONG kGap = 6;                  // between swatches and around them
constexpr LONG kEdge = 2;                 // the 3-D edge of a swatch
constexpr ULONG kRgbColour = 0x01000000;  // an RGB value given where a colour index goes

constexpr LONG Rgb(ULONG rgb) { return static_cast<LONG>(kRgbColour | rgb); }

// Bright colours above their dark twins, and greys that get darker along
// the end of the rows (some of them RGB values, not table colours).
constexpr LONG kSwatches[] = {
    CLR_WHITE,     CLR_RED,      CLR_PINK,      CLR_YELLOW,   CLR_GREEN,     CLR_CYAN,      CLR_BLUE,
    Rgb(0xE0E0E0), CLR_PALEGRAY, Rgb(0xA0A0A0), CLR_BLACK,    CLR_DARKRED,   CLR_DARKPINK,  CLR_BROWN,
    CLR_DARKGREEN, CLR_DARKCYAN, CLR_DARKBLUE,  CLR_DARKGRAY, Rgb(0x606060), Rgb(0x404040),
};

std::mutex paletteLock;
HWND paletteFrame = 0;   // the palette's frame, or 0 while there is none
HWND paletteClient = 0;  // its client window, the swatches
int pressedSwatch = -1;  // the swatch being dragged (drawn sunken), or -1

}  // namespace

int ColourPalette::SwatchCount() { return static_cast<int>(std::size(kSwatches)); }

ULONG ColourPalette::SwatchColour(int index) { return gpi::ColorToRgb(kSwatches[index]); }

SIZEL ColourPalette::ClientSize() {
    const LONG rows = (SwatchCount() + kColumns - 1) / kColumns;
    return SIZEL{kGap + kColumns * (kSwatch + kGap), kGap + rows * (kSwatch + kGap)};
}

RECTL ColourPalette::SwatchRect(int index) {
    const LONG row = index / kColumns, column = index % kColumns;
    const LONG x = kGap + column * (kSwatch + kGap);
    const LONG top = ClientSize().cy - kGap - row * (kSwatch + kGap);
    return RECTL{x, top - kSwatch, x + kSwatch, top};
}

HWND ColourPalette::Client() {
    std::lock_guard<std::mutex> g(paletteLock);
    return paletteClient;
}

int ColourPalette::SwatchAt(LONG x, LONG y) {
    for (int i = 0; i < SwatchCount(); ++i) {
        const RECTL r = SwatchRect(i);
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return i;
    }
    return -1;
}

HWND ColourPalette::Open(HWND owner) {
    HWND open;
    {
        std::lock_guard<std::mutex> g(paletteLock);
        if (paletteFrame && !WinIsWindow(0, paletteFrame)) paletteFrame = paletteClient = 0;
        open = paletteFrame;
    }
    // The palette belongs to the frame that opened it and stays above it.
    HWND ownerFrame = owner ? win::TopLevelOf(owner) : 0;
    if (open) {
        WinSetOwner(open, ownerFrame);
        WinSetWindowPos(open, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
        return open;
    }
    static std::once_flag registered;
    std::call_once(registered, [] { WinRegisterClass(0, kClass, ClientProc, CS_SIZEREDRAW, 0); });
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClass, "Colour Palette", 0, 0, 0, &client);
    if (!frame) return 0;
    WinSetOwner(frame, ownerFrame);
    {
        std::lock_guard<std::mutex> g(paletteLock);
        paletteFrame = frame;
        paletteClient = client;
        pressedSwatch = -1;
    }
    Place(frame, owner);
    return frame;
}

// Sized around the swatches and put beside the owner's frame (right of it,
// else left of it), its top level with the owner's top, on the screen.
void ColourPalette::Place(HWND frame, HWND owner) {
    const SIZEL want = ClientSize();
    LONG cx = want.cx + 2 * WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    LONG cy =
        want.cy + 2 * WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME) + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    WinSetWindowPos(frame, 0, 0, 0, cx, cy, SWP_SIZE);
    // The frame's own arithmetic decides where the client ends up; correct by what it gives.
    RECTL got;
    if (HWND client = Client(); client && WinQueryWindowRect(client, &got) && got.xRight > 0 && got.yTop > 0) {
        cx += want.cx - got.xRight;
        cy += want.cy - got.yTop;
        WinSetWindowPos(frame, 0, 0, 0, cx, cy, SWP_SIZE);
    }
    const LONG screenX = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
               screenY = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    HWND top = owner;
    for (HWND p; top && top != HWND_DESKTOP && (p = WinQueryWindow(top, QW_PARENT)) && p != HWND_DESKTOP;) top = p;
    SWP o;
    LONG x = screenX - cx - 16, y = screenY - cy - 16;
    if (top && top != HWND_DESKTOP && top != frame && WinQueryWindowPos(top, &o)) {
        y = o.y + o.cy - cy;
        if (o.x + o.cx + 4 + cx <= screenX)
            x = o.x + o.cx + 4;
        else if (o.x - 4 - cx >= 0)
            x = o.x - 4 - cx;
        else
            x = o.x + o.cx - cx - 8;
    }
    x = std::max<LONG>(0, std::min(x, screenX - cx));
    y = std::max<LONG>(0, std::min(y, screenY - cy));
    WinSetWindowPos(frame, HWND_TOP, x, y, 0, 0, SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
}

void ColourPalette::Paint(HWND client) {
    HPS hps = WinBeginPaint(client, 0, nullptr);
    if (!hps) return;
    RECTL all;
    WinQueryWindowRect(client, &all);
    WinFillRect(hps, &all, SYSCLR_DIALOGBACKGROUND);
    for (int i = 0; i < SwatchCount(); ++i) {
        const RECTL r = SwatchRect(i);
        // Raised: lit from the top left. Pressed (being dragged): sunken.
        const bool sunken = i == pressedSwatch;
        const LONG lit = sunken ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT;
        const LONG shade = sunken ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONDARK;
        for (LONG e = 0; e < kEdge; ++e) {
            const RECTL top{r.xLeft + e, r.yTop - 1 - e, r.xRight - e, r.yTop - e};
            const RECTL left{r.xLeft + e, r.yBottom + e, r.xLeft + e + 1, r.yTop - e};
            const RECTL bottom{r.xLeft + e, r.yBottom + e, r.xRight - e, r.yBottom + e + 1};
            const RECTL right{r.xRight - 1 - e, r.yBottom + e, r.xRight - e, r.yTop - e};
            WinFillRect(hps, &bottom, shade);
            WinFillRect(hps, &right, shade);
            WinFillRect(hps, &top, lit);
            WinFillRect(hps, &left, lit);
        }
        const RECTL inside{r.xLeft + kEdge, r.yBottom + kEdge, r.xRight - kEdge, r.yTop - kEdge};
        WinFillRect(hps, &inside, Rgb(SwatchColour(i)));
    }
    WinEndPaint(hps);
}

// The deepest window under the release point takes the colour; the
// palette itself takes none.
void ColourPalette::Drop(HWND client, POINTL at, bool foreground) {
    const ULONG rgb = SwatchColour(pressedSwatch);
    POINTL screen = at;
    WinMapWindowPoints(client, HWND_DESKTOP, &screen, 1);
    HWND target = WinWindowFromPoint(HWND_DESKTOP, &screen, FALSE);
    if (!target) return;
    POINTL local = screen;
    WinMapWindowPoints(HWND_DESKTOP, target, &local, 1);
    for (;;) {
        HWND child = WinWindowFromPoint(target, &local, FALSE);
        if (!child || child == target) break;
        WinMapWindowPoints(target, child, &local, 1);
        target = child;
    }
    HWND top = target;
    for (HWND p; (p = WinQueryWindow(top, QW_PARENT)) && p != HWND_DESKTOP;) top = p;
    {
        std::lock_guard<std::mutex> g(paletteLock);
        if (top == paletteFrame) return;
    }
    ULONG value = rgb;
    WinSetPresParam(target, foreground ? PP_FOREGROUNDCOLOR : PP_BACKGROUNDCOLOR, sizeof value, &value);
}

MRESULT ColourPalette::ClientProc(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(client); return 0;
    case WM_BUTTON1DOWN: {
        const int swatch = SwatchAt(static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)));
        if (swatch >= 0) {
            pressedSwatch = swatch;
            WinSetCapture(HWND_DESKTOP, client);
            const RECTL r = SwatchRect(swatch);
            WinInvalidateRect(client, &r, FALSE);
        }
        return WinDefWindowProc(client, msg, mp1, mp2);
    }
    case WM_BUTTON1UP: {
        if (pressedSwatch < 0) break;
        if (WinQueryCapture(HWND_DESKTOP) == client) WinSetCapture(HWND_DESKTOP, 0);
        const POINTL at{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
        const bool ctrl = (SHORT2FROMMP(mp2) & KC_CTRL) != 0;
        const RECTL r = SwatchRect(pressedSwatch);
        Drop(client, at, ctrl);
        pressedSwatch = -1;
        WinInvalidateRect(client, &r, FALSE);
        return 0;
    }
    case WM_CLOSE:
        // One palette among the program's windows: closing it must not end the program.
        WinDestroyWindow(WinQueryWindow(client, QW_PARENT));
        return 0;
    case WM_DESTROY: {
        std::lock_guard<std::mutex> g(paletteLock);
        if (paletteClient == client) paletteFrame = paletteClient = 0;
        pressedSwatch = -1;
        break;
    }
    default: break;
    }
    return WinDefWindowProc(client, msg, mp1, mp2);
}

}  // namespace stddlg

HWND WinOpenColourPalette(HWND owner) { return stddlg::ColourPalette::Open(owner); }
