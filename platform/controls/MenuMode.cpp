// Menu mode, the root's state: entering and leaving it, the chain of open
// pulldowns (opening one tells the owner with WM_INITMENU and places it
// below its bar item or beside its pulldown item), and choosing an item.
#include <algorithm>

#include "controls/MenuPainter.h"
#include "controls/MenuState.h"

namespace controls::menu {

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

namespace {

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

}  // namespace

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

}  // namespace controls::menu
