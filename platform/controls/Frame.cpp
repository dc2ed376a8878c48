// The frame window: its controls, their layout, its border, and what it
// does with the messages its children pass up.
#include "controls/Frame.h"

#include <algorithm>
#include <atomic>

#include "controls/FrameButtons.h"
#include "controls/FrameControlState.h"
#include "controls/FrameDrawing.h"
#include "controls/FrameIcon.h"
#include "controls/Menu.h"
#include "controls/ScrollBar.h"
#include "controls/TitleBar.h"
#include "win/Win.h"

namespace controls {

namespace {

struct FrameState {
    ULONG flags = 0;  // FCF_* of the creation
    MenuImage icon;   // FCF_ICON: the icon resource as pixels
};

ControlStateTable<FrameState>& States() {
    static ControlStateTable<FrameState> table;
    return table;
}

// ---- The system menu ---------------------------------------------------------
constexpr USHORT kSysCommand = MIS_TEXT | MIS_SYSCOMMAND;
const MENUITEMDEF kSystemItems[] = {
    {SC_RESTORE, kSysCommand, 0, "~Restore", nullptr},
    {SC_MINIMIZE, kSysCommand, 0, "Mi~nimize", nullptr},
    {SC_MAXIMIZE, kSysCommand, 0, "Ma~ximize", nullptr},
    {SC_CLOSE, kSysCommand, 0, "~Close\tAlt+F4", nullptr},
    {0xFFFF, MIS_SEPARATOR, MIA_DISABLED, nullptr, nullptr},
    {SC_COLOURPALETTE, kSysCommand, 0, "Colour ~palette...", nullptr},
};
const MENUDEF kSystemPulldown = {FID_SYSMENU, 850, std::size(kSystemItems), kSystemItems};
const MENUITEMDEF kSystemButton[] = {{FID_SYSMENU, MIS_SUBMENU | MIS_BITMAP, 0, nullptr, &kSystemPulldown}};
const MENUDEF kSystemMenu = {FID_SYSMENU, 850, std::size(kSystemButton), kSystemButton};

// ---- Sizes -------------------------------------------------------------------------
LONG SysValue(LONG index) { return WinQuerySysValue(HWND_DESKTOP, index); }

LONG BorderWidth(ULONG style) {
    if (style & FS_SIZEBORDER) return SysValue(SV_CXSIZEBORDER);
    if (style & FS_DLGBORDER) return SysValue(SV_CXDLGFRAME);
    if (style & FS_BORDER) return SysValue(SV_CXBORDER);
    return 0;
}

ULONG StyleFromFlags(ULONG flags) {
    ULONG style = 0;
    if (flags & FCF_SIZEBORDER) style |= FS_SIZEBORDER;
    if (flags & FCF_DLGBORDER) style |= FS_DLGBORDER;
    if (flags & FCF_BORDER) style |= FS_BORDER;
    if (flags & FCF_ICON) style |= FS_ICON;
    if (flags & FCF_SHELLPOSITION) style |= FS_SHELLPOSITION;
    if (flags & FCF_TASKLIST) style |= FS_TASKLIST;
    return style;
}

ULONG ButtonStyle(ULONG flags) {
    return ((flags & FCF_MINBUTTON) ? kHasMinButton : 0) | ((flags & FCF_MAXBUTTON) ? kHasMaxButton : 0);
}

// Where each control goes, in frame coordinates (empty when absent).
struct Places {
    RECTL sysmenu{};  // FID_SYSMENU, top left
    RECTL title{};    // FID_TITLEBAR, between the buttons
    RECTL minmax{};   // FID_MINMAX, top right
    RECTL menu{};     // FID_MENU, below the title row
    RECTL vert{};     // FID_VERTSCROLL, right of the client
    RECTL horz{};     // FID_HORZSCROLL, below the client
    RECTL client{};   // FID_CLIENT, what is left
};

RECTL Normal(RECTL r) {
    r.xRight = std::max(r.xRight, r.xLeft);
    r.yTop = std::max(r.yTop, r.yBottom);
    return r;
}

// menuHeight: the action bar's height at a width (0 without a menu).
template <typename MenuHeight>
Places Compute(ULONG flags, ULONG style, LONG cx, LONG cy, MenuHeight menuHeight) {
    Places p;
    LONG b = BorderWidth(style);
    RECTL in{b, b, std::max(b, cx - b), std::max(b, cy - b)};
    if (flags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX)) {
        LONG h = SysValue(SV_CYTITLEBAR);
        LONG bottom = in.yTop - h, left = in.xLeft, right = in.xRight;
        if (flags & FCF_SYSMENU) {
            p.sysmenu = RECTL{left, bottom, left + h, in.yTop};
            left += h;
        }
        if (flags & FCF_MINMAX) {
            LONG w = FrameButtonsWidth(ButtonStyle(flags), h);
            p.minmax = RECTL{right - w, bottom, right, in.yTop};
            right -= w;
        }
        p.title = Normal(RECTL{left, bottom, right, in.yTop});
        in.yTop = bottom;
    }
    if (LONG h = menuHeight(in.xRight - in.xLeft)) {
        p.menu = RECTL{in.xLeft, in.yTop - h, in.xRight, in.yTop};
        in.yTop -= h;
    }
    LONG vw = (flags & FCF_VERTSCROLL) ? SysValue(SV_CXVSCROLL) : 0;
    LONG hh = (flags & FCF_HORZSCROLL) ? SysValue(SV_CYHSCROLL) : 0;
    if (hh) p.horz = Normal(RECTL{in.xLeft, in.yBottom, in.xRight - vw, in.yBottom + hh});
    if (vw) p.vert = Normal(RECTL{in.xRight - vw, in.yBottom + hh, in.xRight, in.yTop});
    in.xRight -= vw;
    in.yBottom += hh;
    p.client = Normal(in);
    return p;
}

Places ComputeFor(HWND frame) {
    auto s = States().Find(frame);
    RECTL r;
    WinQueryWindowRect(frame, &r);
    HWND menu = WinWindowFromID(frame, FID_MENU);
    return Compute(s ? s->flags : 0, WinQueryWindowULong(frame, QWL_STYLE), r.xRight, r.yTop, [menu](LONG width) {
        return menu ? static_cast<LONG>(LONGFROMMR(WinSendMsg(menu, kMenuQueryHeight, MPFROMLONG(width), 0))) : 0;
    });
}

// The smallest frame that still shows its controls.
SIZEL MinimumSize(HWND frame, ULONG flags) {
    LONG b = BorderWidth(WinQueryWindowULong(frame, QWL_STYLE));
    LONG row = SysValue(SV_CYTITLEBAR);
    LONG cx = 2 * b + 80 + ((flags & FCF_SYSMENU) ? row : 0) + FrameButtonsWidth(ButtonStyle(flags), row);
    // The action bar as high as it is at that width: its items may take
    // more than one row there.
    HWND menu = WinWindowFromID(frame, FID_MENU);
    LONG menuHeight = 0;
    if (flags & FCF_MENU)
        menuHeight = menu ? static_cast<LONG>(LONGFROMMR(WinSendMsg(menu, kMenuQueryHeight, MPFROMLONG(cx - 2 * b), 0)))
                          : SysValue(SV_CYMENU) + 1;
    LONG cy = 2 * b + ((flags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX)) ? row : 0) + menuHeight +
              ((flags & FCF_HORZSCROLL) ? SysValue(SV_CYHSCROLL) : 0) +
              ((flags & FCF_VERTSCROLL) ? 2 * SysValue(SV_CXVSCROLL) : 16);
    return SIZEL{cx, cy};
}

