// The frame window as its client and its user meet it: creation order,
// the controls and their ids, the layout, the title, closing, maximizing,
// the wheel, and frames around dialogs.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "FrameFixture.h"
#include "controls/Frame.h"
#include "display/headless/HeadlessBackend.h"

namespace frame_test {
namespace {

// Drives a real frame from the fixture in two ways, window calls made inside ui->Run and injected
// mouse, key, wheel and signal events, then compares positions, focus, pixels and the client's
// recorded messages with expected values. Injected input is handled later, so a test calls
// WaitIdle before it reads the outcome. Take hands over what the client has heard so far and
// starts afresh, which is why tests call it to drop earlier traffic, and Only narrows that record
// to one message in its order of arrival. Coordinates have their origin at the bottom left, so
// yTop is the larger y, and right and top edges are exclusive.
std::vector<Msg> Only(const std::vector<Msg>& all, ULONG msg) {
    std::vector<Msg> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out), [msg](const Msg& m) { return m.msg == msg; });
    return out;
}

// Packs a rectangle's width into the low half and its height into the high half, as the second
// parameter of WM_SIZE carries the new size. An area of 500 by 300 gives 0x012C01F4.
ULONG SizeParam(const RECTL& r) {
    return LONGFROMMP(MPFROM2SHORT(static_cast<USHORT>(r.xRight - r.xLeft), static_cast<USHORT>(r.yTop - r.yBottom)));
}

// Turns position and size into edges, relative to the window's parent: for a control that is the
// frame, for the frame it is the desktop. Layout checks between siblings can therefore compare
// these rectangles directly, while clicks need ScreenRect.
RECTL PosRect(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
}

// Reads at most 255 characters and a terminator, so a longer text would come back cut. The titles
// compared through it are far shorter.
std::string Text(HWND hwnd) {
    char buffer[256];
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    return buffer;
}

// Resolves a SYSCLR_ index to its RGB value, so that pixels read from a window are compared with
// the system's current colours and not with numbers fixed here.
ULONG Rgb(LONG color) { return GpiQueryRGBColor(0, 0, color); }

TEST_F(FrameTest, ClientIsCreatedInsideTheCallAfterTheControlsThenSized) {
    // The fixture's own frame has already sent its client messages. They are dropped here so that
    // the exact comparison below sees just those of the new client.
    Take();
    HWND newClient = 0;
    HWND f = MakeFrame(kStdFlags, &newClient);
    ASSERT_NE(f, 0u);
    ASSERT_NE(newClient, 0u);
    CreateSeen seen = LastCreate();
    // The state noted while the client handled WM_CREATE: the menu and both scroll bars had to be
    // findable at that moment, so the frame must make its controls before its client.
    EXPECT_TRUE(seen.menu && seen.vertScroll && seen.horzScroll) << "the client looks for them in WM_CREATE";
    EXPECT_FALSE(seen.afterCreateReturned);

    RECTL area = controls::FrameClientRect(f);
    // The whole record is compared, so the order counts and a second WM_SIZE would fail as much as
    // a missing one. The size announced must be that of the area the frame computes for its
    // client.
    std::vector<Msg> expected = {{WM_CREATE, 0, 0}, {WM_SIZE, 0, SizeParam(area)}};
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(WinQueryWindowUShort(newClient, QWS_ID), FID_CLIENT);
    RECTL placed = PosRect(newClient);
    EXPECT_EQ(placed.xLeft, area.xLeft);
    EXPECT_EQ(placed.yBottom, area.yBottom);

    // Hidden until shown; the shell's place is 70% of the screen.
    EXPECT_FALSE(WinIsWindowVisible(f));
    SWP swp{};
    WinQueryWindowPos(f, &swp);
    // Whole-number arithmetic: 1280 * 7 / 10 is 896, and 1024 * 7 / 10 is 716, the fraction
    // dropped.
    EXPECT_EQ(swp.cx, 1280 * 7 / 10);
    EXPECT_EQ(swp.cy, 1024 * 7 / 10);
    EXPECT_TRUE(WinQueryWindowULong(f, QWL_STYLE) & FS_SIZEBORDER);
}

