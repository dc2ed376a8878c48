// The frame window (class WC_FRAME) and WinCreateStdWindow.
//
// A frame holds the controls its creation flags ask for, each a child with
// its FID_ id: the title bar (FID_TITLEBAR, FCF_TITLEBAR), the system-menu
// button (FID_SYSMENU, FCF_SYSMENU: Restore, Minimize, Maximize, Close and
// Colour palette, enabled as the frame's state allows), the minimize and
// maximize buttons (FID_MINMAX), the action bar (FID_MENU, FCF_MENU: menu
// resource resourceId), the scroll bars (FID_VERTSCROLL at the right,
// FID_HORZSCROLL at the bottom) and the client (FID_CLIENT). The border
// follows FS_SIZEBORDER (4 pixels, resizable: the layer's hit test reads the
// style, win::SizeBorderArea), FS_DLGBORDER (3) or FS_BORDER (1);
// FCF_SIZEBORDER, FCF_DLGBORDER and FCF_BORDER set them. The frame lays its controls out whenever its size
// changes; the client gets WM_SIZE then.
//
// What the frame does with messages:
//   WM_SYSCOMMAND SC_CLOSE      posts WM_CLOSE to the client (to itself
//                               without one); SC_MINIMIZE, SC_MAXIMIZE and
//                               SC_RESTORE move it; SC_COLOURPALETTE opens
//                               WinOpenColourPalette when it is linked in
//   WM_CLOSE                    passed to the client, when there is one
//   WM_COMMAND                  passed to the client, when there is one
//   WM_CHAR (from its children) to the menu's keyboard handling: Alt alone or
//                               F10 enters the action bar, Alt with a mnemonic
//                               letter opens its pulldown or chooses the command;
//                               Alt+Space opens the system menu, Alt+F4 closes;
//                               F1 sends WM_HELP (0, CMDSRC_ACCELERATOR) to the
//                               focus window (the client when the focus is elsewhere)
//   WM_MOUSEWHEEL               WM_VSCROLL SB_LINEUP / SB_LINEDOWN to the
//                               client, three per notch, with FID_VERTSCROLL;
//                               with Shift, and WM_MOUSEHWHEEL: WM_HSCROLL
//                               SB_LINELEFT / SB_LINERIGHT with FID_HORZSCROLL
//   WM_MOUSEMOVE                over the size border, and while it is
//                               dragged, shows the size pointer of the edge
//                               or corner (SPTR_SIZEWE, SPTR_SIZENS,
//                               SPTR_SIZENWSE, SPTR_SIZENESW); elsewhere the
//                               arrow
//   WM_ACTIVATE                 repaints the title bar (SYSCLR_ACTIVETITLE or
//                               SYSCLR_INACTIVETITLE); active, it gives the
//                               focus to the client
//   WM_SETWINDOWPARAMS          (WinSetWindowText) the title bar follows
//   WM_MINMAXFRAME              minimized without a window manager, the
//                               frame hides behind its icon window
//                               (controls/FrameIcon.h); restored or
//                               maximized, it comes back
// A top-level frame activates itself when it is shown.
//
// Frames for dialogs: CreateFrame with FCF_TITLEBAR (and FS_DLGBORDER or
// FS_BORDER in the style) and no client; the dialog manager creates its
// controls as children of the frame inside FrameClientRect and subclasses
// the frame. What the dialog's procedure leaves alone must reach
// FrameWindowProc (through WinDefDlgProc), so that the frame keeps painting
// its border and keeping its title bar. WinCreateStdWindow with a null
// clientClass makes the same kind of frame.
//
// Threads: a frame and its controls belong to the thread that creates it.
#pragma once

#include "api.h"

namespace controls {

// The frame, the title bar and the minimize and maximize buttons.
void RegisterFrameClasses();

// A frame's creation data, for WinCreateWindow(..., WC_FRAME, ...,
// controlData, ...); without it a frame has no controls and no border.
struct FrameCreateData {
    ULONG flags = 0;       // FCF_*
    HMODULE module = 0;    // where the menu and icon resources are
    ULONG resourceId = 0;  // the menu and icon resource id
};

// Creates a frame (hidden unless WS_VISIBLE is in frameStyle) with the
// controls of createFlags and no client. With FCF_SHELLPOSITION the frame
// chooses its own place and size (70% of the screen, cascaded); otherwise it
// takes x, y, cx, cy (relative to parent). id: the frame's window id.
HWND CreateFrame(HWND parent, HWND owner, ULONG frameStyle, ULONG createFlags, PCSZ title, LONG x, LONG y, LONG cx,
                 LONG cy, HMODULE module, ULONG resourceId, ULONG id);

// The frame's procedure, for the dialog manager's default processing.
MRESULT FrameWindowProc(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2);

// The rectangle (frame coordinates) left for the client by the border, the
// title row, the menu and the scroll bars.
RECTL FrameClientRect(HWND frame);
// The frame size that leaves a client area of cx by cy with these creation
// flags and style (a menu counted as one row).
SIZEL FrameSizeForClient(ULONG createFlags, ULONG frameStyle, LONG cx, LONG cy);
// Lays the controls out again, as after a change of size.
void LayoutFrame(HWND frame);
// The FCF_* flags a frame was created with (0 for a window that is no frame).
ULONG FrameCreateFlags(HWND frame);

}  // namespace controls
