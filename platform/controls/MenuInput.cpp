// The keyboard and the mouse in menu mode, as the root gets them (it has
// the focus and the capture while the mode lasts), the frame's keys that
// enter the mode, and the focus leaving it.
#include "controls/MenuPainter.h"
#include "controls/MenuState.h"
#include "win/Win.h"

namespace controls::menu {

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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

}  // namespace controls::menu
