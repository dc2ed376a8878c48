// A minimized frame on a desktop without a window manager. Nobody else
// would show it, so the frame and the top-level windows it owns are hidden
// and a small top-level icon window (class kFrameIconClass, owned by the
// frame) stands for them at the bottom left of the screen, the icons of
// several frames side by side from left to right: the frame's icon with
// its title beneath, the title strip in the active title colours while the
// icon is the active window.
//
// A double click on the icon, Enter while it is active, or Restore in its
// system menu (a click with button 2, Alt+Space or Shift+F10) restores the frame
// (WM_SYSCOMMAND SC_RESTORE): the frame and the windows hidden with it are
// shown again where they were, the window that was active before becomes
// active again with its focus, and the icon goes. The menu's other items
// act on the frame as the frame's own system menu does (Maximize, Close),
// and Alt+F4 on the icon closes the frame.
//
// With a window manager the frame never gets here: the window manager
// minimizes its native window.
#pragma once

#include "api.h"
#include "controls/MenuItems.h"

namespace controls {

inline constexpr const char* kFrameIconClass = "#FrameIcon";

void RegisterFrameIconClass();

// Hides frame and the windows it owns behind an icon window; nothing when
// the frame already has one. picture: the frame's icon (may be empty);
// systemMenu: the menu its icon offers (the frame's system menu button).
void ShowAsIcon(HWND frame, const MenuImage& picture, const MENUDEF& systemMenu);
// Shows frame and what was hidden with it again, and removes the icon;
// nothing when the frame has no icon.
void RestoreFromIcon(HWND frame);
// The icon window standing for frame, or 0.
HWND FrameIconOf(HWND frame);

}  // namespace controls
