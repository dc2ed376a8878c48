// The menu control: the item messages, menu mode, and the keyboard and the
// mouse in it.
//
// Every menu belongs to a tree whose root is a child window (an action bar
// or a system-menu button); its pulldowns are hidden top-level windows owned
// by the menu whose item opens them. Menu mode is the root's state: the
// chain of open pulldowns, the focus to give back, and the capture that lets
// the root see every click, inside its pulldowns or outside the menu. So the
// pulldowns themselves only paint; the root does the rest.
#include "controls/Menu.h"

#include <algorithm>
#include <cstring>

#include "controls/FrameControlState.h"
#include "controls/FrameDrawing.h"
#include "controls/MenuPainter.h"
#include "win/Win.h"

namespace controls {

namespace {

struct MenuState {
    HWND hwnd = 0;              // the menu window
    bool bar = false;           // a child: an action bar or a system-menu button
    bool systemButton = false;  // kMenuSystemButton
    HWND root = 0;              // the tree's root (itself for a bar)
    MenuItemList items;         // the items, with their last layout
    int selected = -1;          // the highlighted item
    std::string font;           // "points.Face" the menu measures with

    // The root's menu mode.
    bool menuMode = false;     // a pulldown is open or the bar has the keyboard
    bool keyboard = false;     // entered from the keyboard: pulldowns open with an item highlighted
    bool dropped = false;      // a pulldown was open: moving along the bar opens the next one
    std::vector<HWND> open;    // open pulldowns, the bar's first
    HWND savedFocus = 0;       // the focus before menu mode
    bool entering = false;     // taking the focus for menu mode
    bool inInitMenu = false;   // the owner is handling WM_INITMENU (it may run a message box)
    bool altAlone = false;     // Alt went down and nothing else since
    int pressedCommand = -1;   // a bar command item pressed with the mouse
    int hoverOpened = -1;      // the bar item whose pulldown the pointer opened by passing over it
    bool pressOpened = false;  // the press now held opened the pulldown
};

ControlStateTable<MenuState>& States() {
    static ControlStateTable<MenuState> table;
    return table;
}

std::shared_ptr<MenuState> StateOf(HWND hwnd) { return States().Find(hwnd); }

// Where commands and WM_INITMENU go: the root's owner, or its parent.
HWND Target(const MenuState& root) {
    HWND owner = WinQueryWindow(root.hwnd, QW_OWNER);
    if (owner && WinIsWindow(0, owner)) return owner;
    HWND parent = WinQueryWindow(root.hwnd, QW_PARENT);
    return parent == HWND_DESKTOP ? 0 : parent;
}

void Layout(MenuState& m) {
    RECTL r;
    WinQueryWindowRect(m.hwnd, &r);
    if (m.systemButton) {
        for (MenuItem& item : m.items.Items()) item.rect = r;
    } else if (m.bar) {
        menu_painter::LayoutBar(m.items, m.font, r.xRight, r.yTop);
    } else {
        menu_painter::LayoutPulldown(m.items, m.font, r.xRight, r.yTop);
    }
}

void InvalidateItem(MenuState& m, int index) {
    if (index < 0 || index >= static_cast<int>(m.items.Count())) return;
    Layout(m);
    WinInvalidateRect(m.hwnd, &m.items.At(index).rect, FALSE);
}

void Select(MenuState& m, int index) {
    if (index == m.selected) return;
    InvalidateItem(m, m.selected);
    m.selected = index;
    InvalidateItem(m, m.selected);
}

// Closes the open pulldowns from level on (0: all of them).
void CloseFrom(MenuState& root, size_t level) {
    while (root.open.size() > level) {
        HWND p = root.open.back();
        root.open.pop_back();
        if (auto s = StateOf(p)) s->selected = -1;
        WinShowWindow(p, FALSE);
    }
}

void LeaveMode(MenuState& root, bool restoreFocus) {
    if (!root.menuMode) return;
    root.menuMode = false;
    root.dropped = false;
    root.hoverOpened = -1;
    CloseFrom(root, 0);
    Select(root, -1);
    root.pressedCommand = -1;
    root.pressOpened = false;
    root.altAlone = false;
    if (WinQueryCapture(HWND_DESKTOP) == root.hwnd) WinSetCapture(HWND_DESKTOP, 0);
    HWND saved = root.savedFocus;
    root.savedFocus = 0;
    if (restoreFocus && WinQueryFocus(HWND_DESKTOP) == root.hwnd) {
        HWND target = (saved && saved != root.hwnd && WinIsWindow(0, saved)) ? saved : Target(root);
        if (target) WinSetFocus(HWND_DESKTOP, target);
    }
}

void EnterMode(MenuState& root, bool keyboard) {
    root.keyboard = keyboard;
    if (root.menuMode) return;
    root.menuMode = true;
    root.dropped = false;
    root.altAlone = false;
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    root.savedFocus = focus == root.hwnd ? 0 : focus;
    root.entering = true;
    WinSetFocus(HWND_DESKTOP, root.hwnd);
    root.entering = false;
    WinSetCapture(HWND_DESKTOP, root.hwnd);
}

MenuState& Root(MenuState& m) {
    if (m.root == m.hwnd) return m;
    auto r = StateOf(m.root);
    return r ? *r : m;
}

// Places a pulldown below a bar item, or beside a pulldown's item.
void Place(MenuState& parent, const MenuItem& item, HWND pulldown, SIZEL size) {
    POINTL corners[2] = {{item.rect.xLeft, item.rect.yBottom}, {item.rect.xRight, item.rect.yTop}};
    WinMapWindowPoints(parent.hwnd, HWND_DESKTOP, corners, 2);
    LONG screenW = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG x, y;
    if (parent.bar) {
        x = corners[0].x;
        y = corners[0].y - size.cy;
        if (y < 0) y = corners[1].y;  // no room below: open upwards
    } else {
        x = corners[1].x - 2;
        y = corners[1].y + 3 - size.cy;
        if (x + size.cx > screenW) x = corners[0].x - size.cx + 2;
        y = std::max<LONG>(y, 0);
    }
    x = std::clamp<LONG>(x, 0, std::max<LONG>(0, screenW - size.cx));
    WinSetWindowPos(pulldown, HWND_TOP, x, y, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
}

// Opens the pulldown of item index of m (the bar or an open pulldown).
void OpenPulldown(MenuState& m, int index) {
    MenuState& root = Root(m);
    MenuItem& item = m.items.At(index);
    auto sub = StateOf(item.submenu);
    if (!sub) return;
    // Deeper pulldowns than m's go first.
    auto at = std::find(root.open.begin(), root.open.end(), m.hwnd);
    CloseFrom(root, at == root.open.end() ? 0 : static_cast<size_t>(at - root.open.begin()) + 1);
    if (HWND target = Target(root)) {
        // The owner may run a message box here; the capture would keep the
        // mouse from it, and its focus changes must not end the menu.
        if (WinQueryCapture(HWND_DESKTOP) == root.hwnd) WinSetCapture(HWND_DESKTOP, 0);
        root.inInitMenu = true;
        WinSendMsg(target, WM_INITMENU, MPFROM2SHORT(item.id, 0), MPFROMHWND(item.submenu));
        root.inInitMenu = false;
        if (!root.menuMode || !WinIsWindow(0, item.submenu)) return;
        if (WinQueryFocus(HWND_DESKTOP) != root.hwnd) {
            root.entering = true;
            WinSetFocus(HWND_DESKTOP, root.hwnd);
            root.entering = false;
        }
        WinSetCapture(HWND_DESKTOP, root.hwnd);
    }
    sub->selected = root.keyboard ? sub->items.NextSelectable(-1, 1) : -1;
    Layout(m);
    Place(m, m.items.At(index), sub->hwnd, menu_painter::PulldownSize(sub->items, sub->font));
    WinInvalidateRect(sub->hwnd, nullptr, FALSE);
    root.open.push_back(sub->hwnd);
    root.dropped = true;
    root.hoverOpened = -1;
}

// Chooses item index of m: opens its pulldown, or closes the menu and
// posts the command. Disabled items and separators do nothing.
void Choose(MenuState& m, int index) {
    if (index < 0 || index >= static_cast<int>(m.items.Count())) return;
    MenuItem& item = m.items.At(index);
    if (!item.Choosable()) return;
    MenuState& root = Root(m);
    if (item.style & MIS_SUBMENU) {
        if (!root.menuMode) EnterMode(root, true);
        Select(m, index);
        OpenPulldown(m, index);
        return;
    }
    ULONG msg = (item.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
    USHORT id = item.id;
    HWND target = Target(root);
    if (!(item.attribute & MIA_NODISMISS)) LeaveMode(root, true);
    if (target) WinPostMsg(target, msg, MPFROM2SHORT(id, 0), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

MenuState& Deepest(MenuState& root) {
    if (root.open.empty()) return root;
    auto s = StateOf(root.open.back());
    return s ? *s : root;
}

// Left or Right along the bar: the neighbouring item, with its pulldown
// open when one was open before (a command item in between keeps that).
void MoveAlongBar(MenuState& root, int step) {
    int next = root.items.NextSelectable(root.selected, step);
    if (next < 0) return;
    CloseFrom(root, 0);
    Select(root, next);
    if (root.dropped && (root.items.At(next).style & MIS_SUBMENU) && root.items.At(next).Choosable())
        OpenPulldown(root, next);
}

// F1 on the highlighted item: the owner hears WM_HELP for it after the menu
// has closed, as it hears a command. A frame's client gives help itself or
// leaves it to its default processing, which passes it up to the frame,
// where a help manager listens; so the request also reaches a client that
// makes its help instance only when help is first asked for.
void Help(MenuState& root, MenuState& m) {
    if (m.selected < 0) return;
    USHORT id = m.items.At(m.selected).id;
    HWND target = Target(root);
    LeaveMode(root, true);
    if (target) WinPostMsg(target, WM_HELP, MPFROM2SHORT(id, 0), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

// Leaves menu mode and asks the frame to close, as its Close item does; a
// frame without a system menu cannot be closed that way.
void PostSystemClose(MenuState& root, USHORT source) {
    HWND frame = win::TopLevelOf(root.hwnd);
    LeaveMode(root, true);
    if (frame && WinWindowFromID(frame, FID_SYSMENU))
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(source, FALSE));
}

// A key in menu mode; every key is the menu's while it lasts.
void ModeKey(MenuState& root, USHORT fs, USHORT vk, USHORT ch) {
    if (fs & KC_KEYUP) {
        if (vk == VK_ALT && root.altAlone) LeaveMode(root, true);
        root.altAlone = false;
        return;
    }
    if (vk == VK_ALT) {
        if (!(fs & KC_PREVDOWN)) root.altAlone = true;
        return;
    }
    root.altAlone = false;
    MenuState& cur = Deepest(root);
    bool inBar = &cur == &root;
    switch (vk) {
    case VK_F10: LeaveMode(root, true); return;
    case VK_F1: Help(root, cur); return;
    case VK_F4:
        // Alt+F4 still closes a frame with a system menu while its menus
        // have the keyboard, as it does outside menu mode.
        if ((fs & KC_ALT) && !(fs & (KC_CTRL | KC_SHIFT))) PostSystemClose(root, CMDSRC_ACCELERATOR);
        return;
    case VK_ESC:
        if (inBar) {
            LeaveMode(root, true);
        } else {
            CloseFrom(root, root.open.size() - 1);
            if (root.open.empty()) root.dropped = false;
        }
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        int step = vk == VK_RIGHT ? 1 : -1;
        if (inBar) {
            MoveAlongBar(root, step);
        } else if (step > 0 && cur.selected >= 0 && (cur.items.At(cur.selected).style & MIS_SUBMENU)) {
            Choose(cur, cur.selected);
        } else if (step < 0 && root.open.size() > 1) {
            CloseFrom(root, root.open.size() - 1);
        } else {
            MoveAlongBar(root, step);
        }
        return;
    }
    case VK_UP:
    case VK_DOWN:
        if (inBar) {
            if (vk == VK_DOWN && root.selected >= 0 && (root.items.At(root.selected).style & MIS_SUBMENU))
                Choose(root, root.selected);
        } else {
            Select(cur, cur.items.NextSelectable(cur.selected, vk == VK_DOWN ? 1 : -1));
        }
        return;
    case VK_HOME:
    case VK_END:
        if (!inBar) Select(cur, cur.items.NextSelectable(-1, vk == VK_HOME ? 1 : -1));
        return;
    case VK_ENTER:
    case VK_NEWLINE: Choose(cur, cur.selected); return;
    default: break;
    }
    if (ch && ch != ' ') {
        int i = cur.items.IndexOfMnemonic(static_cast<char>(ch));
        if (i >= 0) {
            Select(cur, i);
            Choose(cur, i);
        }
    }
}

// A key the frame passes on while the menu is not in menu mode; true when
// the menu takes it.
bool FrameKey(MenuState& root, USHORT fs, USHORT vk, USHORT ch) {
    if (root.menuMode) {
        ModeKey(root, fs, vk, ch);
        return true;
    }
    if (fs & KC_KEYUP) {
        // Alone: no other key went down while it was held, even one that a
        // window below the frame took (the layer marks the release).
        bool lone = vk == VK_ALT && root.altAlone && (fs & KC_LONEKEY);
        root.altAlone = false;
        if (!lone) return false;
        EnterMode(root, true);
        Select(root, root.items.NextSelectable(-1, 1));
        return true;
    }
    if (vk == VK_ALT) {
        if (!(fs & KC_PREVDOWN)) root.altAlone = true;
        return false;
    }
    root.altAlone = false;
    if (vk == VK_F10 && !(fs & (KC_SHIFT | KC_CTRL | KC_ALT))) {
        EnterMode(root, true);
        Select(root, root.items.NextSelectable(-1, 1));
        return true;
    }
    if ((fs & KC_ALT) && !(fs & KC_CTRL) && ch && ch != ' ') {
        int i = root.items.IndexOfMnemonic(static_cast<char>(ch));
        if (i < 0) return false;
        root.keyboard = true;
        Choose(root, i);
        return true;
    }
    return false;
}

struct Hit {
    MenuState* menu = nullptr;  // null: outside the menu
    int index = -1;             // the item, or -1 between items
};

// What lies under a screen point: the deepest open pulldown first.
Hit HitAt(MenuState& root, POINTL screen) {
    for (auto it = root.open.rbegin(); it != root.open.rend(); ++it) {
        SWP swp;
        auto s = StateOf(*it);
        if (!s || !WinQueryWindowPos(*it, &swp)) continue;
        LONG x = screen.x - swp.x, y = screen.y - swp.y;
        if (x < 0 || y < 0 || x >= swp.cx || y >= swp.cy) continue;
        Layout(*s);
        int i = menu_painter::ItemAt(s->items, x, y);
        if (i >= 0 && !s->items.At(i).Selectable()) i = -1;
        return Hit{s.get(), i};
    }
    POINTL local = screen;
    WinMapWindowPoints(HWND_DESKTOP, root.hwnd, &local, 1);
    RECTL r;
    WinQueryWindowRect(root.hwnd, &r);
    if (local.x < 0 || local.y < 0 || local.x >= r.xRight || local.y >= r.yTop) return Hit{};
    Layout(root);
    int i = menu_painter::ItemAt(root.items, local.x, local.y);
    if (i >= 0 && !root.items.At(i).Selectable()) i = -1;
    return Hit{&root, i};
}

// A press on the root outside menu mode.
void PressOnBar(MenuState& root, MPARAM mp1) {
    Layout(root);
    int i =
        menu_painter::ItemAt(root.items, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)));
    if (i < 0 || !root.items.At(i).Selectable()) return;
    EnterMode(root, false);
    Select(root, i);
    MenuItem& item = root.items.At(i);
    if ((item.style & MIS_SUBMENU) && item.Choosable()) {
        OpenPulldown(root, i);
        root.pressOpened = true;
    } else {
        root.pressedCommand = i;
    }
}

void ModeMouse(MenuState& root, ULONG msg, MPARAM mp1) {
    POINTL pt{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    WinMapWindowPoints(root.hwnd, HWND_DESKTOP, &pt, 1);
    Hit hit = HitAt(root, pt);
    switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        if (!hit.menu) {
            LeaveMode(root, true);
        } else if (hit.menu == &root) {
            if (root.systemButton && msg == WM_BUTTON1DBLCLK) {
                PostSystemClose(root, CMDSRC_MENU);
            } else if (hit.index >= 0 && hit.index == root.selected && !root.open.empty() &&
                       hit.index == root.hoverOpened) {
                // The pointer opened it on its way here: the press means
                // "show me this one", which it already does.
                root.hoverOpened = -1;
            } else if (hit.index < 0 || (hit.index == root.selected && !root.open.empty())) {
                LeaveMode(root, true);
            } else {
                CloseFrom(root, 0);
                Select(root, hit.index);
                MenuItem& item = root.items.At(hit.index);
                if ((item.style & MIS_SUBMENU) && item.Choosable()) {
                    OpenPulldown(root, hit.index);
                    root.pressOpened = true;
                } else {
                    root.pressedCommand = hit.index;
                }
            }
        } else {
            Select(*hit.menu, hit.index);
        }
        return;
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
        if (!hit.menu) LeaveMode(root, true);
        return;
    case WM_MOUSEMOVE:
        if (hit.menu == &root) {
            bool switching = root.dropped || root.pressedCommand >= 0;
            if (switching && hit.index >= 0 && hit.index != root.selected) {
                CloseFrom(root, 0);
                Select(root, hit.index);
                MenuItem& item = root.items.At(hit.index);
                if ((item.style & MIS_SUBMENU) && item.Choosable()) {
                    root.pressedCommand = -1;
                    OpenPulldown(root, hit.index);
                    root.hoverOpened = hit.index;
                } else {
                    root.pressedCommand = root.pressedCommand >= 0 ? hit.index : -1;
                }
            }
        } else if (hit.menu && hit.index >= 0) {
            Select(*hit.menu, hit.index);
        }
        return;
    case WM_BUTTON1UP: {
        int pressed = root.pressedCommand;
        root.pressedCommand = -1;
        root.pressOpened = false;
        if (hit.menu == &root) {
            if (pressed >= 0 && hit.index == pressed) {
                MenuItem& item = root.items.At(pressed);
                if (item.Choosable())
                    Choose(root, pressed);
                else
                    LeaveMode(root, true);
            }
        } else if (hit.menu) {
            if (hit.index >= 0) Choose(*hit.menu, hit.index);
        } else if (pressed >= 0) {
            LeaveMode(root, true);
        }
        return;
    }
    default: return;
    }
}

// A lookup among the items and, if asked, the pulldowns, depth first.
struct Found {
    std::shared_ptr<MenuState> menu;  // the menu holding the item, null when none does
    int index = -1;                   // the item's place in it
};
Found FindItem(const std::shared_ptr<MenuState>& m, USHORT id, bool submenus) {
    int i = m->items.IndexOfId(id);
    if (i >= 0) return Found{m, i};
    if (!submenus) return Found{};
    for (MenuItem& item : m->items.Items()) {
        if (!item.submenu) continue;
        if (auto sub = StateOf(item.submenu)) {
            Found f = FindItem(sub, id, true);
            if (f.menu) return f;
        }
    }
    return Found{};
}

void ItemChanged(MenuState& m, int index) {
    if (m.bar) {
        WinInvalidateRect(m.hwnd, nullptr, FALSE);
    } else {
        InvalidateItem(m, index);
    }
}

void Create(HWND hwnd, const MENUDEF* def) {
    auto s = std::make_shared<MenuState>();
    s->hwnd = hwnd;
    s->bar = WinQueryWindow(hwnd, QW_PARENT) != HWND_DESKTOP;
    s->systemButton = s->bar && (WinQueryWindowULong(hwnd, QWL_STYLE) & kMenuSystemButton);
    s->root = hwnd;
    if (!s->bar) {
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        if (auto parent = StateOf(owner)) {
            s->root = parent->root;
            WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(parent->font.size() + 1),
                            const_cast<char*>(parent->font.c_str()));
        }
    }
    if (s->bar) draw::SetDefaultFont(hwnd);
    s->font = draw::FontOf(hwnd);
    s->items.Build(def);
    States().Add(hwnd, s);
    for (ULONG i = 0; def && i < def->count; ++i) {
        const MENUITEMDEF& d = def->items[i];
        if (!(d.afStyle & MIS_SUBMENU) || !d.submenu) continue;
        s->items.At(i).submenu = WinCreateWindow(HWND_DESKTOP, WC_MENU, nullptr, 0, 0, 0, 0, 0, hwnd, HWND_TOP, d.id,
                                                 const_cast<MENUDEF*>(d.submenu), nullptr);
    }
}

MRESULT CopyText(const std::string& text, USHORT size, PSZ buffer) {
    return MRFROMLONG(win::CopyToBuffer(text, size, buffer));
}

MRESULT ItemMessage(const std::shared_ptr<MenuState>& s, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MenuState& m = *s;
    switch (msg) {
    case MM_SETITEMATTR: {
        Found f = FindItem(s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
        if (!f.menu) return MRFROMLONG(FALSE);
        USHORT mask = SHORT1FROMMP(mp2), value = SHORT2FROMMP(mp2);
        MenuItem& item = f.menu->items.At(f.index);
        item.attribute = static_cast<USHORT>((item.attribute & ~mask) | (value & mask));
        ItemChanged(*f.menu, f.index);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMATTR: {
        Found f = FindItem(s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
        if (!f.menu) return MRFROMLONG(0);
        return MRFROMSHORT(static_cast<USHORT>(f.menu->items.At(f.index).attribute & SHORT1FROMMP(mp2)));
    }
    case MM_QUERYITEMCOUNT: return MRFROMLONG(static_cast<ULONG>(m.items.Count()));
    case MM_ITEMIDFROMPOSITION: {
        SHORT pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (pos < 0 || pos >= static_cast<SHORT>(m.items.Count())) return MRFROMSHORT(static_cast<USHORT>(MIT_ERROR));
        return MRFROMSHORT(m.items.At(pos).id);
    }
    case MM_ITEMPOSITIONFROMID: {
        int i = m.items.IndexOfId(SHORT1FROMMP(mp1));
        return MRFROMSHORT(static_cast<USHORT>(i < 0 ? MIT_NONE : i));
    }
    case MM_QUERYITEMTEXT: {
        Found f = FindItem(s, SHORT1FROMMP(mp1), true);
        if (!f.menu) return CopyText("", SHORT2FROMMP(mp1), static_cast<PSZ>(PVOIDFROMMP(mp2)));
        return CopyText(f.menu->items.At(f.index).text, SHORT2FROMMP(mp1), static_cast<PSZ>(PVOIDFROMMP(mp2)));
    }
    case MM_QUERYITEMTEXTLENGTH: {
        Found f = FindItem(s, SHORT1FROMMP(mp1), true);
        return MRFROMLONG(f.menu ? static_cast<ULONG>(f.menu->items.At(f.index).text.size()) : 0);
    }
    case MM_SETITEMTEXT: {
        Found f = FindItem(s, SHORT1FROMMP(mp1), true);
        if (!f.menu) return MRFROMLONG(FALSE);
        auto text = static_cast<PCSZ>(PVOIDFROMMP(mp2));
        f.menu->items.At(f.index).SetText(text ? text : "");
        WinInvalidateRect(f.menu->hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case MM_ISITEMVALID: {
        Found f = FindItem(s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
        return MRFROMLONG(f.menu && f.menu->items.At(f.index).Choosable() ? TRUE : FALSE);
    }
    case MM_QUERYSELITEMID: {
        MenuState& shown = SHORT2FROMMP(mp1) ? Deepest(Root(m)) : m;
        if (shown.selected < 0) return MRFROMSHORT(static_cast<USHORT>(MIT_NONE));
        return MRFROMSHORT(shown.items.At(shown.selected).id);
    }
    case MM_SELECTITEM: {
        MenuState& root = Root(m);
        USHORT id = SHORT1FROMMP(mp1);
        if (id == static_cast<USHORT>(MIT_NONE)) {
            LeaveMode(root, true);
            return MRFROMLONG(TRUE);
        }
        Found f = FindItem(StateOf(root.hwnd), id, SHORT2FROMMP(mp1) != 0);
        if (!f.menu) return MRFROMLONG(FALSE);
        EnterMode(root, true);
        if (f.menu.get() != &root) {
            // An item of a bar item's pulldown: open that pulldown first.
            int owner = -1;
            for (size_t i = 0; i < root.items.Count(); ++i)
                if (root.items.At(i).submenu == f.menu->hwnd) owner = static_cast<int>(i);
            if (owner < 0) return MRFROMLONG(FALSE);
            CloseFrom(root, 0);
            Select(root, owner);
            OpenPulldown(root, owner);
        } else {
            CloseFrom(root, 0);
        }
        Select(*f.menu, f.index);
        return MRFROMLONG(TRUE);
    }
    case MM_STARTMENUMODE: {
        MenuState& root = Root(m);
        EnterMode(root, true);
        if (root.selected < 0) Select(root, root.items.NextSelectable(-1, 1));
        if (SHORT1FROMMP(mp1) && root.open.empty() && root.selected >= 0 &&
            (root.items.At(root.selected).style & MIS_SUBMENU))
            Choose(root, root.selected);
        return MRFROMLONG(TRUE);
    }
    case MM_ENDMENUMODE: LeaveMode(Root(m), true); return MRFROMLONG(TRUE);
    default: return nullptr;
    }
}

bool IsItemMessage(ULONG msg) {
    return msg == MM_SETITEMATTR || msg == MM_QUERYITEMATTR || msg == MM_QUERYITEMCOUNT ||
           msg == MM_ITEMIDFROMPOSITION || msg == MM_ITEMPOSITIONFROMID || msg == MM_QUERYITEMTEXT ||
           msg == MM_QUERYITEMTEXTLENGTH || msg == MM_SETITEMTEXT || msg == MM_ISITEMVALID ||
           msg == MM_QUERYSELITEMID || msg == MM_SELECTITEM || msg == MM_STARTMENUMODE || msg == MM_ENDMENUMODE;
}

void Paint(MenuState& m) {
    HPS hps = WinBeginPaint(m.hwnd, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(m.hwnd, &r);
    Layout(m);
    if (m.systemButton) {
        if (m.items.Count()) menu_painter::PaintSystemButton(hps, m.items.At(0), r.xRight, r.yTop, m.selected == 0);
    } else if (m.bar) {
        menu_painter::PaintBar(hps, m.items, m.font, r.xRight, r.yTop, m.selected);
    } else {
        menu_painter::PaintPulldown(hps, m.items, m.font, r.xRight, r.yTop, m.selected);
    }
    WinEndPaint(hps);
}

void FocusChange(MenuState& root, bool gaining) {
    if (!root.bar) return;
    if (!gaining) {
        if (root.menuMode && !root.inInitMenu) LeaveMode(root, false);
        return;
    }
    // Outside menu mode the bar never keeps the keyboard (a modal box that
    // ended gives the focus back to where it found it).
    if (!root.menuMode && !root.entering) {
        HWND target = Target(root);
        if (target) WinSetFocus(HWND_DESKTOP, target);
    }
}

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        Create(hwnd, static_cast<const MENUDEF*>(PVOIDFROMMP(mp1)));
        return 0;
    }
    std::shared_ptr<MenuState> s = StateOf(hwnd);
    if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (IsItemMessage(msg)) return ItemMessage(s, msg, mp1, mp2);
    MenuState& m = *s;
    switch (msg) {
    case WM_DESTROY:
        if (m.bar) LeaveMode(m, false);
        States().Remove(hwnd);
        return 0;
    case WM_PAINT: Paint(m); return 0;
    case WM_SIZE:
    case WM_PRESPARAMCHANGED:
        m.font = draw::FontOf(hwnd);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS: FocusChange(m, SHORT1FROMMP(mp2) != 0); return 0;
    case WM_CHAR:
        if (m.bar && m.menuMode) {
            USHORT fs = SHORT1FROMMP(mp1);
            ModeKey(m, fs, (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0, (fs & KC_CHAR) ? SHORT1FROMMP(mp2) : 0);
            return MRFROMLONG(TRUE);
        }
        break;
    case kMenuFrameKey: {
        if (!m.bar) return MRFROMLONG(FALSE);
        USHORT fs = SHORT1FROMMP(mp1);
        bool taken =
            FrameKey(m, fs, (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0, (fs & KC_CHAR) ? SHORT1FROMMP(mp2) : 0);
        return MRFROMLONG(taken ? TRUE : FALSE);
    }
    case kMenuQueryMode: return MRFROMLONG(Root(m).menuMode ? TRUE : FALSE);
    case kMenuQueryHeight:
        return MRFROMLONG(menu_painter::BarHeight(m.items, m.font, static_cast<LONG>(LONGFROMMP(mp1))));
    case kMenuQueryItemRect: {
        Found f = FindItem(s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
        auto out = static_cast<RECTL*>(PVOIDFROMMP(mp2));
        if (!f.menu || !out) return MRFROMLONG(FALSE);
        Layout(*f.menu);
        RECTL r = f.menu->items.At(f.index).rect;
        POINTL corners[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
        WinMapWindowPoints(f.menu->hwnd, HWND_DESKTOP, corners, 2);
        *out = RECTL{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        return MRFROMLONG(TRUE);
    }
    case kMenuSetItemImage: {
        int i = m.items.IndexOfId(SHORT1FROMMP(mp1));
        auto image = static_cast<const MenuImage*>(PVOIDFROMMP(mp2));
        if (i < 0 || !image) return MRFROMLONG(FALSE);
        m.items.At(i).image = *image;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    case WM_BUTTON1UP:
    case WM_MOUSEMOVE:
        if (!m.bar) return MRFROMLONG(TRUE);                               // pulldowns are the root's while open
        if (msg == WM_BUTTON1DOWN) WinDefWindowProc(hwnd, msg, mp1, mp2);  // activates the frame
        if (m.menuMode)
            ModeMouse(m, msg, mp1);
        else if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK)
            PressOnBar(m, mp1);
        return MRFROMLONG(TRUE);
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void RegisterMenuClass() { win::RegisterSystemClass(WC_MENU, MenuProc, CS_SAVEBITS, 0); }

}  // namespace controls