// A size no smaller than the frame's smallest: an edge that was not
// dragged stays where it is (r in the parent's coordinates).
RECTL AtLeast(RECTL r, SIZEL min, bool leftMoved, bool bottomMoved) {
    if (r.xRight - r.xLeft < min.cx) {
        if (leftMoved)
            r.xLeft = r.xRight - min.cx;
        else
            r.xRight = r.xLeft + min.cx;
    }
    if (r.yTop - r.yBottom < min.cy) {
        if (bottomMoved)
            r.yBottom = r.yTop - min.cy;
        else
            r.yTop = r.yBottom + min.cy;
    }
    return r;
}

// ---- Sizing by the border ----------------------------------------------------------
// A press on the size border drags the edges under it (both of a corner's)
// and the frame follows the pointer, with a window manager or without one
// (the display hands no press to a window manager, which would size the
// window at the same time). One at a time on a thread: the mouse is
// captured meanwhile.
struct SizeDrag {
    HWND frame = 0;                                                 // the frame being sized, 0 when none
    bool left = false, right = false, bottom = false, top = false;  // the edges dragged
    POINTL pointer{0, 0};                                           // where the pointer was pressed, on the screen
    RECTL origin{};  // the frame's rectangle then (its parent's coordinates)
};
thread_local SizeDrag sizing;