TEST_F(FrameTest, ControlsExistAsTheFlagsAskWithTheirIdsAndClasses) {
    struct Case {
        const char* name;
        ULONG flags;
        // The exact set wanted: an id that is in the table of classes below but not in this set
        // must have no window.
        std::set<ULONG> ids;
    };
    const std::set<ULONG> all = {FID_SYSMENU,    FID_TITLEBAR,   FID_MINMAX, FID_MENU,
                                 FID_VERTSCROLL, FID_HORZSCROLL, FID_CLIENT};
    const Case cases[] = {
        {"standard", kStdFlags, all},
        {"title only", FCF_TITLEBAR, {FID_TITLEBAR, FID_CLIENT}},
        {"menu and vertical bar", FCF_MENU | FCF_VERTSCROLL, {FID_MENU, FID_VERTSCROLL, FID_CLIENT}},
        {"minimize button alone", FCF_TITLEBAR | FCF_MINBUTTON, {FID_TITLEBAR, FID_MINMAX, FID_CLIENT}},
    };
    // The system menu and the action bar share the menu class, and the two scroll bars share
    // theirs, so the class alone does not tell such a pair apart. The id does.
    const std::pair<ULONG, std::string> classes[] = {
        {FID_SYSMENU, "#4"},    {FID_TITLEBAR, "#9"},   {FID_MINMAX, "#MinMax"},    {FID_MENU, "#4"},
        {FID_VERTSCROLL, "#8"}, {FID_HORZSCROLL, "#8"}, {FID_CLIENT, kClientClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND cl = 0;
        // The standard case looks at the fixture's frame instead of making another one. The other
        // cases make a frame with just their own flags.
        HWND f = c.flags == kStdFlags ? frame : MakeFrame(c.flags, &cl);
        char cls[32];
        WinQueryClassName(f, sizeof cls, cls);
        EXPECT_STREQ(cls, "#1");
        EXPECT_EQ(WinQueryWindowUShort(f, QWS_ID), kResources);
        for (const auto& [id, name] : classes) {
            HWND h = WinWindowFromID(f, id);
            // Checks both directions at once: a control asked for must exist, and one not asked
            // for must not. With FCF_TITLEBAR alone, FID_MINMAX has to give 0.
            EXPECT_EQ(h != 0, c.ids.count(id) == 1) << "id 0x" << std::hex << id;
            // Whether the absence is right was judged on the line above, and a missing window has
            // no class to compare.
            if (!h) continue;
            WinQueryClassName(h, sizeof cls, cls);
            EXPECT_EQ(cls, name);
        }
    }
    HWND vert = WinWindowFromID(frame, FID_VERTSCROLL), horz = WinWindowFromID(frame, FID_HORZSCROLL);
    // SBS_HORZ is zero, so a horizontal bar can be recognized just by SBS_VERT being clear.
    EXPECT_TRUE(WinQueryWindowULong(vert, QWL_STYLE) & SBS_VERT);
    EXPECT_FALSE(WinQueryWindowULong(horz, QWL_STYLE) & SBS_VERT);
    // The menu and the scroll bars report to the client.
    for (ULONG id : {FID_MENU, FID_VERTSCROLL, FID_HORZSCROLL})
        EXPECT_EQ(WinQueryWindow(WinWindowFromID(frame, id), QW_OWNER), client);
}

TEST_F(FrameTest, LayoutFollowsTheSizeAndTheClientHearsIt) {
    // The first two sizes have room for everything. The last two do not: at 8 by 8, borders of 4
    // on both sides leave nothing inside.
    for (SIZEL size : {SIZEL{500, 300}, SIZEL{900, 640}, SIZEL{120, 90}, SIZEL{8, 8}}) {
        SCOPED_TRACE(testing::Message() << size.cx << "x" << size.cy);
        ui->Run([&] { WinSetWindowPos(frame, 0, 0, 0, size.cx, size.cy, SWP_SIZE); });
        layer_testing::WaitIdle();
        RECTL area = controls::FrameClientRect(frame);
        // The last WM_SIZE is the one that counts, since it must describe the area the frame ends
        // up with.
        EXPECT_EQ(Only(Take(), WM_SIZE).back().mp2, SizeParam(area));
        RECTL cl = PosRect(client), title = PosRect(WinWindowFromID(frame, FID_TITLEBAR));
        RECTL sys = PosRect(WinWindowFromID(frame, FID_SYSMENU)), minmax = PosRect(WinWindowFromID(frame, FID_MINMAX));
        RECTL menu = PosRect(WinWindowFromID(frame, FID_MENU));
        RECTL vert = PosRect(WinWindowFromID(frame, FID_VERTSCROLL)),
              horz = PosRect(WinWindowFromID(frame, FID_HORZSCROLL));
        // Holds at every size, the tiny ones included: where room runs out a control may shrink to
        // nothing, but its edges must not cross and give a negative width or height.
        for (const RECTL& r : {cl, title, sys, minmax, menu, vert, horz}) {
            EXPECT_GE(r.xRight, r.xLeft);
            EXPECT_GE(r.yTop, r.yBottom);
        }
        // Below this width the controls cannot all have their full place, so the exact tiling is
        // checked just for 500 by 300 and 900 by 640.
        if (size.cx < 200) continue;
        LONG border = 4;
        // From here the controls must tile the inside of the border without gap or overlap. At 500
        // by 300 the title row ends at y 296, the minimize and maximize buttons end at x 496, and
        // the menu is 492 wide.
        EXPECT_EQ(title.yTop, size.cy - border);
        EXPECT_EQ(sys.xLeft, border);
        EXPECT_EQ(sys.xRight, title.xLeft);
        EXPECT_EQ(minmax.xLeft, title.xRight);
        EXPECT_EQ(minmax.xRight, size.cx - border);
        EXPECT_EQ(menu.yTop, title.yBottom);
        EXPECT_EQ(menu.xRight - menu.xLeft, size.cx - 2 * border);
        EXPECT_EQ(cl.yTop, menu.yBottom);
        EXPECT_EQ(vert.xLeft, cl.xRight);
        EXPECT_EQ(vert.xRight, size.cx - border);
        EXPECT_EQ(vert.yBottom, cl.yBottom);
        EXPECT_EQ(vert.yTop, cl.yTop);
        // The horizontal bar spans the client's width and the vertical bar the client's height, so
        // the corner where they would meet belongs to neither.
        EXPECT_EQ(horz.yTop, cl.yBottom);
        EXPECT_EQ(horz.yBottom, border);
        EXPECT_EQ(horz.xLeft, cl.xLeft);
        EXPECT_EQ(horz.xRight, cl.xRight);
    }
}

TEST_F(FrameTest, TitleBarShowsTheTextAndTheActiveState) {
    HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    EXPECT_EQ(Text(title), "Test Frame");
    // The text is set on the frame, yet the title bar is a window of its own with its own text.
    // Both are read back because the frame has to pass the new text on.
    ui->Run([&] { WinSetWindowText(frame, "MOXTII - /tmp/a.txt"); });
    layer_testing::WaitIdle();
    EXPECT_EQ(Text(frame), "MOXTII - /tmp/a.txt");
    EXPECT_EQ(Text(title), "MOXTII - /tmp/a.txt");

    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    // A point close to the title bar's corner, where its background is expected rather than the
    // caption, so the pixel tells the active colour from the inactive one.
    EXPECT_EQ(layer_testing::WindowPixel(title, 2, 2), Rgb(SYSCLR_ACTIVETITLE));

    HWND otherClient = 0;
    HWND other = MakeFrame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_SHELLPOSITION, &otherClient);
    // Below the first frame, whatever place the cascade of frames made by
    // the tests before gave it: its title bar stays in sight.
    ui->Run([&] {
        WinSetWindowPos(other, HWND_TOP, 0, 0, 300, 70, SWP_MOVE | SWP_SIZE);
        WinShowWindow(other, TRUE);
    });
    layer_testing::WaitIdle();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), other) << "a frame shown is activated";
    // Activating a frame also moves the focus to its client, so both are checked after each change
    // of the active window.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), otherClient);
    EXPECT_EQ(layer_testing::WindowPixel(title, 2, 2), Rgb(SYSCLR_INACTIVETITLE));

    // A click anywhere on the first frame makes it the active one again.
    ClickAt(Centre(ScreenRect(title)));
    // The click went to the title bar, not to the client, and still the focus must come back to
    // the client.
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_EQ(layer_testing::WindowPixel(title, 2, 2), Rgb(SYSCLR_ACTIVETITLE));
}

