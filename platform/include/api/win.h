// Window services: anchor blocks, message queues, classes, windows,
// messages, painting, focus, presentation parameters, resources, dialogs
// and the controls' messages.
//
// Threads: a thread that creates a message queue owns it; a window belongs
// to the thread that created it and its procedure runs only there.
// WinPostMsg never waits. WinSendMsg calls the procedure directly on the
// same thread; to another thread it queues the message and waits, and while
// it waits it handles messages sent to its own thread, so two threads that
// send to each other cannot deadlock. A send to a thread whose queue is gone
// fails (result 0) instead of hanging. WinGetMsg blocks without polling.
#pragma once

#include "api/base.h"

// ---- Messages --------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001  // mp1: control data, mp2: CREATESTRUCT*
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004  // mp1: new state
#define WM_SHOW 0x0005    // mp1: new state
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007        // mp1: old (cx, cy), mp2: new (cx, cy)
#define WM_ACTIVATE 0x000D    // mp1: active, mp2: window
#define WM_SETFOCUS 0x000F    // mp1: other window, mp2: gaining focus
#define WM_COMMAND 0x0020     // mp1: (command id, 0), mp2: (CMDSRC_*, pointer)
#define WM_SYSCOMMAND 0x0021  // as WM_COMMAND, with SC_* ids
#define WM_HELP 0x0022        // as WM_COMMAND
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024  // mp1: timer id
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_PRESPARAMCHANGED 0x002F  // mp1: presentation parameter id
#define WM_CONTROL 0x0030           // mp1: (control id, notification), mp2: control data
#define WM_VSCROLL 0x0031           // mp1: (bar id, 0), mp2: (slider, SB_* command)
#define WM_HSCROLL 0x0032
#define WM_INITMENU 0x0033    // mp1: (submenu id, 0), mp2: submenu window
#define WM_MENUSELECT 0x0034  // mp1: (item id, posted), mp2: menu window
#define WM_MENUEND 0x0035
#define WM_MINMAXFRAME \
    0x0046  // mp1: SWP* of the new state; sent to a top-level window once minimized, maximized or restored
#define WM_INITDLG 0x003B          // mp1: focus window, mp2: creation data
#define WM_ERASEBACKGROUND 0x004F  // mp1: HPS, mp2: RECTL* to fill; answer TRUE if filled
#define WM_MOUSEMOVE 0x0070        // mp1: (x, y) window coords, mp2: (hit test, KC_* flags)
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_CHAR 0x007A         // mp1: (KC_* flags, repeat | scan << 8), mp2: (char, VK_*)
#define WM_MOUSEWHEEL 0x0080   // mp1: (x, y), mp2: (notches, positive = away from user; KC_*)
#define WM_MOUSEHWHEEL 0x0081  // the sideways wheel: mp1: (x, y), mp2: (notches, positive = to the right; KC_*)
#define PL_ALTERED 0x008E      // the user profile changed on disk
#define WM_USER 0x1000

// WM_COMMAND sources (low half of mp2).
#define CMDSRC_OTHER 0
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3

// WM_SYSCOMMAND ids.
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_RESTORE 0x8008
#define SC_COLOURPALETTE 0x8100  // opens the desktop's colour palette

// WM_CHAR flags (low 16 bits of mp1).
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100

// Virtual keys (high 16 bits of mp2 of WM_CHAR).
#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B

// ---- Anchor blocks, queues and messages -------------------------------------
struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};
typedef QMSG* PQMSG;