// The edges under a point of the frame (window coordinates), as the
// layer's hit test has them (the window manager is handed the same): the
// border's width from an edge, and along a border within a title's height
// of a corner counts as that corner. False off the border.
bool EdgesAt(HWND frame, LONG x, LONG y, SizeDrag& d) {
    using display::HitArea;
    RECTL r;
    WinQueryWindowRect(frame, &r);
    HitArea area = win::SizeBorderArea(WinQueryWindowULong(frame, QWL_STYLE), r.xRight, r.yTop, x, y);
    d.left = area == HitArea::Left || area == HitArea::TopLeft || area == HitArea::BottomLeft;
    d.right = area == HitArea::Right || area == HitArea::TopRight || area == HitArea::BottomRight;
    d.bottom = area == HitArea::Bottom || area == HitArea::BottomLeft || area == HitArea::BottomRight;
    d.top = area == HitArea::Top || area == HitArea::TopLeft || area == HitArea::TopRight;
    return d.left || d.right || d.bottom || d.top;
}

// The size pointer of the edges dragged, or under the pointer.
void ShowSizePointer(const SizeDrag& d) {
    LONG id = (d.left || d.right) && (d.top || d.bottom) ? ((d.left == d.top) ? SPTR_SIZENWSE : SPTR_SIZENESW)
              : (d.left || d.right)                      ? SPTR_SIZEWE
                                                         : SPTR_SIZENS;
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, id, FALSE));
}

// A motion over the frame itself: the size border shows its size pointer,
// the rest the arrow (default processing).
bool PointerAt(HWND frame, MPARAM mp1) {
    SizeDrag d;
    if (!EdgesAt(frame, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)), d)) return false;
    ShowSizePointer(d);
    return true;
}

void StartSizing(HWND frame, MPARAM mp1) {
    SizeDrag d;
    if (!EdgesAt(frame, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)), d)) return;
    SWP swp;
    if (!WinQueryWindowPos(frame, &swp)) return;
    d.frame = frame;
    // Where this press was: the pointer may have moved on since.
    WinQueryMsgPos(0, &d.pointer);
    d.origin = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    sizing = d;
    WinSetCapture(HWND_DESKTOP, frame);
}

void FollowSizing(HWND frame, const FrameState& s) {
    if (sizing.frame != frame) return;
    POINTL now;
    WinQueryMsgPos(0, &now);
    LONG dx = now.x - sizing.pointer.x, dy = now.y - sizing.pointer.y;
    RECTL r = sizing.origin;
    if (sizing.left) r.xLeft += dx;
    if (sizing.right) r.xRight += dx;
    if (sizing.bottom) r.yBottom += dy;
    if (sizing.top) r.yTop += dy;
    r = AtLeast(r, MinimumSize(frame, s.flags), sizing.left, sizing.bottom);
    WinSetWindowPos(frame, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE);
}

void EndSizing(HWND frame, const FrameState& s) {
    if (sizing.frame != frame) return;
    FollowSizing(frame, s);
    sizing.frame = 0;
    if (WinQueryCapture(HWND_DESKTOP) == frame) WinSetCapture(HWND_DESKTOP, 0);
}

// ---- Creation ---------------------------------------------------------------------
MenuImage IconImage(const ICONDEF* def) {
    MenuImage image;
    if (!def || !def->rows || def->cx == 0 || def->cy == 0) return image;
    image.width = def->cx;
    image.height = def->cy;
    image.argb.assign(static_cast<size_t>(def->cx) * def->cy, 0);
    for (USHORT y = 0; y < def->cy; ++y) {
        const char* row = def->rows[y];
        for (USHORT x = 0; row && x < def->cx && row[x]; ++x) {
            for (ULONG i = 0; i < def->paletteCount; ++i) {
                if (def->palette[i].key == row[x]) {
                    image.argb[static_cast<size_t>(y) * def->cx + x] = def->palette[i].argb;
                    break;
                }
            }
        }
    }
    return image;
}