TEST_F(FrameTest, EveryWayOfClosingSendsOneCloseToTheClient) {
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    struct Case {
        const char* name;
        // What the user does, run inside the loop below. The cases share one frame, so a WM_CLOSE
        // must leave it standing, and each case must leave no menu open for the next.
        std::function<void()> act;
    };
    const Case cases[] = {
        {"system menu, Close clicked",
         [&] {
             // The first click opens the pulldown. The place of the Close item is asked for
             // afterwards, when the item is on the screen.
             ClickAt(Centre(ScreenRect(sys)));
             ClickAt(Centre(ItemRect(sys, SC_CLOSE)));
         }},
        {"Alt+Space, then C",
         [&] {
             layer_testing::InjectKey(VK_ALT, true, KC_ALT);
             layer_testing::PressKey(VK_SPACE, KC_ALT);
             layer_testing::InjectKey(VK_ALT, false, 0);
             // The pulldown has to be open before the letter arrives, because the letter is meant
             // for the menu and not for the client.
             layer_testing::WaitIdle();
             layer_testing::InjectChar('c');
         }},
        {"Alt+F4",
         [&] {
             layer_testing::InjectKey(VK_ALT, true, KC_ALT);
             layer_testing::PressKey(VK_F4, KC_ALT);
             layer_testing::InjectKey(VK_ALT, false, 0);
         }},
        {"Alt+Space, then Alt+F4 with the system menu's pulldown open",
         [&] {
             layer_testing::InjectKey(VK_ALT, true, KC_ALT);
             layer_testing::PressKey(VK_SPACE, KC_ALT);
             layer_testing::InjectKey(VK_ALT, false, 0);
             layer_testing::WaitIdle();
             // Alt goes down a second time while the pulldown has the keyboard. The accelerator
             // must still close the frame, and the pulldown must go away with it.
             layer_testing::InjectKey(VK_ALT, true, KC_ALT);
             layer_testing::PressKey(VK_F4, KC_ALT);
             layer_testing::InjectKey(VK_ALT, false, 0);
         }},
        {"Alt alone, then Alt+F4 while the action bar has the keyboard",
         [&] {
             // Alt pressed and released with no other key between them hands the keyboard to the
             // action bar. The Alt+F4 that follows starts from that state.
             layer_testing::PressKey(VK_ALT, KC_ALT);
             layer_testing::WaitIdle();
             layer_testing::InjectKey(VK_ALT, true, KC_ALT);
             layer_testing::PressKey(VK_F4, KC_ALT);
             layer_testing::InjectKey(VK_ALT, false, 0);
         }},
        {"double click on the system-menu button",
         [&] {
             // Both clicks go to one point, taken beforehand, so that they count as a double
             // click. A single click opens the menu, so the pair has to end with the menu closed
             // and one WM_CLOSE.
             POINTL p = Centre(ScreenRect(sys));
             layer_testing::Click(p.x, p.y);
             layer_testing::Click(p.x, p.y);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        layer_testing::WaitIdle();
        std::vector<Msg> expected = {{WM_CLOSE, 0, 0}};
        // Other messages may reach the client during these actions, so the record is narrowed
        // first. The comparison then fails on no close as well as on two.
        EXPECT_EQ(Only(Take(), WM_CLOSE), expected);
        EXPECT_FALSE(InMenuMode(sys));
        // The open pulldown is looked up as a child of the desktop with the system menu's id. If
        // no such window exists, it is not visible either, and the check holds.
        EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(HWND_DESKTOP, FID_SYSMENU))) << "the pulldown is closed";
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    }
}

TEST_F(FrameTest, MaximizeAndRestoreByButtonMenuAndTitle) {
    HWND sys = WinWindowFromID(frame, FID_SYSMENU), buttons = WinWindowFromID(frame, FID_MINMAX);
    HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    // The maximize button is the rightmost one and is taken as a square as high as the control.
    // With a right edge at 500 and a height of 20 the click lands at x 490. It is computed anew
    // for each click because maximizing moves the buttons.
    auto maxButton = [&] {
        RECTL r = ScreenRect(buttons);
        LONG h = r.yTop - r.yBottom;
        return POINTL{r.xRight - h / 2, r.yBottom + h / 2};
    };
    // Opens the system menu, makes sure the command can be chosen, then clicks it. TRUE in the
    // query makes the search go into submenus, where the commands are.
    auto fromSystemMenu = [&](USHORT command) {
        ClickAt(Centre(ScreenRect(sys)));
        EXPECT_FALSE(WinSendMsg(sys, MM_QUERYITEMATTR, MPFROM2SHORT(command, TRUE), MPFROMSHORT(MIA_DISABLED)));
        ClickAt(Centre(ItemRect(sys, command)));
    };
    // Asks for the title's centre at each call, so one function serves both to maximize and to
    // restore although the title bar lies elsewhere in between.
    auto doubleClickTitle = [&] {
        POINTL p = Centre(ScreenRect(title));
        layer_testing::Click(p.x, p.y);
        layer_testing::Click(p.x, p.y);
    };
    struct Case {
        const char* name;
        std::function<void()> maximize, restore;
    };
    const Case cases[] = {
        {"maximize button", [&] { ClickAt(maxButton()); }, [&] { ClickAt(maxButton()); }},
        {"system menu", [&] { fromSystemMenu(SC_MAXIMIZE); }, [&] { fromSystemMenu(SC_RESTORE); }},
        {"title bar double click", doubleClickTitle, doubleClickTitle},
    };
    // Taken once before the loop. Every case has to bring the frame back to exactly this place and
    // size, so a drift in one case also shows in the next.
    RECTL normal = PosRect(frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.maximize();
        layer_testing::WaitIdle();
        EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
        RECTL big = PosRect(frame);
        // The frame covers the whole 1280 by 1024 screen, its own edges included.
        EXPECT_EQ(big.xRight - big.xLeft, 1280);
        EXPECT_EQ(big.yTop - big.yBottom, 1024);
        EXPECT_EQ(Only(Take(), WM_SIZE).back().mp2, SizeParam(controls::FrameClientRect(frame)));
        // While maximized, the system menu offers Restore and not Maximize.
        ClickAt(Centre(ScreenRect(sys)));
        EXPECT_FALSE(WinSendMsg(sys, MM_QUERYITEMATTR, MPFROM2SHORT(SC_RESTORE, TRUE), MPFROMSHORT(MIA_DISABLED)));
        EXPECT_TRUE(WinSendMsg(sys, MM_QUERYITEMATTR, MPFROM2SHORT(SC_MAXIMIZE, TRUE), MPFROMSHORT(MIA_DISABLED)));
        // The menu must be gone before the restore action starts, because that action may itself
        // begin with a click on the system menu.
        ClickAt(POINTL{big.xLeft + 600, big.yBottom + 300});  // outside the menu: it closes
        EXPECT_FALSE(InMenuMode(sys));
        c.restore();
        layer_testing::WaitIdle();
        EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
        RECTL back = PosRect(frame);
        EXPECT_EQ(back.xLeft, normal.xLeft);
        EXPECT_EQ(back.yBottom, normal.yBottom);
        EXPECT_EQ(back.xRight, normal.xRight);
        EXPECT_EQ(back.yTop, normal.yTop);
        // Drops what restoring sent, so that the next case's last WM_SIZE can only come from its
        // own maximize.
        Take();
    }
    // Restored, the system menu offers Maximize and not Restore.
    ClickAt(Centre(ScreenRect(sys)));
    EXPECT_TRUE(WinSendMsg(sys, MM_QUERYITEMATTR, MPFROM2SHORT(SC_RESTORE, TRUE), MPFROMSHORT(MIA_DISABLED)));
    EXPECT_FALSE(WinSendMsg(sys, MM_QUERYITEMATTR, MPFROM2SHORT(SC_MAXIMIZE, TRUE), MPFROMSHORT(MIA_DISABLED)));
}