HAB WinInitialize(ULONG options);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
BOOL WinDestroyMsgQueue(HMQ hmq);
// Blocks until a message arrives: sent messages first, then posted ones and
// input, then WM_TIMER, then a synthesised WM_PAINT for a window with an
// invalid region. Returns FALSE for WM_QUIT.
BOOL WinGetMsg(HAB hab, PQMSG qmsg, HWND filter, ULONG first, ULONG last);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
// Never blocks; TRUE when a message was found.
BOOL WinPeekMsg(HAB hab, PQMSG qmsg, HWND filter, ULONG first, ULONG last, ULONG options);
MRESULT WinDispatchMsg(HAB hab, const QMSG* qmsg);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Posting hands both parameters on as they are, values and pointers alike,
// and never refuses one: a pointer must stay valid until the receiver has
// handled the message (post a copy the receiver frees, or send instead).
// FALSE, with PMERR_INVALID_HWND, when hwnd names no window with a queue.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
// Waits for a thread (started with DosStartThread) to end while handling
// the messages other threads send to this one, so that a thread ending
// while it asks this one for something cannot deadlock with it. FALSE at
// once when the thread waits for this one to answer the very message this
// thread is handling now: the caller must wait again later, outside it.
BOOL WinWaitThread(HAB hab, TID tid);
HAB WinQueryAnchorBlock(HWND hwnd);
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG id, ULONG milliseconds);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG id);

// ---- Classes and windows ----------------------------------------------------
// Class styles.
#define CS_MOVENOTIFY 0x00000001
#define CS_SIZEREDRAW 0x00000004
#define CS_HITTEST 0x00000008
#define CS_PUBLIC 0x00000010
#define CS_FRAME 0x00000020
#define CS_SYNCPAINT 0x02000000
#define CS_SAVEBITS 0x04000000
#define CS_PARENTCLIP 0x08000000
#define CS_CLIPSIBLINGS 0x10000000
#define CS_CLIPCHILDREN 0x20000000

// Window styles (the low 16 bits belong to the class).
#define WS_VISIBLE 0x80000000
#define WS_DISABLED 0x40000000
#define WS_CLIPCHILDREN 0x20000000
#define WS_CLIPSIBLINGS 0x10000000
#define WS_PARENTCLIP 0x08000000
#define WS_SAVEBITS 0x04000000
#define WS_SYNCPAINT 0x02000000
#define WS_MINIMIZED 0x01000000
#define WS_MAXIMIZED 0x00800000
#define WS_TABSTOP 0x00020000
#define WS_GROUP 0x00010000

// Special window handles (real handles are never this small).
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// Public class names.
#define WC_FRAME ((PCSZ) "#1")
#define WC_BUTTON ((PCSZ) "#3")
#define WC_MENU ((PCSZ) "#4")
#define WC_STATIC ((PCSZ) "#5")
#define WC_ENTRYFIELD ((PCSZ) "#6")
#define WC_LISTBOX ((PCSZ) "#7")
#define WC_SCROLLBAR ((PCSZ) "#8")
#define WC_TITLEBAR ((PCSZ) "#9")

struct CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
};

BOOL WinRegisterClass(HAB hab, PCSZ className, PFNWP windowProc, ULONG classStyle, ULONG windowWords);
// presParams: a PRESPARAMS list (below) or null.
HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, HWND owner,
                     HWND insertBehind, ULONG id, PVOID controlData, PVOID presParams);
BOOL WinDestroyWindow(HWND hwnd);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Returns the previous procedure, or null on failure.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP newProc);
BOOL WinIsWindow(HAB hab, HWND hwnd);

// Frame creation flags.
#define FCF_TITLEBAR 0x00000001
#define FCF_SYSMENU 0x00000002
#define FCF_MENU 0x00000004
#define FCF_SIZEBORDER 0x00000008
#define FCF_MINBUTTON 0x00000010
#define FCF_MAXBUTTON 0x00000020
#define FCF_MINMAX (FCF_MINBUTTON | FCF_MAXBUTTON)
#define FCF_VERTSCROLL 0x00000040
#define FCF_HORZSCROLL 0x00000080
#define FCF_DLGBORDER 0x00000100
#define FCF_BORDER 0x00000200
#define FCF_SHELLPOSITION 0x00000400
#define FCF_TASKLIST 0x00000800
#define FCF_NOBYTEALIGN 0x00001000
#define FCF_NOMOVEWITHOWNER 0x00002000
#define FCF_ICON 0x00004000
#define FCF_ACCELTABLE 0x00008000