HWND Child(HWND frame, PCSZ cls, PCSZ text, ULONG style, ULONG id, PVOID data) {
    return WinCreateWindow(frame, cls, text, WS_VISIBLE | style, 0, 0, 0, 0, frame, HWND_TOP, id, data, nullptr);
}

void CreateControls(HWND frame, FrameState& s, const FrameCreateData* data) {
    ULONG flags = s.flags;
    if (flags & FCF_TITLEBAR) Child(frame, WC_TITLEBAR, win::WindowText(frame).c_str(), 0, FID_TITLEBAR, nullptr);
    if (flags & FCF_SYSMENU) {
        HWND sys = Child(frame, WC_MENU, nullptr, kMenuSystemButton, FID_SYSMENU, const_cast<MENUDEF*>(&kSystemMenu));
        if (sys && !s.icon.argb.empty())
            WinSendMsg(sys, kMenuSetItemImage, MPFROM2SHORT(FID_SYSMENU, 0), MPFROMP(&s.icon));
    }
    if (flags & FCF_MINMAX) Child(frame, kFrameButtonsClass, nullptr, ButtonStyle(flags), FID_MINMAX, nullptr);
    if ((flags & FCF_MENU) && data) {
        if (const MENUDEF* def = WinQueryMenuResource(data->module, data->resourceId))
            Child(frame, WC_MENU, nullptr, 0, FID_MENU, const_cast<MENUDEF*>(def));
    }
    if (flags & FCF_VERTSCROLL) Child(frame, WC_SCROLLBAR, nullptr, SBS_VERT, FID_VERTSCROLL, nullptr);
    if (flags & FCF_HORZSCROLL) Child(frame, WC_SCROLLBAR, nullptr, SBS_HORZ, FID_HORZSCROLL, nullptr);
}

// The sizes the desktop is given a frame's icon at: a taskbar's, a window
// list's and a switcher's, also on a screen of twice the dots.
constexpr LONG kDesktopIconSizes[] = {16, 32, 48, 64};

std::vector<display::IconImage> DesktopIcon(const MenuImage& icon) {
    std::vector<display::IconImage> sizes;
    if (icon.argb.empty()) return sizes;
    for (LONG size : kDesktopIconSizes)
        sizes.push_back(display::IconImage{size, size, draw::SquareIcon(icon.argb, icon.width, icon.height, size)});
    return sizes;
}

void Create(HWND frame, const FrameCreateData* data) {
    auto s = std::make_shared<FrameState>();
    s->flags = data ? data->flags : 0;
    WinSetWindowULong(frame, QWL_STYLE, WinQueryWindowULong(frame, QWL_STYLE) | StyleFromFlags(s->flags));
    if ((s->flags & FCF_ICON) && data) s->icon = IconImage(WinQueryIconResource(data->module, data->resourceId));
    States().Add(frame, s);
    CreateControls(frame, *s, data);
    // A top-level frame's icon is also the one its taskbar entry shows.
    if (!s->icon.argb.empty()) win::SetDesktopIcon(frame, DesktopIcon(s->icon));
}

// Initial place for FCF_SHELLPOSITION: 70% of the screen, each new frame a
// step down and to the right of the last.
RECTL ShellPlace() {
    static std::atomic<int> cascade{0};
    LONG sw = SysValue(SV_CXSCREEN), sh = SysValue(SV_CYSCREEN);
    LONG cx = sw * 7 / 10, cy = sh * 7 / 10;
    LONG step = (cascade++ % 6) - 2;
    LONG x = std::clamp<LONG>((sw - cx) / 2 + step * 24, 0, std::max<LONG>(0, sw - cx));
    LONG y = std::clamp<LONG>((sh - cy) / 2 - step * 24, 0, std::max<LONG>(0, sh - cy));
    return RECTL{x, y, cx, cy};
}

