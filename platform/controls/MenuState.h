// What the menu's files share (private to them): the state of one menu
// window, the root's menu mode, and the calls that walk and change a menu
// tree. The class's contract is Menu.h.
//   Menu.cpp       the window procedure, creation, the item messages (MM_*),
//                  the state table and the lookups in a tree
//   MenuMode.cpp   entering and leaving menu mode, opening and closing
//                  pulldowns, choosing an item
//   MenuInput.cpp  the keyboard and the mouse in menu mode, the frame's keys
//                  that enter it, the focus leaving it
//
// Every menu belongs to a tree whose root is a child window (an action bar
// or a system-menu button); its pulldowns are hidden top-level windows owned
// by the menu whose item opens them. Menu mode is the root's state: the
// chain of open pulldowns, the focus to give back, and the capture that lets
// the root see every click, inside its pulldowns or outside the menu. So the
// pulldowns themselves only paint; the root does the rest.
//
// Threads: the state table may be reached from any thread; a state and
// everything here are used only on the thread of the menu's windows.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "api.h"
#include "controls/MenuItems.h"

namespace controls::menu {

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

// The tree (Menu.cpp).
// The state of a menu window; null when it has none (any more).
std::shared_ptr<MenuState> StateOf(HWND hwnd);
// Where commands and WM_INITMENU go: the root's owner, or its parent.
HWND Target(const MenuState& root);
// Lays the items out for the window's size (their rects).
void Layout(MenuState& m);
// Highlights item index (-1: none), repainting the two items.
void Select(MenuState& m, int index);
// The root of m's tree (m itself for a bar, or when the root is gone).
MenuState& Root(MenuState& m);
// The deepest open pulldown of the root, or the root when none is open.
MenuState& Deepest(MenuState& root);

// Menu mode (MenuMode.cpp); root is the tree's root.
// Closes the open pulldowns from level on (0: all of them).
void CloseFrom(MenuState& root, size_t level);
// Ends menu mode: closes the pulldowns, clears the highlight, lets go of the
// capture; restoreFocus gives the focus back to where it was before (or to
// the target) when the root still has it.
void LeaveMode(MenuState& root, bool restoreFocus);
// Takes the focus and the capture (keyboard: pulldowns open with their
// first item highlighted).
void EnterMode(MenuState& root, bool keyboard);
// Opens the pulldown of item index of m (the bar or an open pulldown).
void OpenPulldown(MenuState& m, int index);
// Chooses item index of m: opens its pulldown, or closes the menu and
// posts the command. Disabled items and separators do nothing.
void Choose(MenuState& m, int index);

// The keyboard and the mouse (MenuInput.cpp); the root's window gets them.
// A key in menu mode; every key is the menu's while it lasts (vk, ch: 0
// when the WM_CHAR has none).
void ModeKey(MenuState& root, USHORT fs, USHORT vk, USHORT ch);
// A key the frame passes on while the menu is not in menu mode; true when
// the menu takes it.
bool FrameKey(MenuState& root, USHORT fs, USHORT vk, USHORT ch);
// A press on the root outside menu mode (mp1: the point, window
// coordinates).
void PressOnBar(MenuState& root, MPARAM mp1);
// A mouse message in menu mode (mp1: the point, window coordinates).
void ModeMouse(MenuState& root, ULONG msg, MPARAM mp1);
// WM_SETFOCUS on the root.
void FocusChange(MenuState& root, bool gaining);

}  // namespace controls::menu