// Frame styles.
#define FS_ICON 0x00000001
#define FS_ACCELTABLE 0x00000002
#define FS_SHELLPOSITION 0x00000004
#define FS_TASKLIST 0x00000008
#define FS_NOBYTEALIGN 0x00000010
#define FS_NOMOVEWITHOWNER 0x00000020
#define FS_SYSMODAL 0x00000040
#define FS_DLGBORDER 0x00000080
#define FS_BORDER 0x00000100
#define FS_SCREENALIGN 0x00000200
#define FS_MOUSEALIGN 0x00000400
#define FS_SIZEBORDER 0x00000800

// Frame control ids.
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

// Creates a frame with the controls the flags ask for and, when clientClass
// is given, its client window (id FID_CLIENT), which receives WM_CREATE
// inside this call. resourceId names the menu and icon resources.
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags, PCSZ clientClass, PCSZ title,
                        ULONG clientStyle, HMODULE module, ULONG resourceId, HWND* client);

// Window relations.
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_FRAMEOWNER 7
HWND WinQueryWindow(HWND hwnd, LONG code);
HWND WinWindowFromID(HWND parent, ULONG id);
HWND WinWindowFromPoint(HWND parent, const POINTL* point, BOOL children);
BOOL WinSetParent(HWND hwnd, HWND newParent, BOOL redraw);
BOOL WinSetOwner(HWND hwnd, HWND newOwner);
// Top-level windows of the desktop, top of the z-order first.
ULONG WinQueryTopLevelWindows(HWND* buffer, ULONG count);

// Window words. QWL_USER is the first application word; the negative
// indices are the layer's own.
#define QWL_USER 0
#define QWS_ID (-1)
#define QWL_STYLE (-2)
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID value);
// Class name of a window, for tests and the dialog manager.
LONG WinQueryClassName(HWND hwnd, LONG bufferSize, PSZ buffer);

// Texts. Window texts are kept as given (bytes); valid UTF-8 is shown as
// UTF-8, anything else as code page 850 characters.
BOOL WinSetWindowText(HWND hwnd, PCSZ text);
LONG WinQueryWindowText(HWND hwnd, LONG bufferSize, PSZ buffer);
LONG WinQueryWindowTextLength(HWND hwnd);

// Position, size and state.
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000
struct SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
typedef SWP* PSWP;
BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags);
// x, y relative to the parent; cx, cy the size.
BOOL WinQueryWindowPos(HWND hwnd, PSWP swp);
// The window's own rectangle: {0, 0, width, height}.
BOOL WinQueryWindowRect(HWND hwnd, PRECTL rect);
BOOL WinMapWindowPoints(HWND from, HWND to, POINTL* points, LONG count);
BOOL WinShowWindow(HWND hwnd, BOOL show);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL enable);
BOOL WinIsWindowEnabled(HWND hwnd);

// Focus and activation (desktop is HWND_DESKTOP).
BOOL WinSetFocus(HWND desktop, HWND hwnd);
HWND WinQueryFocus(HWND desktop);
BOOL WinSetActiveWindow(HWND desktop, HWND hwnd);
HWND WinQueryActiveWindow(HWND desktop);
// While disabled, keyboard and mouse input is held back (not lost).
BOOL WinEnablePhysInput(HWND desktop, BOOL enable);
HWND WinSetCapture(HWND desktop, HWND hwnd);
HWND WinQueryCapture(HWND desktop);
BOOL WinQueryPointerPos(HWND desktop, POINTL* point);
// Where the pointer was (screen) when the message this thread got last was
// posted: for mouse messages, the place of that very event.
BOOL WinQueryMsgPos(HAB hab, POINTL* point);