// ---- Painting ------------------------------------------------------------------------
void Paint(HWND frame) {
    HPS hps = WinBeginPaint(frame, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(frame, &r);
    ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    LONG inside =
        WinWindowFromID(frame, FID_CLIENT)
            ? SYSCLR_DIALOGBACKGROUND
            : win::PresParamColor(frame, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND);
    draw::Fill(hps, r, inside);
    if (style & FS_SIZEBORDER) {
        LONG b = BorderWidth(style);
        draw::Fill(hps, r.xLeft, r.yBottom, r.xRight, r.yBottom + b, SYSCLR_ACTIVEBORDER);
        draw::Fill(hps, r.xLeft, r.yTop - b, r.xRight, r.yTop, SYSCLR_ACTIVEBORDER);
        draw::Fill(hps, r.xLeft, r.yBottom, r.xLeft + b, r.yTop, SYSCLR_ACTIVEBORDER);
        draw::Fill(hps, r.xRight - b, r.yBottom, r.xRight, r.yTop, SYSCLR_ACTIVEBORDER);
        draw::Outline(hps, r, SYSCLR_WINDOWFRAME);
        draw::Edge(hps, RECTL{1, 1, r.xRight - 1, r.yTop - 1}, 1, true);
        draw::Edge(hps, RECTL{b - 1, b - 1, r.xRight - b + 1, r.yTop - b + 1}, 1, false);
    } else if (style & FS_DLGBORDER) {
        draw::Outline(hps, r, SYSCLR_WINDOWFRAME);
        draw::Edge(hps, RECTL{1, 1, r.xRight - 1, r.yTop - 1}, 2, true);
    } else if (style & FS_BORDER) {
        draw::Outline(hps, r, SYSCLR_WINDOWFRAME);
    }
    WinEndPaint(hps);
}

// ---- Messages ---------------------------------------------------------------------------
void EnableSystemItems(HWND frame, HWND pulldown, ULONG flags) {
    ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    bool maximized = style & WS_MAXIMIZED, minimized = style & WS_MINIMIZED;
    auto enable = [pulldown](USHORT id, bool on) {
        WinSendMsg(pulldown, MM_SETITEMATTR, MPFROM2SHORT(id, FALSE),
                   MPFROM2SHORT(MIA_DISABLED, on ? 0 : MIA_DISABLED));
    };
    enable(SC_RESTORE, maximized || minimized);
    enable(SC_MINIMIZE, (flags & FCF_MINBUTTON) && !minimized);
    enable(SC_MAXIMIZE, (flags & FCF_MAXBUTTON) && !maximized);
    enable(SC_CLOSE, true);
    enable(SC_COLOURPALETTE, true);
}

void SysCommand(HWND frame, const FrameState& s, USHORT command) {
    switch (command) {
    case SC_CLOSE: {
        HWND client = WinWindowFromID(frame, FID_CLIENT);
        WinPostMsg(client ? client : frame, WM_CLOSE, 0, 0);
        break;
    }
    case SC_MINIMIZE: WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE); break;
    case SC_MAXIMIZE:
        if (s.flags & FCF_MAXBUTTON) WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
        break;
    case SC_RESTORE: WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE); break;
    case SC_COLOURPALETTE: WinOpenColourPalette(frame); break;
    default: break;
    }
    if (HWND buttons = WinWindowFromID(frame, FID_MINMAX)) WinInvalidateRect(buttons, nullptr, FALSE);
}