// SIGTERM, SIGHUP and SIGINT close the program's task-list frame as its
// Close item does, also while a modal box keeps the frame disabled; a frame
// without a task-list entry is left alone.
TEST_F(FrameTest, EndSignalsCloseTheTaskListFrameAsItsCloseItemDoes) {
    // A second visible frame without the task-list flag. It is there so that a signal has a wrong
    // frame to go to.
    HWND plainClient = 0;
    HWND plain = MakeFrame(FCF_TITLEBAR | FCF_SHELLPOSITION, &plainClient);
    ui->Run([&] { WinShowWindow(plain, TRUE); });
    layer_testing::WaitIdle();
    Take();
    const struct {
        const char* name;
        int signalNumber;
        bool disabled;
    } cases[] = {{"SIGTERM", SIGTERM, false},
                 {"SIGHUP", SIGHUP, false},
                 {"SIGINT", SIGINT, false},
                 {"SIGTERM with the frame disabled", SIGTERM, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The current handling is only read, not changed: with a null new action, sigaction just
        // fills in the old one.
        struct sigaction now {};
        sigaction(c.signalNumber, nullptr, &now);
        if (now.sa_handler == SIG_IGN) continue;  // inherited ignored: stays so, nothing to see
        // Set for every case, so the frame is enabled again whatever the case before did. In the
        // last case it is disabled, as a modal box would have it.
        ui->Run([&] { WinEnableWindow(frame, c.disabled ? FALSE : TRUE); });
        raise(c.signalNumber);
        std::vector<Msg> closes;
        // The signal may take a while to become a message, so one WaitIdle might return too early.
        // The loop repeats it until a close arrives, for ten seconds at most.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (closes.empty() && std::chrono::steady_clock::now() < until) {
            layer_testing::WaitIdle();
            closes = Only(Take(), WM_CLOSE);
        }
        ASSERT_FALSE(closes.empty()) << "waited for the client's WM_CLOSE";
        layer_testing::WaitIdle();
        // One more round after the first close, added to the same list, so that a late second
        // WM_CLOSE is counted and fails the comparison.
        for (const Msg& m : Only(Take(), WM_CLOSE)) closes.push_back(m);
        EXPECT_EQ(closes, (std::vector<Msg>{{WM_CLOSE, 0, 0}})) << "one close, to the task-list frame's client";
    }
    // The last case left the frame disabled.
    ui->Run([&] { WinEnableWindow(frame, TRUE); });
}

TEST_F(FrameTest, WheelBecomesThreeLineScrollsANotchOfItsBar) {
    HWND vert = WinWindowFromID(frame, FID_VERTSCROLL), horz = WinWindowFromID(frame, FID_HORZSCROLL);
    ui->Run([&] {
        // The two bars get different positions, 7 and 5, so a message that carries the wrong bar's
        // position fails. Both lie well inside 0 to 100, which leaves room to scroll either way.
        WinSendMsg(vert, SBM_SETSCROLLBAR, MPFROMSHORT(7), MPFROM2SHORT(0, 100));
        WinSendMsg(horz, SBM_SETSCROLLBAR, MPFROMSHORT(5), MPFROM2SHORT(0, 100));
    });
    struct Case {
        const char* what;
        HWND over;
        bool sidewaysWheel;  // the sideways wheel rather than the wheel
        ULONG kc;            // modifiers held
        // The sign is the direction: positive is away from the user on the wheel and to the right
        // on the sideways wheel.
        LONG notches;
        // The position stays 7 or 5 in every message, since this client does not move the slider
        // when it hears a line scroll. One message can therefore stand for the whole run.
        Msg each;  // what the client hears, three times a notch
    };
    const Case cases[] = {
        {"client, away from the user", client, false, 0, 2, Scroll(WM_VSCROLL, FID_VERTSCROLL, 7, SB_LINEUP)},
        {"client, towards the user", client, false, 0, -3, Scroll(WM_VSCROLL, FID_VERTSCROLL, 7, SB_LINEDOWN)},
        {"menu bar", WinWindowFromID(frame, FID_MENU), false, 0, 1, Scroll(WM_VSCROLL, FID_VERTSCROLL, 7, SB_LINEUP)},
        {"Shift, towards the user", client, false, KC_SHIFT, -1, Scroll(WM_HSCROLL, FID_HORZSCROLL, 5, SB_LINERIGHT)},
        {"Shift, away from the user", client, false, KC_SHIFT, 2, Scroll(WM_HSCROLL, FID_HORZSCROLL, 5, SB_LINELEFT)},
        {"sideways wheel to the right", client, true, 0, 1, Scroll(WM_HSCROLL, FID_HORZSCROLL, 5, SB_LINERIGHT)},
        {"sideways wheel to the left", client, true, 0, -2, Scroll(WM_HSCROLL, FID_HORZSCROLL, 5, SB_LINELEFT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        POINTL p = Centre(ScreenRect(c.over));
        if (c.sidewaysWheel)
            layer_testing::InjectSidewaysWheel(p.x, p.y, c.notches);
        else
            layer_testing::InjectWheel(p.x, p.y, c.notches, c.kc);
        layer_testing::WaitIdle();
        // Three lines a notch, whatever the direction: -3 notches make nine equal SB_LINEDOWN
        // messages. The whole record is compared, so nothing else may be among them.
        std::vector<Msg> expected(3 * std::abs(c.notches), c.each);
        EXPECT_EQ(Take(), expected);
    }
    // Without the bar there is nothing to scroll.
    HWND plainClient = 0;
    // This frame has neither scroll bar, so the wheel, Shift with the wheel and the sideways wheel
    // all lack a bar to move.
    HWND plain = MakeFrame(FCF_TITLEBAR | FCF_SHELLPOSITION, &plainClient);
    ui->Run([&] { WinShowWindow(plain, TRUE); });
    layer_testing::WaitIdle();
    // Drops the messages from creating and showing the frame, so that an empty record afterwards
    // speaks for the wheel alone.
    Take();
    POINTL p = Centre(ScreenRect(plainClient));
    layer_testing::InjectWheel(p.x, p.y, 2);
    layer_testing::InjectWheel(p.x, p.y, 2, KC_SHIFT);
    layer_testing::InjectSidewaysWheel(p.x, p.y, 1);
    layer_testing::WaitIdle();
    EXPECT_TRUE(Take().empty());
}

TEST_F(FrameTest, DialogFramesWrapTheirControlsWithoutClient) {
    HWND dialog = 0;
    ui->Run([&] {
        dialog = controls::CreateFrame(HWND_DESKTOP, client, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR, "Seek", 100, 100,
                                       300, 200, 0, 0, 3200);
    });
    layer_testing::WaitIdle();
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(WinIsWindowVisible(dialog));
    EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_ID), 3200);
    EXPECT_EQ(Text(WinWindowFromID(dialog, FID_TITLEBAR)), "Seek");
    EXPECT_EQ(WinWindowFromID(dialog, FID_CLIENT), 0u);
    EXPECT_EQ(WinWindowFromID(dialog, FID_SYSMENU), 0u);
    RECTL area = controls::FrameClientRect(dialog);
    // This border is 3 wide: in a frame of 300 by 200 the area runs from 3 to 297, and its top
    // lies one border and one title bar below 200.
    EXPECT_EQ(area.xLeft, 3);
    EXPECT_EQ(area.yBottom, 3);
    EXPECT_EQ(area.xRight, 297);
    EXPECT_EQ(area.yTop, 200 - 3 - WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
    EXPECT_EQ(PosRect(WinWindowFromID(dialog, FID_TITLEBAR)).yBottom, area.yTop);

    // Sized for a client area, the frame leaves exactly that area.
    for (ULONG style : {ULONG{FS_DLGBORDER}, ULONG{FS_BORDER}}) {
        // A round trip: the frame size computed for a 240 by 130 area is given to a new frame,
        // which must compute that same area back. With the dialog border the width has to be 246,
        // 3 on either side.
        SIZEL size = controls::FrameSizeForClient(FCF_TITLEBAR, style, 240, 130);
        HWND sized = 0;
        ui->Run([&] {
            sized = controls::CreateFrame(HWND_DESKTOP, 0, style, FCF_TITLEBAR, "x", 0, 0, size.cx, size.cy, 0, 0, 1);
        });
        RECTL r = controls::FrameClientRect(sized);
        EXPECT_EQ(r.xRight - r.xLeft, 240);
        EXPECT_EQ(r.yTop - r.yBottom, 130);
    }

    // WinCreateStdWindow without a client class makes the same kind of frame.
    HWND none = 1;
    ULONG flags = FCF_TITLEBAR | FCF_DLGBORDER;
    HWND bare = 0;
    ui->Run([&] { bare = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, "Bare", 0, 0, 0, &none); });
    ASSERT_NE(bare, 0u);
    // The variable started as 1, so a 0 proves that the call wrote it and did not merely leave it
    // alone.
    EXPECT_EQ(none, 0u);
    EXPECT_TRUE(WinQueryWindowULong(bare, QWL_STYLE) & FS_DLGBORDER);
    EXPECT_EQ(Text(WinWindowFromID(bare, FID_TITLEBAR)), "Bare");
}

}  // namespace
// Each case starts from 600 by 400 at (100, 100), so the edges lie at 100 and 700 across and at
// 100 and 500 upwards. The desktop then asks for 30 by 30, and the frame must answer with a larger
// size while the edges opposite the dragged corner stay where they were.
TEST_F(FrameTest, TheDesktopCannotSizeAFrameBelowWhatShowsItsControlsAndTheEdgesNotDraggedStay) {
    // A corner or edge dragged far past the smallest size: the frame stops
    // there, the edges that were not dragged in place, every control whole.
    ui->Run([&] { WinSetWindowPos(frame, 0, 100, 100, 600, 400, SWP_MOVE | SWP_SIZE); });
    layer_testing::WaitIdle();
    struct Case {
        const char* dragged;
        RECTL asked;     // the desktop's rectangle (screen, API coordinates)
        bool keepsLeft;  // else keeps the right edge
        bool keepsTop;   // else keeps the bottom edge
    };
    const Case cases[] = {
        {"bottom-right corner", RECTL{100, 470, 130, 500}, true, true},
        {"top-left corner", RECTL{670, 100, 700, 130}, false, false},
        {"bottom-left corner", RECTL{670, 470, 700, 500}, false, true},
        {"top-right corner", RECTL{100, 100, 130, 130}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged);
        ui->Run([&] { WinSetWindowPos(frame, 0, 100, 100, 600, 400, SWP_MOVE | SWP_SIZE); });
        layer_testing::WaitIdle();
        layer_testing::InjectWindowRect(frame, c.asked);
        layer_testing::WaitIdle();
        SWP swp;
        WinQueryWindowPos(frame, &swp);
        // The request was 30 by 30, so anything larger shows that the frame held out at a size of
        // its own.
        EXPECT_GT(swp.cx, 30);
        EXPECT_GT(swp.cy, 30);
        // Dragging a right-hand corner leaves the left edge at 100. Dragging a left-hand one
        // leaves the right edge at 700, so there x has to follow from the width the frame settled
        // on.
        if (c.keepsLeft)
            EXPECT_EQ(swp.x, 100);
        else
            EXPECT_EQ(swp.x + swp.cx, 700);
        if (c.keepsTop)
            EXPECT_EQ(swp.y + swp.cy, 500);
        else
            EXPECT_EQ(swp.y, 100);
        // At that size the action bar, in as many rows as it needs, stays
        // clear of the scroll bars and the page.
        RECTL menu = PosRect(WinWindowFromID(frame, FID_MENU));
        RECTL vert = PosRect(WinWindowFromID(frame, FID_VERTSCROLL)),
              horz = PosRect(WinWindowFromID(frame, FID_HORZSCROLL));
        RECTL cl = PosRect(client);
        // With y growing upwards, a control is below the action bar when its top does not exceed
        // the bar's bottom edge.
        EXPECT_LE(vert.yTop, menu.yBottom);
        EXPECT_LE(horz.yTop, menu.yBottom);
        EXPECT_LE(cl.yTop, menu.yBottom);
        // Room for two arrows, each taken to be as high as the bar is wide.
        EXPECT_GE(vert.yTop - vert.yBottom, 2 * WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL)) << "the bar's arrows fit";
    }
}