// ---- The mouse pointer's shape -----------------------------------------------
// The desktop's own pointers. The window under the pointer says which one
// shows, when it handles WM_MOUSEMOVE: WinDefWindowProc shows SPTR_ARROW,
// an entry field SPTR_TEXT, a frame's size border the size pointer of the
// edge or corner under it (and while it is being dragged).
#define SPTR_ARROW 1
#define SPTR_TEXT 2      // the I-beam of text
#define SPTR_WAIT 3      // busy
#define SPTR_SIZE 4      // sizing in every direction
#define SPTR_MOVE 5      // moving
#define SPTR_SIZENWSE 6  // the top-left and bottom-right corners
#define SPTR_SIZENESW 7  // the top-right and bottom-left corners
#define SPTR_SIZEWE 8    // the left and right edges
#define SPTR_SIZENS 9    // the top and bottom edges
// The handle of a system pointer, or 0 (PMERR_INVALID_PARAMETER) for an
// id that names none. copy is not needed: the handle stays valid.
HPOINTER WinQuerySysPointer(HWND desktop, LONG id, BOOL copy);
// Shows the pointer over the program's windows from now on; FALSE
// (PMERR_INVALID_PARAMETER) for a handle that names no pointer.
BOOL WinSetPointer(HWND desktop, HPOINTER pointer);
// The pointer shown over the program's windows (SPTR_ARROW's at first).
HPOINTER WinQueryPointer(HWND desktop);

// ---- Painting ----------------------------------------------------------------
// Gives a presentation space clipped to the update region (and to visible
// children and siblings as the styles ask); the region is validated.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL updateRect);
// Hands the damaged rectangle to the display, which presents it once.
BOOL WinEndPaint(HPS hps);
// rect null: the whole window. includeChildren: the children too.
BOOL WinInvalidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren);
BOOL WinValidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren);
BOOL WinQueryUpdateRect(HWND hwnd, PRECTL rect);
BOOL WinUpdateWindow(HWND hwnd);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);

// Drawing helpers implemented by the graphics services (api/gpi.h has the
// rest): fills include left and bottom edges and exclude right and top.
BOOL WinFillRect(HPS hps, const RECTL* rect, LONG color);
#define DT_LEFT 0x0000
#define DT_QUERYEXTENT 0x0002
#define DT_UNDERSCORE 0x0010
#define DT_STRIKEOUT 0x0020
#define DT_TEXTATTRS 0x0040
#define DT_EXTERNALLEADING 0x0080
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
#define DT_HALFTONE 0x1000
#define DT_MNEMONIC 0x2000
#define DT_WORDBREAK 0x4000
#define DT_ERASERECT 0x8000
// Draws text (count -1: up to the NUL) into rect with the current font of
// the presentation space; returns the characters drawn.
LONG WinDrawText(HPS hps, LONG count, PCSZ text, PRECTL rect, LONG foreColor, LONG backColor, ULONG flags);
#define DB_PATCOPY 0x0000
#define DB_PATINVERT 0x0001
#define DB_DESTINVERT 0x0002
#define DB_AREAMIXMODE 0x0003
#define DB_ROP 0x0007
#define DB_INTERIOR 0x0008
#define DB_AREAATTRS 0x0010
#define DB_STANDARD 0x0100
#define DB_DLGBORDER 0x0200
#define DB_RAISED 0x0400
#define DB_DEPRESSED 0x0800
// Border of width cx and height cy inside rect. DB_DEPRESSED/DB_RAISED draw
// a 3-D edge with foreColor on the lit sides' opposite and backColor on
// the lit sides.
BOOL WinDrawBorder(HPS hps, const RECTL* rect, LONG cx, LONG cy, LONG foreColor, LONG backColor, ULONG flags);