MRESULT Key(HWND frame, MPARAM mp1, MPARAM mp2) {
    const auto [fs, vk, ch] = win::KeyStrokeOf(mp1, mp2);
    HWND menu = WinWindowFromID(frame, FID_MENU);
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    // The menu hears every key first: it must know whether Alt went up alone.
    HWND keyMenu = menu ? menu : sys;
    if (keyMenu && WinSendMsg(keyMenu, kMenuFrameKey, mp1, mp2)) return MRFROMLONG(TRUE);
    bool down = !(fs & KC_KEYUP);
    bool alt = (fs & KC_ALT) && !(fs & (KC_CTRL | KC_SHIFT));
    // F1 asks for help: WM_HELP goes to the focus window, whose default
    // processing passes it up to the frame, where a help manager listens.
    if (down && vk == VK_F1 && !(fs & (KC_SHIFT | KC_CTRL | KC_ALT))) {
        HWND focus = WinQueryFocus(HWND_DESKTOP);
        if (!focus || win::TopLevelOf(focus) != frame) focus = WinWindowFromID(frame, FID_CLIENT);
        WinSendMsg(focus ? focus : frame, WM_HELP, MPFROMSHORT(0), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return MRFROMLONG(TRUE);
    }
    if (down && alt && vk == VK_F4 && sys) {
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return MRFROMLONG(TRUE);
    }
    if (down && alt && vk == VK_SPACE && sys) {
        if (menu) WinSendMsg(menu, MM_ENDMENUMODE, 0, 0);
        WinSendMsg(sys, MM_STARTMENUMODE, MPFROM2SHORT(TRUE, 0), 0);
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(frame, WM_CHAR, mp1, mp2);
}

// The wheel moves through the scroll bars' own line commands, three lines a
// notch as desktops do; Shift+wheel and the sideways wheel move along the
// horizontal bar (Shift with the wheel towards the user goes right).
MRESULT Wheel(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2) {
    constexpr LONG kLinesPerNotch = 3;
    LONG notches = static_cast<SHORT>(SHORT1FROMMP(mp2));
    bool sideways = msg == WM_MOUSEHWHEEL || (SHORT2FROMMP(mp2) & KC_SHIFT);
    USHORT barId = sideways ? FID_HORZSCROLL : FID_VERTSCROLL;
    HWND bar = WinWindowFromID(frame, barId);
    if (!bar) return WinDefWindowProc(frame, msg, mp1, mp2);
    HWND target = WinQueryWindow(bar, QW_OWNER);
    if (!target) target = WinWindowFromID(frame, FID_CLIENT);
    if (!target) return 0;
    // Forward: down the text, or to the right.
    bool forward = msg == WM_MOUSEHWHEEL ? notches > 0 : notches < 0;
    USHORT command = sideways ? (forward ? SB_LINERIGHT : SB_LINELEFT) : (forward ? SB_LINEDOWN : SB_LINEUP);
    ULONG scroll = sideways ? WM_HSCROLL : WM_VSCROLL;
    for (LONG i = 0; i < std::abs(notches) * kLinesPerNotch && WinIsWindow(0, target); ++i) {
        USHORT pos = SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, 0, 0));
        WinSendMsg(target, scroll, MPFROM2SHORT(barId, 0), MPFROM2SHORT(pos, command));
    }
    return MRFROMLONG(TRUE);
}

void Activated(HWND frame, bool active) {
    if (HWND title = WinWindowFromID(frame, FID_TITLEBAR)) WinInvalidateRect(title, nullptr, FALSE);
    // A WM_ACTIVATE that was posted may come after another window (a
    // message box) has become active since: it is stale then.
    if (!active || WinQueryActiveWindow(HWND_DESKTOP) != win::TopLevelOf(frame)) return;
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (focus && win::TopLevelOf(focus) == win::TopLevelOf(frame)) return;
    HWND client = WinWindowFromID(frame, FID_CLIENT);
    WinSetFocus(HWND_DESKTOP, client ? client : frame);
}

// Minimized, maximized or restored. Without a window manager nobody else
// shows a minimized frame: an icon window stands for it.
void MinMaxChanged(HWND frame, const FrameState& s) {
    bool topLevel = WinQueryWindow(frame, QW_PARENT) == HWND_DESKTOP;
    if (!(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED))
        RestoreFromIcon(frame);
    else if (topLevel && !win::HasWindowManager())
        ShowAsIcon(frame, s.icon, kSystemMenu);
    if (HWND buttons = WinWindowFromID(frame, FID_MINMAX)) WinInvalidateRect(buttons, nullptr, FALSE);
}

void Shown(HWND frame) {
    if (WinQueryWindow(frame, QW_PARENT) != HWND_DESKTOP || !win::IsEffectivelyEnabled(frame)) return;
    WinSetActiveWindow(HWND_DESKTOP, frame);
}

