// The menu (class WC_MENU): an action bar child of a frame, the pulldowns
// it drops, and the system-menu button of a frame.
//
// Creating: WinCreateWindow(parent, WC_MENU, ..., style, ..., owner, ..., id,
// controlData = const MENUDEF*, ...). A child window is an action bar (its
// items in rows, wrapped when the width asks); each MIS_SUBMENU item gets a
// pulldown, a hidden top-level WC_MENU window owned by the menu that holds
// the item (the display makes it a popup), with the item's id as its id.
// kMenuSystemButton makes a child menu draw its one item as a button with
// the item's picture: a frame's system menu.
//
// What the owner of the action bar hears (for a frame's menu, the client):
//   a pulldown about to open   WM_INITMENU (submenu id, 0), submenu window (sent)
//   an item chosen             WM_COMMAND (id, 0), (CMDSRC_MENU, FALSE), posted
//                              after the menu has closed; MIS_SYSCOMMAND items
//                              send WM_SYSCOMMAND the same way
// Disabled items and separators cannot be chosen and send nothing.
//
// Menu mode: while a pulldown is open or the bar is entered from the
// keyboard, the bar has the keyboard focus and the mouse capture; leaving
// gives the focus back. Keys: Left/Right along the bar, Down/Enter open a
// pulldown, Up/Down in it, Enter chooses, Esc closes the pulldown and then
// leaves the bar, a mnemonic letter (with or without Alt) chooses, F1 leaves
// and posts WM_HELP (item id, 0), (CMDSRC_MENU, FALSE) for the highlighted
// item to the owner, Alt alone or F10 leaves. Mouse: a
// press on a bar item opens or closes its pulldown, a release on an item
// chooses it, moving over the bar while a pulldown is open switches
// pulldowns, a press outside the menu closes it.
//
// Messages: MM_SETITEMATTR (mp1: id, include submenus; mp2: mask, value),
// MM_QUERYITEMATTR (mp1: id, include submenus; mp2: mask), MM_QUERYITEMCOUNT,
// MM_ITEMIDFROMPOSITION, MM_ITEMPOSITIONFROMID, MM_QUERYITEMTEXT (mp1: id,
// buffer size; mp2: buffer; the text as given), MM_QUERYITEMTEXTLENGTH,
// MM_SETITEMTEXT, MM_ISITEMVALID, MM_SELECTITEM (mp1: id or MIT_NONE,
// include submenus), MM_QUERYSELITEMID (mp1: 0, include submenus),
// MM_STARTMENUMODE (mp1: open the first pulldown), MM_ENDMENUMODE. Lookups
// that include submenus search the pulldowns depth first.
#pragma once

#include "api.h"
#include "controls/MenuItems.h"

namespace controls {

void RegisterMenuClass();

// Window style bits of a child menu (the low 16 bits belong to the class).
inline constexpr ULONG kMenuSystemButton = 0x0002;

// Messages of the layer's own, for the frame.
enum : ULONG {
    // mp1: (item id, 0), mp2: const MenuImage* (copied) - an item's picture.
    kMenuSetItemImage = 0x0F40,
    // mp1: width -> the height the bar needs for its items at that width.
    kMenuQueryHeight = 0x0F41,
    // mp1, mp2: a WM_CHAR the frame received -> TRUE when the menu took it
    // (Alt alone, F10, Alt with a mnemonic letter).
    kMenuFrameKey = 0x0F42,
    // -> TRUE while the menu is in menu mode.
    kMenuQueryMode = 0x0F43,
    // mp1: (item id, include submenus), mp2: RECTL* -> TRUE and the item's
    // rectangle in screen coordinates, as last laid out (a pulldown's items
    // while it is open); FALSE when there is no such item.
    kMenuQueryItemRect = 0x0F44,
};

}  // namespace controls