TEST_F(FrameTest, TheTitleBarDraggedMovesTheFrameAndADoubleClickMaximizesAndRestores) {
    ui->Run([&] { WinSetWindowPos(frame, 0, 100, 100, 600, 400, SWP_MOVE | SWP_SIZE); });
    layer_testing::WaitIdle();
    POINTL at = Centre(ScreenRect(WinWindowFromID(frame, FID_TITLEBAR)));
    layer_testing::InjectMouseMove(at.x, at.y);
    layer_testing::InjectMouseButton(1, true, at.x, at.y);
    layer_testing::WaitIdle();  // the title bar has the mouse
    // Five steps of (10, -6) add up to (50, -30), where the button is released. The frame's corner
    // must follow from (100, 100) to (150, 70).
    for (LONG step = 1; step <= 5; ++step) layer_testing::InjectMouseMove(at.x + 10 * step, at.y - 6 * step);
    layer_testing::InjectMouseButton(1, false, at.x + 50, at.y - 30);
    layer_testing::WaitIdle();
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    EXPECT_EQ(swp.x, 150);
    EXPECT_EQ(swp.y, 70);
    EXPECT_EQ(swp.cx, 600) << "a move, not a resize";

    // Two clicks on the moved title (away from the drag's press) make a
    // double click; after the maximize the title's centre is elsewhere again.
    POINTL title = Centre(ScreenRect(WinWindowFromID(frame, FID_TITLEBAR)));
    // Maximize has to come first, since the second double click restores what the first one did.
    for (bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximize" : "restore");
        title = Centre(ScreenRect(WinWindowFromID(frame, FID_TITLEBAR)));
        layer_testing::Click(title.x, title.y);
        layer_testing::Click(title.x, title.y);
        layer_testing::WaitIdle();
        EXPECT_EQ((WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED) != 0, maximized);
    }
    // The frame must return to the place it was dragged to, x 150, and not to the 100 it had
    // before the drag.
    WinQueryWindowPos(frame, &swp);
    EXPECT_EQ(swp.x, 150);
    EXPECT_EQ(swp.cx, 600);
}

