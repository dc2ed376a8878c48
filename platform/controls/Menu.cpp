// The menu control's window procedure, its creation and its item messages
// (MM_*), with the table of the menus' states and the lookups in a tree
// (MenuState.h maps the menu's files). Menu mode itself is MenuMode.cpp;
// the keyboard and the mouse in it, MenuInput.cpp.
#include "controls/Menu.h"

#include "controls/Frame.h"
#include "controls/FrameControlState.h"
#include "controls/FrameDrawing.h"
#include "controls/MenuPainter.h"
#include "controls/MenuState.h"
#include "win/Win.h"

namespace controls::menu {

namespace {

ControlStateTable<MenuState>& States() {
    static ControlStateTable<MenuState> table;
    return table;
}

// Accepts -1, so Select can pass an empty selection. The layout runs first because the stored
// rectangles may be older than the last change of text, font or size.
void InvalidateItem(MenuState& m, int index) {
    if (index < 0 || index >= static_cast<int>(m.items.Count())) return;
    Layout(m);
    WinInvalidateRect(m.hwnd, &m.items.At(index).rect, FALSE);
}

}  // namespace

// Null for a window that is no menu or whose state is already gone; the submenu and owner handles
// followed in this code rely on that test.
std::shared_ptr<MenuState> StateOf(HWND hwnd) { return States().Find(hwnd); }

// Prefers a living owner to the parent. The answer is 0 for a menu on the desktop without one, so
// callers have to allow for that.
HWND Target(const MenuState& root) {
    HWND owner = WinQueryWindow(root.hwnd, QW_OWNER);
    if (owner && WinIsWindow(0, owner)) return owner;
    HWND parent = WinQueryWindow(root.hwnd, QW_PARENT);
    return parent == HWND_DESKTOP ? 0 : parent;
}

// Recomputes the item rectangles from the window's present size. In a system button the whole
// window belongs to each item, so a hit anywhere counts.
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

// -1 selects nothing. Both the old and the new item are invalidated, and an unchanged index costs
// no repaint.
void Select(MenuState& m, int index) {
    if (index == m.selected) return;
    InvalidateItem(m, m.selected);
    m.selected = index;
    InvalidateItem(m, m.selected);
}

// A pulldown stores the handle of its chain's first menu, which holds the menu mode and the list
// of open pulldowns. If that menu's state is gone, m itself is the answer, so the result is always
// usable.
MenuState& Root(MenuState& m) {
    if (m.root == m.hwnd) return m;
    auto r = StateOf(m.root);
    return r ? *r : m;
}

// The last entry of open is the innermost pulldown; with none open, or its state gone, the root
// stands in.
MenuState& Deepest(MenuState& root) {
    if (root.open.empty()) return root;
    auto s = StateOf(root.open.back());
    return s ? *s : root;
}

namespace {

// A lookup among the items and, if asked, the pulldowns, depth first.
struct Found {
    std::shared_ptr<MenuState> menu;  // the menu holding the item, null when none does
    int index = -1;                   // the item's place in it
};
// The menu's own items come before those of its pulldowns, so with duplicate ids the outer one
// wins, and among pulldowns the first in item order. A recursive call always searches all levels
// below it.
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

// A menu with a parent other than the desktop is a bar and its own root. A pulldown takes over its
// owner's root, so at any depth the handle leads straight to the first menu; one whose owner is no
// menu is its own root. A null def gives an empty menu.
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
            // The pulldown inherits the font of the menu that opens it; the size includes the
            // closing NUL. This has to precede FontOf below, which reads the font back.
            WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(parent->font.size() + 1),
                            const_cast<char*>(parent->font.c_str()));
        }
    }
    if (s->bar) draw::SetDefaultFont(hwnd);
    s->font = draw::FontOf(hwnd);
    s->items.Build(def);
    // Must come before the pulldowns are made: each one's own Create looks up this state through
    // its owner to find root and font.
    States().Add(hwnd, s);
    // Creates the pulldowns hidden, level by level, as each WM_CREATE builds the next. Index i
    // serves both lists, so Build has to keep the items in the definition's order, one for one.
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