// ---- System values -------------------------------------------------------------
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXBORDER 22
#define SV_CYBORDER 23
#define SV_CXSIZEBORDER 24
#define SV_CYSIZEBORDER 25
#define SV_CXDLGFRAME 28
#define SV_CYDLGFRAME 29
#define SV_CXVSCROLL 30
#define SV_CYHSCROLL 31
#define SV_CYTITLEBAR 32
#define SV_CYMENU 33
#define SV_CXICON 34
#define SV_CYICON 35
#define SV_DBLCLKTIME 36
#define SV_CXDBLCLK 37
#define SV_CYDBLCLK 38
#define SV_CURSORRATE 39
LONG WinQuerySysValue(HWND desktop, LONG index);

// ---- Presentation parameters -------------------------------------------------------
#define PP_FOREGROUNDCOLOR 1
#define PP_FOREGROUNDCOLORINDEX 2
#define PP_BACKGROUNDCOLOR 3
#define PP_BACKGROUNDCOLORINDEX 4
#define PP_HILITEFOREGROUNDCOLOR 5
#define PP_HILITEBACKGROUNDCOLOR 7
#define PP_DISABLEDFOREGROUNDCOLOR 9
#define PP_BORDERCOLOR 11
#define PP_FONTNAMESIZE 15
#define QPF_NOINHERIT 0x0001
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004
#define QPF_PURERGBCOLOR 0x0008
// Colours are RGB values 0x00RRGGBB (or indices for the *INDEX ids); a
// font is "points.Face Name" with its NUL.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG size, PVOID value);
// Looks up id1 (then id2) on the window and, without QPF_NOINHERIT, on its
// parents up the chain. Returns the bytes copied; *foundId gets the id found.
// With QPF_PURERGBCOLOR an index parameter is not converted: only RGB ones
// count.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* foundId, ULONG size, PVOID value, ULONG options);
BOOL WinRemovePresParam(HWND hwnd, ULONG id);

// A presentation-parameter list for WinCreateWindow and templates.
struct PARAM {
    ULONG id;
    ULONG cb;
    BYTE ab[1];  // cb bytes follow
};
struct PRESPARAMS {
    ULONG cb;  // bytes of the PARAM entries that follow
    PARAM aparam[1];
};