TEST_F(FrameTest, TheSizeBorderDraggedSizesTheFrameAndStopsAtItsSmallestSize) {
    // With no window manager to do it, the frame sizes itself: the edges
    // under the press follow the pointer, the others stay; dragged past the
    // smallest size it stops there, the undragged edges in place.
    const SIZEL smallest = [&] {
        // Finds the smallest size by asking for one that is far too small and reading what the
        // frame settled on. The expected rectangles below are built from it, so they hold for any
        // font or row count in the action bar.
        ui->Run([&] { WinSetWindowPos(frame, 0, 100, 100, 600, 400, SWP_MOVE | SWP_SIZE); });
        layer_testing::InjectWindowRect(frame, RECTL{100, 470, 130, 500});
        layer_testing::WaitIdle();
        SWP swp;
        WinQueryWindowPos(frame, &swp);
        return SIZEL{swp.cx, swp.cy};
    }();
    struct Case {
        const char* dragged;
        POINTL press;    // in the frame (600 by 400 at 100, 100)
        POINTL by;       // the pointer's move
        RECTL expected;  // the frame on the screen afterwards
    };
    // An edge follows just its own direction, a corner both. From (50, -30) the bottom-right
    // corner takes the right edge to 750 and the bottom to 70. The left edge uses -40 and ignores
    // the 25 upwards.
    const Case cases[] = {
        {"bottom-right corner", {598, 1}, {50, -30}, RECTL{100, 70, 750, 500}},
        {"left edge", {1, 200}, {-40, 25}, RECTL{60, 100, 700, 500}},
        {"top edge", {300, 398}, {70, 20}, RECTL{100, 100, 700, 520}},
        {"top-left corner, along the top border", {20, 398}, {-10, 10}, RECTL{90, 100, 700, 510}},
        {"bottom-right corner past the smallest size",
         {598, 1},
         {-1000, 1000},
         RECTL{100, 500 - smallest.cy, 100 + smallest.cx, 500}},
        {"top-left corner past the smallest size",
         {1, 398},
         {1000, -1000},
         RECTL{700 - smallest.cx, 100, 700, 100 + smallest.cy}},
    };
    // A list of numbers can be compared and printed by the test macros, which a plain RECTL cannot
    // without help.
    auto edges = [](const RECTL& r) { return std::vector<LONG>{r.xLeft, r.yBottom, r.xRight, r.yTop}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged);
        ui->Run([&] { WinSetWindowPos(frame, 0, 100, 100, 600, 400, SWP_MOVE | SWP_SIZE); });
        layer_testing::WaitIdle();
        POINTL at{100 + c.press.x, 100 + c.press.y};
        layer_testing::InjectMouseMove(at.x, at.y);
        layer_testing::InjectMouseButton(1, true, at.x, at.y);
        layer_testing::WaitIdle();  // the frame has the mouse
        // The path goes in quarters. Whole-number division may round the earlier ones, -30 giving
        // -7, -15 and -22, but the fourth is exactly the full move.
        for (LONG step = 1; step <= 4; ++step)
            layer_testing::InjectMouseMove(at.x + c.by.x * step / 4, at.y + c.by.y * step / 4);
        layer_testing::InjectMouseButton(1, false, at.x + c.by.x, at.y + c.by.y);
        layer_testing::WaitIdle();
        EXPECT_EQ(edges(PosRect(frame)), edges(c.expected));
        // The frame must give the mouse back at the release; otherwise later motions anywhere
        // would still come to it.
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
        // A motion afterwards, no button held, sizes nothing.
        layer_testing::InjectMouseMove(at.x + c.by.x + 30, at.y + c.by.y + 30);
        layer_testing::WaitIdle();
        EXPECT_EQ(edges(PosRect(frame)), edges(c.expected));
    }
}

// A window manager's own resize keeps to what the desktop is told of a
// frame: its smallest size, the one the frame keeps itself at, told again
// as soon as the action bar's font changes how many rows the bar takes
// there.
TEST_F(FrameTest, TheDesktopIsToldTheFramesSmallestSizeAsItChanges) {
    auto* headless = dynamic_cast<display::HeadlessBackend*>(display::CurrentBackend());
    ASSERT_TRUE(headless);
    // The size the frame really stops at, found by asking for far too little. It resizes the frame
    // as it measures, so it must not run between a change and the question of what the desktop was
    // told about it.
    auto smallest = [&] {
        ui->Run([&] { WinSetWindowPos(frame, 0, 100, 100, 600, 400, SWP_MOVE | SWP_SIZE); });
        layer_testing::InjectWindowRect(frame, RECTL{100, 470, 130, 500});
        layer_testing::WaitIdle();
        SWP swp;
        WinQueryWindowPos(frame, &swp);
        return std::make_pair(swp.cx, swp.cy);
    };
    auto told = [&] {
        SIZEL s = headless->NativeMinimumSize(frame);
        return std::make_pair(s.cx, s.cy);
    };
    const auto before = smallest();
    EXPECT_EQ(told(), before);
    HWND menu = WinWindowFromID(frame, FID_MENU);
    // Point size and face name in one string. The length passed includes the terminator, 13 bytes
    // here.
    char font[] = "24.Helvetica";
    ui->Run([&] { WinSetPresParam(menu, PP_FONTNAMESIZE, sizeof font, font); });
    layer_testing::WaitIdle();
    // Read before smallest() runs, because that call sizes the frame and could itself cause the
    // new minimum to be told. The order shows that the font change alone was enough.
    const auto toldAfter = told();
    const auto after = smallest();
    EXPECT_GT(after.second, before.second) << "the larger font takes more rows at the smallest width";
    EXPECT_EQ(toldAfter, after) << "told as the font changed, before any size";
}

// A taskbar shows a frame's icon, given at the sizes a desktop picks from,
// only for a frame that has one.
TEST_F(FrameTest, TheDesktopIsGivenTheIconOfAFrameThatHasOne) {
    auto* headless = dynamic_cast<display::HeadlessBackend*>(display::CurrentBackend());
    ASSERT_TRUE(headless);
    std::vector<LONG> sizes;
    for (const display::IconImage& image : headless->NativeIcon(frame)) {
        sizes.push_back(image.width);
        // The images are square with one value a pixel, so the 16 pixel one holds 256 values.
        EXPECT_EQ(image.height, image.width);
        EXPECT_EQ(image.argb.size(), static_cast<size_t>(image.width * image.height));
        // The top byte is the opacity. An image with no fully opaque pixel at all would leave the
        // taskbar with an icon that is hard or impossible to see.
        EXPECT_TRUE(std::any_of(image.argb.begin(), image.argb.end(), [](uint32_t p) { return p >> 24 == 0xFF; }))
            << image.width << " pixels: nothing opaque";
    }
    // The order counts as well as the sizes: smallest first and no duplicates.
    EXPECT_EQ(sizes, (std::vector<LONG>{16, 32, 48, 64}));
    HWND plainClient = 0;
    // The same frame as the fixture's but for the icon flag, so the icon is the only difference
    // that can matter.
    HWND plain = MakeFrame(kStdFlags & ~FCF_ICON, &plainClient);
    ASSERT_NE(plain, 0u);
    ui->Run([&] { WinShowWindow(plain, TRUE); });
    layer_testing::WaitIdle();
    EXPECT_TRUE(headless->NativeIcon(plain).empty()) << "a frame without an icon leaves the desktop its own";
    ui->Run([&] { WinDestroyWindow(plain); });
    layer_testing::WaitIdle();
}

