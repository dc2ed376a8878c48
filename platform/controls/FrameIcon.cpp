// The icon window of a frame minimized without a window manager.
#include "controls/FrameIcon.h"

#include <algorithm>
#include <set>
#include <vector>

#include "controls/FrameControlState.h"
#include "controls/FrameDrawing.h"
#include "controls/Menu.h"
#include "gpi/Gpi.h"
#include "win/Win.h"

namespace controls {

namespace {

constexpr LONG kCellWidth = 96;  // an icon window's width
constexpr LONG kGap = 4;         // between icons, and from the screen's edges
constexpr LONG kPicture = 32;    // the picture's side (SV_CXICON)
constexpr LONG kTextPad = 4;     // each side of the title

struct IconState {
    HWND frame = 0;            // the frame it stands for
    MenuImage picture;         // the frame's icon
    std::vector<HWND> hidden;  // the frame and the windows hidden with it, the frame first
    HWND active = 0;           // the window of the frame's family active when it was minimized, or 0
    HWND menu = 0;             // its system menu, never shown itself: its pulldown drops from the icon
    int slot = 0;              // its place in the row of icons
};

struct IconCreateData {
    std::shared_ptr<IconState> state;
    const MENUDEF* systemMenu = nullptr;
};

ControlStateTable<IconState>& States() {
    static ControlStateTable<IconState> table;
    return table;
}

bool IsIcon(HWND hwnd) { return win::ClassName(hwnd) == kFrameIconClass; }

// frame owns t (directly or through windows it owns).
bool Owns(HWND frame, HWND t) {
    for (int i = 0; t && i < 64; ++i) {
        HWND owner = WinQueryWindow(t, QW_OWNER);
        if (!owner) return false;
        t = win::TopLevelOf(owner);
        if (t == frame) return true;
    }
    return false;
}

std::vector<HWND> TopLevels() { return win::Children(HWND_DESKTOP); }

LONG TitleHeight() { return gpi::QueryFontInfo(draw::kControlFont).lineHeight + 4; }
LONG CellHeight() { return kGap + kPicture + kGap + TitleHeight(); }

// The lowest place in the row of icons that no other icon takes.
int FreeSlot() {
    std::set<int> taken;
    for (HWND h : TopLevels())
        if (IsIcon(h))
            if (auto s = States().Find(h)) taken.insert(s->slot);
    int slot = 0;
    while (taken.count(slot)) ++slot;
    return slot;
}

// Left to right along the bottom of the screen, a row higher when one is full.
POINTL SlotPlace(int slot) {
    LONG screen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG perRow = std::max<LONG>(1, (screen - kGap) / (kCellWidth + kGap));
    LONG column = slot % perRow, row = slot / perRow;
    return POINTL{kGap + column * (kCellWidth + kGap), kGap + row * (CellHeight() + kGap)};
}

void Paint(HWND icon, const IconState& s) {
    HPS hps = WinBeginPaint(icon, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(icon, &r);
    bool active = WinQueryActiveWindow(HWND_DESKTOP) == icon;
    draw::Fill(hps, r, SYSCLR_BACKGROUND);
    LONG titleHeight = TitleHeight();
    LONG px = (r.xRight - kPicture) / 2, py = r.yTop - kGap - kPicture;
    if (!s.picture.argb.empty()) {
        // At its own size, centred in its square; shrunk when larger.
        std::vector<uint32_t> pixels = s.picture.argb;
        LONG w = std::min(s.picture.width, kPicture), h = std::min(s.picture.height, kPicture);
        if (w != s.picture.width || h != s.picture.height)
            pixels = draw::ScaleImage(pixels, s.picture.width, s.picture.height, w, h);
        gpi::DrawImage(hps, px + (kPicture - w) / 2, py + (kPicture - h) / 2, w, h, pixels.data());
    } else {
        draw::Fill(hps, px, py, px + kPicture, py + kPicture, SYSCLR_DIALOGBACKGROUND);
        draw::Edge(hps, RECTL{px, py, px + kPicture, py + kPicture}, 2, true);
    }
    RECTL strip{0, 0, r.xRight, titleHeight};
    draw::Fill(hps, strip, active ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE);
    std::string font = draw::kControlFont;
    std::string text = draw::FittedTitle(font, win::WindowText(s.frame), r.xRight - 2 * kTextPad);
    LONG w = gpi::TextWidth(font, text, true);
    gpi::DrawTextUtf8(hps, std::max<LONG>(kTextPad, (r.xRight - w) / 2),
                      draw::CentredBaseline(gpi::QueryFontInfo(font), strip), text,
                      active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT);
    draw::Outline(hps, r, SYSCLR_WINDOWFRAME);
    WinEndPaint(hps);
}

void PostToFrame(const IconState& s, ULONG msg, USHORT command) {
    WinPostMsg(s.frame, msg, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

MRESULT Key(HWND icon, const IconState& s, MPARAM mp1, MPARAM mp2) {
    const auto [fs, vk, ch] = win::KeyStrokeOf(mp1, mp2);
    if (fs & KC_KEYUP) return MRFROMLONG(TRUE);
    bool alt = (fs & KC_ALT) && !(fs & (KC_CTRL | KC_SHIFT));
    bool plain = !(fs & (KC_ALT | KC_CTRL | KC_SHIFT));
    if (plain && (vk == VK_NEWLINE || vk == VK_ENTER)) {
        PostToFrame(s, WM_SYSCOMMAND, SC_RESTORE);
    } else if (alt && vk == VK_F4) {
        PostToFrame(s, WM_SYSCOMMAND, SC_CLOSE);
    } else if ((alt && vk == VK_SPACE) || (vk == VK_F10 && (fs & KC_SHIFT))) {
        WinSendMsg(s.menu, MM_STARTMENUMODE, MPFROM2SHORT(TRUE, 0), 0);
    }
    (void)icon;
    return MRFROMLONG(TRUE);
}

MRESULT IconProc(HWND icon, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto* data = static_cast<IconCreateData*>(PVOIDFROMMP(mp1));
        if (!data || !data->state) return MRFROMLONG(TRUE);
        States().Add(icon, data->state);
        // The menu lies over the picture, so that its pulldown drops from
        // there (upwards: the icon is at the bottom of the screen).
        RECTL r;
        WinQueryWindowRect(icon, &r);
        data->state->menu = WinCreateWindow(icon, WC_MENU, nullptr, kMenuSystemButton, 0, r.yTop - kGap - kPicture,
                                            r.xRight, kGap + kPicture, icon, HWND_TOP, FID_SYSMENU,
                                            const_cast<MENUDEF*>(data->systemMenu), nullptr);
        return 0;
    }
    std::shared_ptr<IconState> s = States().Find(icon);
    if (!s) return WinDefWindowProc(icon, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY: States().Remove(icon); return 0;
    case WM_PAINT: Paint(icon, *s); return 0;
    case WM_ACTIVATE: WinInvalidateRect(icon, nullptr, FALSE); return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN: WinDefWindowProc(icon, msg, mp1, mp2); return MRFROMLONG(TRUE);  // activates it
    case WM_BUTTON1DBLCLK: PostToFrame(*s, WM_SYSCOMMAND, SC_RESTORE); return MRFROMLONG(TRUE);
    case WM_BUTTON2UP: WinSendMsg(s->menu, MM_STARTMENUMODE, MPFROM2SHORT(TRUE, 0), 0); return MRFROMLONG(TRUE);
    case WM_CHAR: return Key(icon, *s, mp1, mp2);
    // The frame enables its menu's items and carries its commands out; a
    // command is posted, since restoring the frame destroys this window.
    case WM_INITMENU: return WinSendMsg(s->frame, WM_INITMENU, mp1, mp2);
    case WM_SYSCOMMAND: WinPostMsg(s->frame, WM_SYSCOMMAND, mp1, mp2); return 0;
    default: return WinDefWindowProc(icon, msg, mp1, mp2);
    }
}

}  // namespace

void RegisterFrameIconClass() { win::RegisterSystemClass(kFrameIconClass, IconProc, 0, 0); }

HWND FrameIconOf(HWND frame) {
    for (HWND h : TopLevels())
        if (IsIcon(h) && WinQueryWindow(h, QW_OWNER) == frame && States().Find(h)) return h;
    return 0;
}

void ShowAsIcon(HWND frame, const MenuImage& picture, const MENUDEF& systemMenu) {
    if (FrameIconOf(frame)) return;
    auto s = std::make_shared<IconState>();
    s->frame = frame;
    s->picture = picture;
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    if (active == frame || Owns(frame, active)) s->active = active;
    if (WinIsWindowVisible(frame)) s->hidden.push_back(frame);
    for (HWND t : TopLevels())
        if (t != frame && win::ClassName(t) != "#4" && WinIsWindowVisible(t) && Owns(frame, t)) s->hidden.push_back(t);
    s->slot = FreeSlot();
    POINTL at = SlotPlace(s->slot);
    IconCreateData data{s, &systemMenu};
    HWND icon = WinCreateWindow(HWND_DESKTOP, kFrameIconClass, win::WindowText(frame).c_str(), 0, at.x, at.y,
                                kCellWidth, CellHeight(), frame, HWND_TOP, 0, &data, nullptr);
    if (!icon) return;
    // What the frame owns goes first, so that none is left above nothing.
    for (auto it = s->hidden.rbegin(); it != s->hidden.rend(); ++it) WinShowWindow(*it, FALSE);
    WinShowWindow(icon, TRUE);
    // The keyboard stays with the program: the icon takes it, as its
    // frame had it (or nothing had).
    if (s->active || !WinQueryActiveWindow(HWND_DESKTOP) || !WinIsWindowVisible(WinQueryActiveWindow(HWND_DESKTOP)))
        WinSetActiveWindow(HWND_DESKTOP, icon);
}

void RestoreFromIcon(HWND frame) {
    HWND icon = FrameIconOf(frame);
    if (!icon) return;
    std::shared_ptr<IconState> s = States().Find(icon);
    bool iconActive = WinQueryActiveWindow(HWND_DESKTOP) == icon;
    // The frame first, then what it owns, each above its owner.
    for (HWND h : s->hidden)
        if (WinIsWindow(0, h)) WinShowWindow(h, TRUE);
    HWND back = (s->active && WinIsWindow(0, s->active) && WinIsWindowVisible(s->active)) ? s->active : frame;
    if (iconActive || s->active) WinSetActiveWindow(HWND_DESKTOP, back);
    WinDestroyWindow(icon);
}

}  // namespace controls