// ---- Resources -------------------------------------------------------------------
// The program's resources are compiled tables registered once at start-up;
// module 0 names them.
struct MENUDEF;
struct MENUITEMDEF {
    USHORT id;           // 0xFFFF for items no code addresses
    USHORT afStyle;      // MIS_*
    USHORT afAttribute;  // MIA_*
    PCSZ text;           // "~" before the mnemonic, a tab before the shortcut text
    const MENUDEF* submenu;
};
struct MENUDEF {
    USHORT id;
    USHORT codePage;
    ULONG count;
    const MENUITEMDEF* items;
};
struct STRINGDEF {
    USHORT id;
    PCSZ text;
};
#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
struct ACCELDEF {
    USHORT fs;
    USHORT key;
    USHORT cmd;
};
struct ACCELTABLEDEF {
    USHORT id;
    USHORT codePage;
    ULONG count;
    const ACCELDEF* entries;
};
// A presentation parameter in a template: colours in value, fonts in text.
struct PRESPARAMDEF {
    ULONG id;
    ULONG value;
    PCSZ text;
};
struct DLGITEMDEF {
    PCSZ className;  // WC_* or a registered class name
    PCSZ text;       // for SS_ICON: "#1" names icon 1
    ULONG style;
    SHORT x, y, cx, cy;  // dialog units, from the dialog's lower-left corner
    USHORT id;
    ULONG presParamCount;
    const PRESPARAMDEF* presParams;
};
struct DLGTEMPLATEDEF {
    USHORT id;
    PCSZ title;
    ULONG frameFlags;    // FCF_*
    ULONG style;         // WS_* | FS_*
    SHORT x, y, cx, cy;  // dialog units
    USHORT codePage;
    ULONG itemCount;
    const DLGITEMDEF* items;
};
// Help table: window id -> subtable and extended-help panel.
struct HELPTABLEENTRY {
    USHORT idAppWindow;
    USHORT idSubTable;
    USHORT idExtPanel;
};
struct HELPTABLEDEF {
    USHORT id;
    ULONG count;
    const HELPTABLEENTRY* entries;
};
struct HELPSUBTABLEDEF {
    USHORT id;
    USHORT entrySize;  // words per entry: 2 (item id, panel id)
    ULONG count;       // entries
    const USHORT* words;
};
// An icon drawn as rows of characters, each naming a palette colour.
struct ICONPALETTEENTRY {
    char key;
    ULONG argb;  // 0 alpha: transparent
};
struct ICONDEF {
    USHORT id;
    USHORT cx, cy;
    const char* const* rows;  // cy rows of cx characters, top row first
    ULONG paletteCount;
    const ICONPALETTEENTRY* palette;
};
struct RESOURCETABLE {
    const MENUDEF* const* menus;
    ULONG menuCount;
    const STRINGDEF* strings;
    ULONG stringCount;
    const ACCELTABLEDEF* const* accelTables;
    ULONG accelTableCount;
    const DLGTEMPLATEDEF* const* dialogs;
    ULONG dialogCount;
    const HELPTABLEDEF* const* helpTables;
    ULONG helpTableCount;
    const HELPSUBTABLEDEF* const* helpSubTables;
    ULONG helpSubTableCount;
    const ICONDEF* const* icons;
    ULONG iconCount;
};
BOOL WinRegisterResources(HMODULE module, const RESOURCETABLE* table);
// Lookups for the layer and the program (null when absent).
const MENUDEF* WinQueryMenuResource(HMODULE module, ULONG id);
const DLGTEMPLATEDEF* WinQueryDialogResource(HMODULE module, ULONG id);
const ACCELTABLEDEF* WinQueryAccelResource(HMODULE module, ULONG id);
const HELPTABLEDEF* WinQueryHelpTableResource(HMODULE module, ULONG id);
const HELPSUBTABLEDEF* WinQueryHelpSubTableResource(HMODULE module, ULONG id);
const ICONDEF* WinQueryIconResource(HMODULE module, ULONG id);
// Copies string id into buffer (at most bufferSize - 1 characters and a
// NUL); returns the characters copied, 0 for a missing string.
LONG WinLoadString(HAB hab, HMODULE module, ULONG id, LONG bufferSize, PSZ buffer);

// ---- Message boxes ------------------------------------------------------------------
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_NOICON 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_INFORMATION MB_ICONASTERISK
#define MB_ERROR MB_ICONHAND
#define MB_WARNING MB_ICONEXCLAMATION
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000
#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF
// Modal on the calling thread: runs its own loop there and disables the
// owner's frame until it is dismissed (Enter, Space, Esc or a click on OK).
ULONG WinMessageBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, ULONG windowId, ULONG style);

// ---- Dialogs ----------------------------------------------------------------------------
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF
// Modeless: builds the dialog from template id on the calling thread and
// sends WM_INITDLG; returns the dialog frame.
HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id, PVOID createParams);
// Modal: loads, runs a loop on the calling thread with the owner disabled,
// and returns the value given to WinDismissDlg.
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id, PVOID createParams);
ULONG WinProcessDlg(HWND dialog);
BOOL WinDismissDlg(HWND dialog, ULONG result);
// Tab and Shift+Tab through WS_TABSTOP controls, arrows inside a WS_GROUP,
// Enter presses the default (or focused) push button, Esc sends WM_COMMAND
// DID_CANCEL; WM_COMMAND otherwise dismisses the dialog with the id.
MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG bufferSize, PSZ buffer);
LONG WinQueryDlgItemTextLength(HWND dialog, ULONG id);
BOOL WinSetDlgItemText(HWND dialog, ULONG id, PCSZ text);
MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- Buttons ------------------------------------------------------------------------------
#define BS_PUSHBUTTON 0x0000
#define BS_CHECKBOX 0x0001
#define BS_AUTOCHECKBOX 0x0002
#define BS_RADIOBUTTON 0x0003
#define BS_AUTORADIOBUTTON 0x0004
#define BS_DEFAULT 0x0400
#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126
#define BN_CLICKED 1
#define BN_DBLCLICKED 2