// The pointer says what a press would do: over the size border the size
// pointer of the edge or corner under it (the corners reach a title bar's
// height along the border), elsewhere the arrow; the display shows it. The
// layer's hit test, which a window manager is handed, names the same areas.
TEST_F(FrameTest, ThePointerShowsTheSizeBorderAsItsHitTestDoes) {
    ui->Run([&] { WinSetWindowPos(frame, 0, 100, 100, 600, 400, SWP_MOVE | SWP_SIZE); });
    layer_testing::WaitIdle();
    using display::HitArea;
    struct Case {
        const char* over;
        POINTL at;  // in the frame (600 by 400 at 100, 100)
        LONG pointer;
        HitArea area;
    };
    // Gives a control's centre relative to the frame, as the table wants it. The loop adds the 100
    // back for the pointer and passes the value as it is to the hit test.
    auto in = [&](USHORT id) {
        RECTL r = ScreenRect(WinWindowFromID(frame, id));
        POINTL c = Centre(r);
        return POINTL{c.x - 100, c.y - 100};
    };
    // The border is 4 wide, so x 0 to 3 and y 396 to 399 belong to it, while 4 and 395 are the
    // first points inside. A corner reaches further along the border: (20, 398) still sizes both
    // ways, and (300, 396) just up and down.
    const Case cases[] = {
        {"bottom-left corner", {1, 1}, SPTR_SIZENESW, HitArea::BottomLeft},
        {"top-right corner", {598, 398}, SPTR_SIZENESW, HitArea::TopRight},
        {"top-left corner", {0, 399}, SPTR_SIZENWSE, HitArea::TopLeft},
        {"bottom-right corner", {599, 0}, SPTR_SIZENWSE, HitArea::BottomRight},
        {"top border near the left corner", {20, 398}, SPTR_SIZENWSE, HitArea::TopLeft},
        {"right border near the bottom corner", {597, 24}, SPTR_SIZENWSE, HitArea::BottomRight},
        {"bottom border near the right corner", {580, 2}, SPTR_SIZENWSE, HitArea::BottomRight},
        {"left edge", {1, 200}, SPTR_SIZEWE, HitArea::Left},
        {"right edge", {597, 200}, SPTR_SIZEWE, HitArea::Right},
        {"bottom edge", {300, 3}, SPTR_SIZENS, HitArea::Bottom},
        {"top edge", {300, 396}, SPTR_SIZENS, HitArea::Top},
        {"just inside the left border", {4, 200}, SPTR_ARROW, HitArea::Client},
        {"just inside the top border", {300, 395}, SPTR_ARROW, HitArea::Client},
        {"client", in(FID_CLIENT), SPTR_ARROW, HitArea::Client},
        {"title bar", in(FID_TITLEBAR), SPTR_ARROW, HitArea::Client},
        {"menu bar", in(FID_MENU), SPTR_ARROW, HitArea::Client},
        {"vertical scroll bar", in(FID_VERTSCROLL), SPTR_ARROW, HitArea::Client},
        {"system menu button", in(FID_SYSMENU), SPTR_ARROW, HitArea::Client},
        {"minimize and maximize buttons", in(FID_MINMAX), SPTR_ARROW, HitArea::Client},
    };
    auto* headless = dynamic_cast<display::HeadlessBackend*>(display::CurrentBackend());
    ASSERT_TRUE(headless);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over);
        // From a place of another pointer, so that the case shows a change.
        if (c.pointer == SPTR_ARROW)
            layer_testing::InjectMouseMove(100 + 1, 100 + 200);
        else
            layer_testing::InjectMouseMove(400, 300);
        layer_testing::WaitIdle();
        // The starting place must show another pointer, otherwise the check below would pass even
        // if the motion changed nothing.
        ASSERT_NE(layer_testing::DisplayPointer(), c.pointer);
        layer_testing::InjectMouseMove(100 + c.at.x, 100 + c.at.y);
        layer_testing::WaitIdle();
        EXPECT_EQ(layer_testing::DisplayPointer(), c.pointer);
        // The window layer's current pointer must agree with what the display shows. FALSE asks
        // for the shared system pointer and not for a copy, so the handles can be compared.
        EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, c.pointer, FALSE));
        // The hit test takes the point relative to the frame, without the 100 that the injected
        // motion needs.
        EXPECT_EQ(headless->Sink()->HitTest(frame, c.at.x, c.at.y), c.area);
    }

    // A size drag keeps its pointer wherever the pointer goes, until the release.
    layer_testing::InjectMouseMove(100 + 599, 100);
    // The press is on the bottom-right corner, (599, 0) in the frame. The motion that follows goes
    // far from the border, where the arrow would show if no drag were going on.
    layer_testing::InjectMouseButton(1, true, 100 + 599, 100);
    layer_testing::WaitIdle();
    layer_testing::InjectMouseMove(400, 300);
    layer_testing::WaitIdle();
    EXPECT_EQ(layer_testing::DisplayPointer(), SPTR_SIZENWSE) << "during the drag";
    layer_testing::InjectMouseButton(1, false, 400, 300);
    layer_testing::WaitIdle();
    // Asked for after the release, since the drag has changed the frame's size and with it the
    // client's centre.
    POINTL inClient = Centre(ScreenRect(client));
    layer_testing::InjectMouseMove(inClient.x, inClient.y);
    layer_testing::WaitIdle();
    EXPECT_EQ(layer_testing::DisplayPointer(), SPTR_ARROW) << "after the release";

    // A maximized frame has no size border; nor does a dialog's border size.
    ui->Run([&] { WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE); });
    layer_testing::WaitIdle();
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    // Two pixels in from the left edge at half height: on a frame that is not maximized this point
    // would be the left size border.
    layer_testing::InjectMouseMove(swp.x + 2, swp.y + swp.cy / 2);
    layer_testing::WaitIdle();
    EXPECT_EQ(layer_testing::DisplayPointer(), SPTR_ARROW) << "maximized";
    EXPECT_EQ(headless->Sink()->HitTest(frame, 2, swp.cy / 2), HitArea::Client);
    ui->Run([&] { WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE); });
    HWND dialog = 0;
    ui->Run([&] {
        dialog = controls::CreateFrame(HWND_DESKTOP, client, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR, "Seek", 700, 100,
                                       300, 200, 0, 0, 3200);
    });
    layer_testing::WaitIdle();
    // One pixel inside the dialog's left edge, the same point that the hit test below names as (1,
    // 100).
    layer_testing::InjectMouseMove(700 + 1, 200);
    layer_testing::WaitIdle();
    EXPECT_EQ(layer_testing::DisplayPointer(), SPTR_ARROW) << "a dialog's border";
    EXPECT_EQ(headless->Sink()->HitTest(dialog, 1, 100), HitArea::Client);
    ui->Run([&] { WinDestroyWindow(dialog); });
}