// The desktop resized the window: not below the smallest useful size.
// An edge the desktop did not move stays where it is: a corner dragged
// past the smallest size stops there, the opposite edges in place.
void NativeRect(HWND frame, const FrameState& s, MPARAM mp1, MPARAM mp2) {
    SIZEL min = MinimumSize(frame, s.flags);
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    LONG askedCx = SHORT1FROMMP(mp2), askedCy = SHORT2FROMMP(mp2);
    LONG cx = std::max<LONG>(askedCx, min.cx), cy = std::max<LONG>(askedCy, min.cy);
    SWP now;
    WinQueryWindowPos(frame, &now);
    // The bottom edge moved and the top stayed: keep the top (API y is the bottom).
    if (cy != askedCy && y + askedCy == now.y + now.cy && y != now.y) y = now.y + now.cy - cy;
    // The left edge moved and the right stayed: keep the right.
    if (cx != askedCx && x + askedCx == now.x + now.cx && x != now.x) x = now.x + now.cx - cx;
    WinSetWindowPos(frame, 0, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

}  // namespace

MRESULT FrameWindowProc(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        Create(frame, static_cast<const FrameCreateData*>(PVOIDFROMMP(mp1)));
        return 0;
    }
    std::shared_ptr<FrameState> s = States().Find(frame);
    if (!s) return WinDefWindowProc(frame, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        if (sizing.frame == frame) sizing.frame = 0;
        States().Remove(frame);
        return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:                       // a quick second press on the border sizes too
        WinDefWindowProc(frame, msg, mp1, mp2);  // activates the frame
        StartSizing(frame, mp1);
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
        if (sizing.frame != frame) {
            if (PointerAt(frame, mp1)) return MRFROMLONG(TRUE);
            break;
        }
        FollowSizing(frame, *s);
        ShowSizePointer(sizing);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
        if (sizing.frame != frame) break;
        EndSizing(frame, *s);
        return MRFROMLONG(TRUE);
    case WM_PAINT: Paint(frame); return 0;
    case WM_SIZE:
        LayoutFrame(frame);
        WinInvalidateRect(frame, nullptr, FALSE);
        return 0;
    case WM_SHOW:
        if (LONGFROMMP(mp1)) Shown(frame);
        return 0;
    case WM_ACTIVATE: Activated(frame, LONGFROMMP(mp1) != 0); return 0;
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2)) {
            if (HWND client = WinWindowFromID(frame, FID_CLIENT)) WinSetFocus(HWND_DESKTOP, client);
        }
        return 0;
    case win::WM_SETWINDOWPARAMS: {
        MRESULT r = WinDefWindowProc(frame, msg, mp1, mp2);
        if (HWND title = WinWindowFromID(frame, FID_TITLEBAR))
            WinSetWindowText(title, static_cast<PCSZ>(PVOIDFROMMP(mp1)));
        return r;
    }
    case WM_SYSCOMMAND: SysCommand(frame, *s, SHORT1FROMMP(mp1)); return 0;
    case WM_INITMENU:
        if (SHORT1FROMMP(mp1) == FID_SYSMENU) {
            EnableSystemItems(frame, HWNDFROMMP(mp2), s->flags);
            return 0;
        }
        break;
    case WM_CLOSE:
    case WM_COMMAND:
    case PL_ALTERED:  // the client keeps the program's settings
        if (HWND client = WinWindowFromID(frame, FID_CLIENT)) return WinSendMsg(client, msg, mp1, mp2);
        break;
    case WM_CHAR: return Key(frame, mp1, mp2);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: return Wheel(frame, msg, mp1, mp2);
    case win::WM_LAYER_NATIVERECT: NativeRect(frame, *s, mp1, mp2); return 0;
    case WM_MINMAXFRAME: MinMaxChanged(frame, *s); return 0;
    default: break;
    }
    return WinDefWindowProc(frame, msg, mp1, mp2);
}

void RegisterFrameClasses() {
    win::RegisterSystemClass(WC_FRAME, FrameWindowProc, CS_FRAME | CS_CLIPCHILDREN, 0);
    RegisterTitleBarClass();
    RegisterFrameButtonsClass();
    RegisterFrameIconClass();
    // The frame builds menus and scroll bars; registering them from here
    // too keeps them in every program that has frames.
    RegisterMenuClass();
    RegisterScrollBarClass();
}