// ---- Entry fields ---------------------------------------------------------------------------
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_AUTOSCROLL 0x0004
#define ES_MARGIN 0x0008
#define ES_AUTOTAB 0x0010
#define ES_READONLY 0x0020
#define ES_COMMAND 0x0040
#define ES_UNREADABLE 0x0080
#define ENTRYFIELD_DEFAULT_LIMIT 32
struct ENTRYFDATA {
    USHORT cb;
    USHORT cchEditLimit;
    USHORT ichMinSel;
    USHORT ichMaxSel;
};
#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142  // mp1: (first, last)
#define EM_SETTEXTLIMIT 0x0143
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008

// ---- Statics --------------------------------------------------------------------------------
#define SS_TEXT 0x0001
#define SS_GROUPBOX 0x0002
#define SS_ICON 0x0003
#define SS_BITMAP 0x0004
#define SS_FGNDRECT 0x0005
#define SS_HALFTONERECT 0x0006
#define SS_BKGNDRECT 0x0007
#define SS_FGNDFRAME 0x0008
#define SS_HALFTONEFRAME 0x0009
#define SS_BKGNDFRAME 0x000A
#define SS_SYSICON 0x000B
#define SS_AUTOSIZE 0x0040
#define SM_SETHANDLE 0x0100
#define SM_QUERYHANDLE 0x0101

// ---- List boxes -----------------------------------------------------------------------------
#define LS_MULTIPLESEL 0x0001
#define LS_OWNERDRAW 0x0002
#define LS_NOADJUSTPOS 0x0004
#define LS_HORZSCROLL 0x0008
#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161  // mp1: index or LIT_*, mp2: text
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164  // mp1: index, mp2: select
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168  // mp1: (index, buffer size), mp2: buffer
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016A
#define LM_SEARCHSTRING 0x016B
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_FIRST (-1)
#define LIT_NONE (-1)
#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

// ---- Menus --------------------------------------------------------------------------------------
#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_SYSCOMMAND 0x0040
#define MIS_HELP 0x0080
#define MIS_STATIC 0x0100
#define MIS_BREAK 0x0400
#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000
#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_ERROR (-1)
#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186
#define MM_REMOVEITEM 0x0188
#define MM_SELECTITEM 0x0189
#define MM_QUERYSELITEMID 0x018A
#define MM_QUERYITEMTEXT 0x018B  // mp1: (id, buffer size), mp2: buffer
#define MM_QUERYITEMTEXTLENGTH 0x018C
#define MM_SETITEMTEXT 0x018E
#define MM_ITEMPOSITIONFROMID 0x018F
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191  // mp1: (id, include submenus), mp2: mask
#define MM_SETITEMATTR 0x0192    // mp1: (id, include submenus), mp2: (mask, value)
#define MM_ISITEMVALID 0x0193

// ---- Scroll bars --------------------------------------------------------------------------------
#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001
#define SBM_SETSCROLLBAR 0x01A0  // mp1: (position, 0), mp2: (first, last)
#define SBM_SETPOS 0x01A1
#define SBM_QUERYPOS 0x01A2
#define SBM_QUERYRANGE 0x01A3
#define SBM_SETTHUMBSIZE 0x01A6  // mp1: (visible, total)
#define SB_LINEUP 1
#define SB_LINELEFT 1
#define SB_LINEDOWN 2
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGELEFT 3
#define SB_PAGEDOWN 4
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

// ---- List boxes: insertion and search options (dialogs) ---------------------------------------
#define LIT_SORTDESCENDING (-3)
#define LIT_ERROR (-3)
#define LSS_CASESENSITIVE 0x0001
#define LSS_SUBSTRING 0x0002
#define LSS_PREFIX 0x0004
