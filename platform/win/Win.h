// The window services' contract with the rest of the layer (controls,
// standard dialogs, help): window objects, the tree, painting support and
// the hooks that the layer's top (platform/Layer.cpp) calls.
//
// Locking: one layer lock guards the window tree, the queues and every
// window's fields. It is never held while a window procedure runs, so a
// procedure may call anything. Functions here take and release it
// themselves unless their name ends in Locked.
//
// The folder:
//   Win.h              this contract
//   WindowObjects.h    the objects behind the handles and their tables (private)
//   WindowTree.cpp     classes, creation and destruction, relations, window words,
//                      texts, positions, visibility, enabling, z-order
//   Messaging.cpp      anchor blocks, queues, send and post (CallWindow), WinGetMsg,
//                      timers, WinDefWindowProc
//   InputRouter.cpp    keyboard and mouse from the display to windows; focus,
//                      activation, capture
//   Painting.cpp       update regions, paint spaces, presenting surfaces
//   PresParams.cpp     presentation parameters, inherited down the parent chain
//   ResourceTables.cpp compiled resource tables by module: menus, dialogs,
//                      accelerators, help tables, icons, strings
//   SysValues.cpp      system values
//   EndSignals.cpp     SIGTERM, SIGHUP and SIGINT close the task-list frames
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "api.h"
#include "display/Display.h"

namespace win {

// Messages of the layer itself (not used by the program).
enum : ULONG {
    WM_SETWINDOWPARAMS = 0x000A,   // sent by WinSetWindowText; mp1: const char* text
    WM_LAYER_NATIVERECT = 0x0F01,  // the desktop moved/resized a top-level window; mp1 (x, y), mp2 (cx, cy)
    WM_LAYER_ACTIVATE = 0x0F02,    // the desktop gave a top-level window the focus
    WM_LAYER_DESTROY = 0x0F03,     // destroy this window on its own thread
    WM_LAYER_MINIMIZED = 0x0F04,   // the desktop minimized (mp1 1) a top-level window or brought it back (mp1 0)
    WM_LAYER_DEACTIVATE = 0x0F05,  // the keyboard left the program while this window was active
};

std::mutex& LayerLock();

// Registers the system classes (controls call this from their init).
bool RegisterSystemClass(PCSZ className, PFNWP proc, ULONG classStyle, ULONG windowWords);

// The top-level window that holds hwnd (hwnd itself for a top-level one).
HWND TopLevelOf(HWND hwnd);
// hwnd's bottom-left corner in screen coordinates.
POINTL ScreenOrigin(HWND hwnd);
// Visible: the window and all its parents have WS_VISIBLE.
bool IsShowing(HWND hwnd);
// Enabled: the window and all its parents are enabled.
bool IsEffectivelyEnabled(HWND hwnd);
// Copies text into a caller's buffer of bufferSize bytes: at most
// bufferSize - 1 characters and a NUL. Returns the characters copied (0 for
// no buffer). Every call that hands out a string does it this way.
LONG CopyToBuffer(std::string_view text, LONG bufferSize, PSZ buffer);

// What a WM_CHAR carries: its KC_ flags, and the virtual key and the
// character where the flags say they are there (0 where they are not).
struct KeyStroke {
    USHORT fs;
    USHORT vk;
    USHORT ch;
};
inline KeyStroke KeyStrokeOf(MPARAM mp1, MPARAM mp2) {
    const USHORT fs = SHORT1FROMMP(mp1);
    return KeyStroke{fs, static_cast<USHORT>((fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0),
                     static_cast<USHORT>((fs & KC_CHAR) ? SHORT1FROMMP(mp2) : 0)};
}

// The window that was active before a top-level window was activated, if
// it is still shown and enabled and not one that window owns: where the
// activation goes back when that window closes. 0 when none.
HWND ActiveBefore(HWND topLevel);

// What of a frame's size border lies under a point (window coordinates)
// of a frame with this style and size: the border is SV_CXSIZEBORDER wide,
// and along it, within a title bar's height of a corner, counts as that
// corner. Client off the border, without FS_SIZEBORDER, and while
// maximized or minimized. The frame sizes itself from these areas, the
// display's window manager is handed the same ones, and the pointer shows
// them.
display::HitArea SizeBorderArea(ULONG style, LONG cx, LONG cy, LONG x, LONG y);

// The window's class name and the stored text.
std::string ClassName(HWND hwnd);
std::string WindowText(HWND hwnd);
// Children, top of the z-order first.
std::vector<HWND> Children(HWND hwnd);
// The window's thread's queue is this thread's.
bool IsOwnThread(HWND hwnd);

// The presentation-parameter value id on hwnd (inherited from parents
// unless noInherit); false when absent.
bool QueryPresParamBytes(HWND hwnd, ULONG id, std::vector<BYTE>& value, bool noInherit);
// A colour presentation parameter (an RGB value or an index id) resolved
// to an index usable in drawing calls (RGB values carry 0x01000000), or
// fallback.
LONG PresParamColor(HWND hwnd, ULONG rgbId, ULONG indexId, LONG fallback);
// The window's font ("points.Face"), inherited, or "" for the default.
std::string PresParamFont(HWND hwnd);

// Called by the layer's top on the first WinInitialize of the process.
bool OpenDisplayOnce();
// Called by the layer's top on every WinInitialize: the thread's anchor
// block.
HAB InitializeThread();
// SIGTERM, SIGHUP and SIGINT (unless inherited ignored) close the task-list
// frames from then on, as their Close item does (EndSignals.cpp).
void EndOnSignals();
display::Backend* Backend();
// What the desktop shows and keeps of a top-level window, told to its
// native window now and whenever one is made for it: its icon, drawn at
// each size given (empty: none), and the smallest size the desktop itself
// may give it (0 by 0: any). Windows with a parent keep them unused.
void SetDesktopIcon(HWND topLevel, std::vector<display::IconImage> sizes);
void SetDesktopMinimumSize(HWND topLevel, SIZEL size);
// A window manager runs on the display (false without a display).
bool HasWindowManager();
// Handles a sent message for this thread's queue, if one waits; returns
// true if one was handled. For modal waits that must stay responsive.
bool DispatchOneSentMessage();
// Waits for a thread to end while handling messages sent to this thread;
// false at once when that thread waits for this one to answer a message
// this thread is handling now (the wait could never end).
bool WaitThreadHandlingSends(TID tid);

// A modal loop that ended on WM_QUIT leaves it for the loop outside.
void RepostQuit();

// Tests: sees every message as a procedure is about to get it, on the
// receiving thread (posted: taken from the queue and dispatched; else
// sent). Null: none. Set while no message moves.
using MessageObserver = void (*)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool posted);
void SetMessageObserver(MessageObserver observer);

// Tests: drop every window, queue and class registration.
void ResetForTests();
// Tests: the display is taken to show none of the layer's pointers yet.
void ForgetPointerForTests();
// Tests: true when every queue is empty and its thread waits for messages.
bool AllQueuesIdle();

// A hook for the clipboard (entry fields) through the display.
void SetClipboardText(const std::string& utf8);
std::string GetClipboardText();

}  // namespace win