// Ids are searched from the menu that got the message; where the high word of mp1 is free, it says
// whether pulldowns are searched too. The state comes as a shared_ptr because FindItem hands it
// back as the menu found.
MRESULT ItemMessage(const std::shared_ptr<MenuState>& s, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MenuState& m = *s;
    switch (msg) {
    case MM_SETITEMATTR: {
        Found f = FindItem(s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
        if (!f.menu) return MRFROMLONG(FALSE);
        USHORT mask = SHORT1FROMMP(mp2), value = SHORT2FROMMP(mp2);
        MenuItem& item = f.menu->items.At(f.index);
        // Only the bits in mask change: attribute 5 with mask 4 and value 0 becomes 1, and value
        // bits outside the mask are ignored.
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
    // Pulldowns are always searched here, since the high word of mp1 holds the buffer size and
    // leaves no room for the flag. An unknown id is answered with an empty text.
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
        // A new text can shift its neighbours, so the whole menu is repainted and not just the
        // item.
        WinInvalidateRect(f.menu->hwnd, nullptr, FALSE);
        // And its items' widths.
        if (f.menu->bar && !f.menu->systemButton) LayoutFrame(WinQueryWindow(f.menu->hwnd, QW_PARENT));
        return MRFROMLONG(TRUE);
    }
    case MM_ISITEMVALID: {
        Found f = FindItem(s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
        return MRFROMLONG(f.menu && f.menu->items.At(f.index).Choosable() ? TRUE : FALSE);
    }
    case MM_QUERYSELITEMID: {
        // With the flag set, the question goes to the innermost open pulldown, whichever menu of
        // the chain was asked.
        MenuState& shown = SHORT2FROMMP(mp1) ? Deepest(Root(m)) : m;
        if (shown.selected < 0) return MRFROMSHORT(static_cast<USHORT>(MIT_NONE));
        return MRFROMSHORT(shown.items.At(shown.selected).id);
    }
    // Acts on the root, whichever menu of the chain got the message. MIT_NONE ends menu mode. Only
    // items of the root or of a pulldown directly below it can be selected; deeper ones answer
    // FALSE.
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
            // Open pulldowns are closed before the new one opens, and the bar's item is selected
            // first so that bar and pulldown agree.
            CloseFrom(root, 0);
            Select(root, owner);
            OpenPulldown(root, owner);
        } else {
            CloseFrom(root, 0);
        }
        Select(*f.menu, f.index);
        return MRFROMLONG(TRUE);
    }
    // An existing selection is kept; otherwise the first selectable item is taken, and there may
    // be none, hence the test for 0 or more. A nonzero mp1 also opens the item's pulldown, unless
    // one is open already.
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

// Has to name the same messages as the switch in ItemMessage: one left out here would go to the
// default procedure instead.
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
    // The painters use the stored rectangles, so these are brought up to date first.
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

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        Create(hwnd, static_cast<const MENUDEF*>(PVOIDFROMMP(mp1)));
        return 0;
    }
    // This reference keeps the state alive to the end of the call, even if handling the message
    // destroys the window.
    std::shared_ptr<MenuState> s = StateOf(hwnd);
    if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (IsItemMessage(msg)) return ItemMessage(s, msg, mp1, mp2);
    MenuState& m = *s;
    switch (msg) {
    case WM_DESTROY:
        // Menu mode ends while the state is still in the table, because Root and StateOf would no
        // longer find it afterwards. Pulldowns skip this, as the mode belongs to the bar.
        if (m.bar) LeaveMode(m, false);
        States().Remove(hwnd);
        return 0;
    case WM_PAINT: Paint(m); return 0;
    case WM_SIZE:
    case WM_PRESPARAMCHANGED:
        m.font = draw::FontOf(hwnd);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        // An action bar's rows follow its font: its frame lays out again.
        if (msg == WM_PRESPARAMCHANGED && m.bar && !m.systemButton) LayoutFrame(WinQueryWindow(hwnd, QW_PARENT));
        return 0;
    case WM_SETFOCUS: FocusChange(m, SHORT1FROMMP(mp2) != 0); return 0;
    case WM_CHAR:
        // In menu mode the bar takes every key, used or not, so none reaches the default
        // procedure. Key code and character are passed as 0 unless their flag says they are valid.
        if (m.bar && m.menuMode) {
            USHORT fs = SHORT1FROMMP(mp1);
            ModeKey(m, fs, (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0, (fs & KC_CHAR) ? SHORT1FROMMP(mp2) : 0);
            return MRFROMLONG(TRUE);
        }
        break;
    // A key offered to the bar from outside; the answer says whether it was taken. Pulldowns
    // refuse it.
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
        // Rectangles are relative to the menu's window, so they are refreshed and then both
        // corners are mapped to desktop coordinates.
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
        if (msg == WM_MOUSEMOVE) WinDefWindowProc(hwnd, msg, mp1, mp2);    // shows the arrow
        if (!m.bar) return MRFROMLONG(TRUE);                               // pulldowns are the root's while open
        if (msg == WM_BUTTON1DOWN) WinDefWindowProc(hwnd, msg, mp1, mp2);  // activates the frame
        // In menu mode each of these events goes to ModeMouse. Outside it only button 1 has an
        // effect, and the default handling above has run by then, so the press meets an activated
        // frame.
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

}  // namespace controls::menu

namespace controls {

// CS_SAVEBITS lets the system keep the screen under a pulldown and put it back on closing, sparing
// the windows below a repaint.
void RegisterMenuClass() { win::RegisterSystemClass(WC_MENU, menu::MenuProc, CS_SAVEBITS, 0); }

}  // namespace controls