HWND CreateFrame(HWND parent, HWND owner, ULONG frameStyle, ULONG createFlags, PCSZ title, LONG x, LONG y, LONG cx,
                 LONG cy, HMODULE module, ULONG resourceId, ULONG id) {
    if (!parent) parent = HWND_DESKTOP;
    if ((createFlags & FCF_SHELLPOSITION) && parent == HWND_DESKTOP) {
        RECTL place = ShellPlace();
        x = place.xLeft;
        y = place.yBottom;
        cx = place.xRight;
        cy = place.yTop;
    }
    FrameCreateData data{createFlags, module, resourceId};
    HWND frame = WinCreateWindow(parent, WC_FRAME, title ? title : "", frameStyle & ~WS_VISIBLE, x, y, cx, cy, owner,
                                 HWND_TOP, id, &data, nullptr);
    if (!frame) return 0;
    LayoutFrame(frame);
    if (frameStyle & WS_VISIBLE) WinShowWindow(frame, TRUE);
    return frame;
}

RECTL FrameClientRect(HWND frame) { return ComputeFor(frame).client; }

SIZEL FrameSizeForClient(ULONG createFlags, ULONG frameStyle, LONG cx, LONG cy) {
    ULONG style = frameStyle | StyleFromFlags(createFlags);
    LONG menu = (createFlags & FCF_MENU) ? SysValue(SV_CYMENU) + 1 : 0;
    // The chrome is the same at any size; measure it at a comfortable one.
    const LONG probe = 4096;
    Places p = Compute(createFlags, style, probe, probe, [menu](LONG) { return menu; });
    return SIZEL{cx + probe - (p.client.xRight - p.client.xLeft), cy + probe - (p.client.yTop - p.client.yBottom)};
}

void LayoutFrame(HWND frame) {
    auto s = States().Find(frame);
    if (!s) return;
    // What the frame keeps itself at when sized by its border, a window
    // manager keeps it at too; the menu's rows at that width may change.
    win::SetDesktopMinimumSize(frame, MinimumSize(frame, s->flags));
    Places p = ComputeFor(frame);
    const std::pair<ULONG, RECTL> placed[] = {
        {FID_SYSMENU, p.sysmenu}, {FID_TITLEBAR, p.title},  {FID_MINMAX, p.minmax}, {FID_MENU, p.menu},
        {FID_VERTSCROLL, p.vert}, {FID_HORZSCROLL, p.horz}, {FID_CLIENT, p.client},
    };
    for (const auto& [id, r] : placed) {
        if (HWND h = WinWindowFromID(frame, id))
            WinSetWindowPos(h, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE);
    }
}

ULONG FrameCreateFlags(HWND frame) {
    auto s = States().Find(frame);
    return s ? s->flags : 0;
}

}  // namespace controls

HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags, PCSZ clientClass, PCSZ title,
                        ULONG clientStyle, HMODULE module, ULONG resourceId, HWND* client) {
    using namespace controls;
    if (client) *client = 0;
    ULONG flags = createFlags ? *createFlags : 0;
    HWND frame =
        CreateFrame(parent, 0, frameStyle & ~WS_VISIBLE, flags, title, 0, 0, 0, 0, module, resourceId, resourceId);
    if (!frame) return 0;
    if (clientClass && *clientClass) {
        // The client finds the menu and the scroll bars in its WM_CREATE,
        // so they exist first; once it does, they report to it.
        HWND c = WinCreateWindow(frame, clientClass, nullptr, clientStyle | WS_VISIBLE, 0, 0, 0, 0, frame, HWND_BOTTOM,
                                 FID_CLIENT, nullptr, nullptr);
        if (!c) {
            WinDestroyWindow(frame);
            return 0;
        }
        for (ULONG id : {FID_MENU, FID_VERTSCROLL, FID_HORZSCROLL})
            if (HWND h = WinWindowFromID(frame, id)) WinSetOwner(h, c);
        if (client) *client = c;
    }
    LayoutFrame(frame);
    if (frameStyle & WS_VISIBLE) WinShowWindow(frame, TRUE);
    return frame;
}
