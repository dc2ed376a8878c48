// What the frame, menu and scroll-bar tests share: a UI thread with its own
// message loop on the headless display, a client window class that records
// the messages a program's client would act on, a small resource table (a
// menu with submenus, a command item on the bar, a disabled item, a
// separator, and an icon), and screen geometry helpers.
//
// The test thread drives input through layer_testing and runs code on the
// UI thread with Run(); it reads the record after WaitIdle().
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "api.h"
#include "api/testing.h"
#include "support/UiThread.h"

namespace frame_test {

// Ids of the fixture's menu.
enum : USHORT {
    kResources = 1,
    kFile = 100,      // "~File" submenu
    kOpen = 101,      // "~Open\tAlt+O"
    kClose = 102,     // "~Close"
    kDisabled = 103,  // "~Disabled", MIA_DISABLED
    kGo = 200,        // "~Go", a command on the bar itself
    kView = 300,      // "~View" submenu
    kNumbers = 301,   // "~Numbers"
    kWrap = 302,      // "~Wrap"
    kHelp = 400,      // "~Help" submenu
    kIndex = 401,     // "~Index"
    kAbout = 402,     // "~About", after a separator
};

inline constexpr ULONG kStdFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                                   FCF_MAXBUTTON | FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION | FCF_TASKLIST |
                                   FCF_ICON;

// A message as the client saw it. WM_INITMENU's mp2 is recorded as the id
// of the window it names.
struct Msg {
    ULONG msg;
    ULONG mp1;
    ULONG mp2;
    bool operator==(const Msg& o) const { return msg == o.msg && mp1 == o.mp1 && mp2 == o.mp2; }
};
std::ostream& operator<<(std::ostream& os, const Msg& m);

inline Msg Command(USHORT id) {
    return Msg{WM_COMMAND, LONGFROMMP(MPFROM2SHORT(id, 0)), LONGFROMMP(MPFROM2SHORT(CMDSRC_MENU, FALSE))};
}
inline Msg InitMenu(USHORT id) { return Msg{WM_INITMENU, LONGFROMMP(MPFROM2SHORT(id, 0)), id}; }
inline Msg Scroll(ULONG msg, USHORT barId, SHORT pos, USHORT command) {
    return Msg{msg, LONGFROMMP(MPFROM2SHORT(barId, 0)), LONGFROMMP(MPFROM2SHORT(static_cast<USHORT>(pos), command))};
}

// The recorded messages of every test client, in order; Take() empties it.
std::vector<Msg> Take();
// What the client found in WM_CREATE: the frame's controls already there
// (menu, both scroll bars), and whether WinCreateStdWindow had returned.
struct CreateSeen {
    bool menu = false;
    bool vertScroll = false;
    bool horzScroll = false;
    bool afterCreateReturned = false;
};
CreateSeen LastCreate();

// The client class of the tests ("FrameTestClient"). It records WM_CREATE,
// WM_SIZE, WM_COMMAND, WM_SYSCOMMAND, WM_INITMENU, WM_VSCROLL, WM_HSCROLL,
// WM_CLOSE, WM_HELP and key-down WM_CHAR, takes Alt+K as its own shortcut, keeps WM_CLOSE and WM_HELP from default
// processing so that the loop goes on.
inline constexpr PCSZ kClientClass = "FrameTestClient";

// While set, the client disables item kIndex whenever the Help pulldown is
// about to open, as a program does from WM_INITMENU.
void DisableIndexOnInit(bool on);
// While set, the client shows a message box when the Help pulldown is about
// to open, as a program does when it cannot prepare it.
void MessageBoxOnInit(bool on);

// The tests' layer thread (support/UiThread.h) with the client class and
// the resources registered; at its end the record and the switches above
// are cleared.
class UiThread : public testsupport::UiThread {
public:
    UiThread();
    ~UiThread();
};

// The test fixture: a UI thread and, made there, a standard frame with the
// fixture's resources and a recording client, shown and active.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates a frame on the UI thread; the record is left empty.
    HWND MakeFrame(ULONG flags, HWND* client);

    UiThread* ui = nullptr;
    HWND frame = 0;
    HWND client = 0;
};

// Screen rectangle of a window; the centre of a rectangle.
RECTL ScreenRect(HWND hwnd);
POINTL Centre(const RECTL& r);
// A menu item's screen rectangle (searching pulldowns); fails the test
// when it has none.
RECTL ItemRect(HWND menu, USHORT id);
void ClickAt(POINTL p);
// The pulldown of a menu's submenu item id (0 when none). The items of a
// system menu are found in it: SC_MINIMIZE is also the id of the system
// menu button's own item.
HWND Pulldown(HWND menu, USHORT id);
bool InMenuMode(HWND menu);

// Keys as a user types them: Alt pressed and released alone, Alt held
// with a letter.
void AltAlone();
void AltLetter(char letter);

}  // namespace frame_test
