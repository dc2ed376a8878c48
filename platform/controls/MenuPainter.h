// Layout and drawing of the menu's windows: the action bar (items in rows
// from the top, wrapped at the window's width), the pulldown (items stacked
// inside a raised border, a column for the check mark, the shortcut texts
// right-aligned) and the system-menu button. Layouts write each item's rect
// in window coordinates.
#pragma once

#include <string>

#include "api.h"
#include "controls/MenuItems.h"

namespace controls::menu_painter {

// The rows an action bar needs at a width, and its height for them.
LONG BarHeight(const MenuItemList& items, const std::string& font, LONG width);
void LayoutBar(MenuItemList& items, const std::string& font, LONG width, LONG height);

// A pulldown's window size for its items.
SIZEL PulldownSize(const MenuItemList& items, const std::string& font);
void LayoutPulldown(MenuItemList& items, const std::string& font, LONG width, LONG height);

// The index of the item under (x, y), window coordinates; -1 when none.
int ItemAt(const MenuItemList& items, LONG x, LONG y);

// selected: the highlighted item or -1.
void PaintBar(HPS hps, const MenuItemList& items, const std::string& font, LONG width, LONG height, int selected);
void PaintPulldown(HPS hps, const MenuItemList& items, const std::string& font, LONG width, LONG height, int selected);
// down: the button's menu is open.
void PaintSystemButton(HPS hps, const MenuItem& item, LONG width, LONG height, bool down);

}  // namespace controls::menu_painter