// Until the program says a pointer the desktop shows its own (on a bare X
// server the root window's cross): the first motion over the program's
// windows shows the arrow.
TEST_F(FrameTest, TheFirstMotionOverTheProgramShowsTheArrow) {
    // Depends on no motion having been injected beforehand. Zero stands for a display that has not
    // been given a pointer yet.
    EXPECT_EQ(layer_testing::DisplayPointer(), 0) << "no motion came yet";
    POINTL p = Centre(ScreenRect(client));
    layer_testing::InjectMouseMove(p.x, p.y);
    layer_testing::WaitIdle();
    EXPECT_EQ(layer_testing::DisplayPointer(), SPTR_ARROW);
}

TEST_F(FrameTest, ADragFasterThanTheFrameEndsAtItsRelease) {
    // Press, moves and release all come before the frame's thread has taken
    // the mouse: the release still reaches the window pressed, the drag ends
    // there, and a later motion moves nothing.
    struct Case {
        const char* dragged;
        bool border;  // the bottom-right corner, else the title bar
        RECTL expected;
    };
    // The release is at (40, -20) from the press. The title bar moves all four edges by that much;
    // the corner moves just the right edge to 740 and the bottom to 80.
    const Case cases[] = {
        {"title bar", false, RECTL{140, 80, 740, 480}},
        {"size border", true, RECTL{100, 80, 740, 500}},
    };
    auto edges = [](const RECTL& r) { return std::vector<LONG>{r.xLeft, r.yBottom, r.xRight, r.yTop}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged);
        ui->Run([&] { WinSetWindowPos(frame, 0, 100, 100, 600, 400, SWP_MOVE | SWP_SIZE); });
        layer_testing::WaitIdle();
        // The corner press is (598, 1) in the frame, inside the border.
        POINTL at = c.border ? POINTL{698, 101} : Centre(ScreenRect(WinWindowFromID(frame, FID_TITLEBAR)));
        layer_testing::InjectMouseMove(at.x, at.y);
        layer_testing::InjectMouseButton(1, true, at.x, at.y);
        // There is deliberately no WaitIdle from the press to the release. This motion goes only
        // half the way, so the expected rectangle is reached only if the release's own position
        // counts too.
        layer_testing::InjectMouseMove(at.x + 20, at.y - 10);
        layer_testing::InjectMouseButton(1, false, at.x + 40, at.y - 20);
        layer_testing::WaitIdle();
        EXPECT_EQ(edges(PosRect(frame)), edges(c.expected));
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
        // A long motion with no button held. Had the frame kept the mouse, it would follow and the
        // edges would change.
        layer_testing::InjectMouseMove(at.x + 200, at.y - 200);
        layer_testing::WaitIdle();
        EXPECT_EQ(edges(PosRect(frame)), edges(c.expected)) << "the drag went on after the release";
    }
}

TEST_F(FrameTest, AMessageBoxFitsOnTheScreenAndCutsACaptionTooLongWithDots) {
    // A caption as long as the longest path a user may give: the box stands
    // inside the screen, not edge to edge, and the caption ends in "..."
    // clear of its edge.
    const std::string caption = "/tmp/" + std::string(256, 'd');
    // WinMessageBox returns only when the box is dismissed, so it runs on a thread of its own
    // while the test looks at the box. That thread needs its own anchor block and message queue,
    // and gives them up in reverse order.
    std::thread shower([caption] {
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Cannot open File", caption.c_str(), 21, MB_OK | MB_ERROR);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    ASSERT_TRUE(layer_testing::WaitFor([](void*) { return layer_testing::CurrentMessageBox().hwnd != 0; }, nullptr))
        << "waited for the box";
    // The box exists by now but may not be painted yet, and the pixels are read below.
    layer_testing::WaitIdle();
    HWND box = layer_testing::CurrentMessageBox().hwnd;
    SWP swp{};
    WinQueryWindowPos(box, &swp);
    EXPECT_GT(swp.x, 0);
    EXPECT_LT(swp.x + swp.cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN)) << "the box spans the screen";
    // The title row, in the box's own pixels: text colour somewhere in the
    // last 40 pixels (the dots), none in the last 8.
    const ULONG band = Rgb(SYSCLR_ACTIVETITLE), text = Rgb(SYSCLR_ACTIVETITLETEXT);
    // One picture of the box serves both scans, so they judge the same state.
    const layer_testing::WindowPixels shown(box);
    // Looks for the caption's colour in the columns from the first up to but not including the
    // second, over the 20 rows below the top edge where the title is.
    auto textIn = [&](LONG from, LONG to) {
        for (LONG x = from; x < to; ++x)
            for (LONG y = swp.cy - 22; y < swp.cy - 2; ++y)
                if (shown.At(x, y) == text) return true;
        return false;
    };
    // Shows that the title row really is where the scans look, in its active colour. Without it,
    // finding no text near the edge would prove little.
    EXPECT_EQ(layer_testing::WindowPixel(box, swp.cx - 4, swp.cy - 4), band);
    // Eight columns, leaving out the outermost one. At a width of 400 they are 391 to 398, and the
    // dots are looked for from 360 to 390.
    EXPECT_FALSE(textIn(swp.cx - 9, swp.cx - 1)) << "the caption runs into the box's edge";
    EXPECT_TRUE(textIn(swp.cx - 40, swp.cx - 9)) << "no dots at the caption's end";
    // Enter takes the box's OK. That lets WinMessageBox return and the thread end, so the join
    // below does not wait for good.
    layer_testing::PressKey(VK_NEWLINE);
    ASSERT_TRUE(layer_testing::WaitFor([](void*) { return layer_testing::CurrentMessageBox().hwnd == 0; }, nullptr))
        << "waited for the box to close";
    shower.join();
}

TEST_F(FrameTest, TheDesktopsMinimizeAndRestoreShowInTheSystemMenu) {
    layer_testing::UseWindowManager(true);
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    // In the pulldown: SC_MINIMIZE is also the id of the button's own item.
    auto disabled = [&](USHORT id) {
        // FALSE keeps the search to the pulldown itself, so the answer is about the command and
        // not about another item with the same id.
        return WinSendMsg(Pulldown(sys, FID_SYSMENU), MM_QUERYITEMATTR, MPFROM2SHORT(id, FALSE),
                          MPFROMSHORT(MIA_DISABLED)) != nullptr;
    };
    struct Case {
        const char* what;
        bool minimized;
    };
    // The order matters: the second case brings back the frame that the first one minimized.
    for (const Case& c : {Case{"minimized by the window manager", true}, Case{"brought back by it", false}}) {
        SCOPED_TRACE(c.what);
        layer_testing::InjectMinimized(frame, c.minimized);
        layer_testing::WaitIdle();
        EXPECT_EQ((WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED) != 0, c.minimized);
        ClickAt(Centre(ScreenRect(sys)));
        layer_testing::WaitIdle();
        // Restore is offered just while the frame is minimized, and Minimize just while it is not.
        // The frame is not maximized here, which would also make Restore available.
        EXPECT_EQ(disabled(SC_RESTORE), !c.minimized);
        EXPECT_EQ(disabled(SC_MINIMIZE), c.minimized);
        // Leaves the menu, so that the next case's click on the system menu opens it instead of
        // closing it.
        layer_testing::PressKey(VK_ESC);
        layer_testing::PressKey(VK_ESC);
        layer_testing::WaitIdle();
    }
}

}  // namespace frame_test
