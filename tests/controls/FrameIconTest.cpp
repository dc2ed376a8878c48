// A frame minimized on a desktop without a window manager: it hides, with
// the windows it owns, behind an icon window at the bottom left of the
// screen, and comes back as it was. With a window manager the layer leaves
// the minimizing to it.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "controls/FrameIcon.h"

namespace frame_test {
namespace {

// The shown icon windows, left to right.
std::vector<HWND> Icons() {
    std::vector<HWND> out;
    for (HWND h : layer_testing::TopLevelWindows()) {
        char cls[32] = "";
        WinQueryClassName(h, sizeof cls, cls);
        if (std::string(cls) == controls::kFrameIconClass) out.push_back(h);
    }
    std::sort(out.begin(), out.end(), [](HWND a, HWND b) { return ScreenRect(a).xLeft < ScreenRect(b).xLeft; });
    return out;
}

// An item of a system menu's pulldown is disabled.
bool Disabled(HWND menu, USHORT id) {
    return WinSendMsg(Pulldown(menu, FID_SYSMENU), MM_QUERYITEMATTR, MPFROM2SHORT(id, FALSE),
                      MPFROMSHORT(MIA_DISABLED)) != nullptr;
}

SWP Pos(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

void DoubleClick(POINTL p) {
    layer_testing::Click(p.x, p.y);
    layer_testing::Click(p.x, p.y);
}

POINTL MinButton(HWND frame) {
    RECTL r = ScreenRect(WinWindowFromID(frame, FID_MINMAX));
    LONG h = r.yTop - r.yBottom;
    return POINTL{r.xRight - h - h / 2, r.yBottom + h / 2};
}

class FrameIconTest : public FrameTest {
protected:
    // A frame that the test frame's client owns (as a program's dialog or
    // help window), shown and active, the focus in its client.
    void MakeOwned() {
        owned = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, &ownedClient);
        ASSERT_NE(owned, 0u);
        ui->Run([&] {
            WinSetOwner(owned, client);
            WinSetWindowPos(owned, HWND_TOP, 300, 300, 300, 200, SWP_MOVE | SWP_SIZE);
            WinShowWindow(owned, TRUE);
        });
        layer_testing::WaitIdle();
        Take();
    }
    void Minimize(const std::function<void()>& how) {
        how();
        ASSERT_TRUE(layer_testing::WaitFor([](void*) { return Icons().size() == 1; }, nullptr))
            << "waited for the icon window";
    }

    HWND owned = 0;
    HWND ownedClient = 0;
};

// Every way of minimizing with every way of restoring: the frame and what
// it owns go and the icon comes, then all is as it was.
TEST_F(FrameIconTest, MinimizedItHidesBehindItsIconAndComesBackAsItWas) {
    MakeOwned();
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    auto fromSystemMenu = [&] {
        ClickAt(Centre(ScreenRect(sys)));
        ClickAt(Centre(ItemRect(Pulldown(sys, FID_SYSMENU), SC_MINIMIZE)));
    };
    auto byButton = [&] { ClickAt(MinButton(frame)); };
    auto byCall = [&] { ui->Run([&] { WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE); }); };
    auto iconMenuRestore = [&] {
        HWND icon = Icons().at(0);
        POINTL p = Centre(ScreenRect(icon));
        layer_testing::Click(p.x, p.y, 2);
        layer_testing::WaitIdle();
        HWND menu = WinWindowFromID(icon, FID_SYSMENU);
        ASSERT_TRUE(InMenuMode(menu)) << "a click with button 2 opens the icon's menu";
        EXPECT_FALSE(Disabled(menu, SC_RESTORE));
        EXPECT_TRUE(Disabled(menu, SC_MINIMIZE));
        ClickAt(Centre(ItemRect(Pulldown(menu, FID_SYSMENU), SC_RESTORE)));
    };
    struct Case {
        const char* what;
        std::function<void()> minimize, restore;
        bool ownedWasActive;  // the owned window, not the frame, was active
    };
    const Case cases[] = {
        {"system menu, double click", fromSystemMenu, [&] { DoubleClick(Centre(ScreenRect(Icons().at(0)))); }, false},
        {"minimize button, Enter", byButton, [] { layer_testing::PressKey(VK_NEWLINE); }, false},
        {"WinSetWindowPos, the icon's menu", byCall, iconMenuRestore, true},
        {"WinSetWindowPos, Alt+Space and the mnemonic of Restore", byCall,
         [] {
             layer_testing::PressKey(VK_SPACE, KC_ALT);
             layer_testing::WaitIdle();
             layer_testing::InjectChar('r');
         },
         false},
        {"WinSetWindowPos both ways", byCall,
         [&] { ui->Run([&] { WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE); }); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui->Run([&] { WinSetActiveWindow(HWND_DESKTOP, c.ownedWasActive ? owned : frame); });
        layer_testing::WaitIdle();
        const SWP before = Pos(frame);
        const HWND active = WinQueryActiveWindow(HWND_DESKTOP), focus = WinQueryFocus(HWND_DESKTOP);
        ASSERT_EQ(active, c.ownedWasActive ? owned : frame);
        Minimize(c.minimize);
        layer_testing::WaitIdle();
        HWND icon = Icons().at(0);
        EXPECT_FALSE(WinIsWindowVisible(frame));
        EXPECT_FALSE(WinIsWindowVisible(owned)) << "what the frame owns goes with it";
        SWP minimized = Pos(frame);
        EXPECT_TRUE(minimized.fl & SWP_MINIMIZE);
        EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
        EXPECT_EQ(minimized.x, before.x);
        EXPECT_EQ(minimized.cx, before.cx);
        // At the bottom left, the frame's title on it, and it has the keyboard.
        RECTL r = ScreenRect(icon);
        EXPECT_EQ(r.xLeft, 4);
        EXPECT_EQ(r.yBottom, 4);
        char title[64] = "";
        WinQueryWindowText(icon, sizeof title, title);
        EXPECT_STREQ(title, "Test Frame");
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), icon);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), icon);
        // The frame's icon (red with a white cross) is drawn in its middle.
        const layer_testing::WindowPixels shown(icon);
        LONG cx = shown.Width() / 2, cy = shown.Height() - 4 - 16;  // the middle of its square
        EXPECT_EQ(shown.At(cx - 7, cy), 0xE00000u) << "the icon's red";
        EXPECT_EQ(shown.At(cx, cy), 0xFFFFFFu) << "the icon's cross";
        EXPECT_EQ(shown.At(2, shown.Height() / 2), static_cast<ULONG>(GpiQueryRGBColor(0, 0, SYSCLR_BACKGROUND)));
        EXPECT_EQ(shown.At(2, 4), static_cast<ULONG>(GpiQueryRGBColor(0, 0, SYSCLR_ACTIVETITLE)))
            << "the active icon's title strip";
        Take();

        c.restore();
        ASSERT_TRUE(layer_testing::WaitFor([](void*) { return Icons().empty(); }, nullptr))
            << "waited for the icon to go";
        layer_testing::WaitIdle();
        EXPECT_TRUE(WinIsWindowVisible(frame));
        EXPECT_TRUE(WinIsWindowVisible(owned));
        EXPECT_FALSE(WinIsWindow(0, icon));
        EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
        SWP after = Pos(frame);
        EXPECT_FALSE(after.fl & SWP_MINIMIZE);
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.cx, before.cx);
        EXPECT_EQ(after.cy, before.cy);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), active);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), focus);
        std::vector<HWND> shownTops = layer_testing::TopLevelWindows();
        auto at = [&](HWND h) { return std::find(shownTops.begin(), shownTops.end(), h) - shownTops.begin(); };
        EXPECT_LT(at(owned), at(frame)) << "the owned window stays above its owner";
        // The system menu offers Minimize again, not Restore.
        ui->Run([&] { WinSetActiveWindow(HWND_DESKTOP, frame); });
        ClickAt(Centre(ScreenRect(sys)));
        layer_testing::WaitIdle();
        EXPECT_TRUE(Disabled(sys, SC_RESTORE));
        EXPECT_FALSE(Disabled(sys, SC_MINIMIZE));
        layer_testing::PressKey(VK_ESC);
        layer_testing::PressKey(VK_ESC);
        layer_testing::WaitIdle();
        Take();
    }
    ui->Run([&] { WinDestroyWindow(owned); });
}

TEST_F(FrameIconTest, SeveralIconsLineUpAlongTheBottomAndAFreedPlaceIsTakenAgain) {
    HWND second = MakeFrame(kStdFlags, nullptr), third = MakeFrame(kStdFlags, nullptr);
    ASSERT_NE(second, 0u);
    ASSERT_NE(third, 0u);
    ui->Run([&] {
        WinSetWindowText(second, "Second");
        WinSetWindowText(third, "Third");
        for (HWND f : {frame, second, third}) WinShowWindow(f, TRUE);
        for (HWND f : {frame, second}) WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    });
    layer_testing::WaitIdle();
    std::vector<HWND> icons = Icons();
    ASSERT_EQ(icons.size(), 2u);
    RECTL first = ScreenRect(icons[0]), next = ScreenRect(icons[1]);
    EXPECT_EQ(first.yBottom, next.yBottom);
    EXPECT_EQ(next.xLeft, first.xRight + 4) << "side by side";
    EXPECT_EQ(controls::FrameIconOf(second), icons[1]);
    // The first comes back; the third takes its place at the left.
    ui->Run([&] {
        WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE);
        WinSetWindowPos(third, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    });
    layer_testing::WaitIdle();
    icons = Icons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(controls::FrameIconOf(third), icons[0]);
    EXPECT_EQ(ScreenRect(icons[0]).xLeft, first.xLeft);
    EXPECT_EQ(controls::FrameIconOf(second), icons[1]);
    // A click activates an icon; only the active icon's title strip has
    // the active colour.
    ClickAt(Centre(ScreenRect(icons[1])));
    layer_testing::WaitIdle();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), icons[1]);
    ULONG activeTitle = GpiQueryRGBColor(0, 0, SYSCLR_ACTIVETITLE);
    EXPECT_EQ(layer_testing::WindowPixel(icons[1], 2, 4), activeTitle);
    EXPECT_EQ(layer_testing::WindowPixel(icons[0], 2, 4),
              static_cast<ULONG>(GpiQueryRGBColor(0, 0, SYSCLR_INACTIVETITLE)));
    ui->Run([&] {
        WinDestroyWindow(second);
        WinDestroyWindow(third);
    });
    layer_testing::WaitIdle();
    EXPECT_TRUE(Icons().empty()) << "an icon goes with its frame";
}

// Maximized, then minimized: it comes back maximized. The icon's Close
// closes the frame as its own Close does.
TEST_F(FrameIconTest, RestoreBringsBackTheMaximizedFrameAndTheIconsCloseClosesIt) {
    ui->Run([&] { WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE); });
    Minimize([&] { ui->Run([&] { WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE); }); });
    layer_testing::PressKey(VK_NEWLINE);
    ASSERT_TRUE(layer_testing::WaitFor([](void*) { return Icons().empty(); }, nullptr)) << "waited for the restore";
    EXPECT_EQ(WinQueryWindowULong(frame, QWL_STYLE) & (WS_MAXIMIZED | WS_MINIMIZED), static_cast<ULONG>(WS_MAXIMIZED));
    EXPECT_EQ(Pos(frame).cx, 1280);
    Minimize([&] { ui->Run([&] { WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE); }); });
    Take();
    layer_testing::PressKey(VK_F4, KC_ALT);
    layer_testing::WaitIdle();
    std::vector<Msg> seen = Take();
    EXPECT_NE(std::find(seen.begin(), seen.end(), Msg{WM_CLOSE, 0, 0}), seen.end()) << "the client hears WM_CLOSE";
}

// With a window manager the layer leaves it the minimizing: no icon, and
// the frame stays shown as far as the layer knows.
TEST_F(FrameIconTest, WithAWindowManagerNoIconIsMade) {
    layer_testing::UseWindowManager(true);
    ui->Run([&] { WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE); });
    layer_testing::WaitIdle();
    EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
    EXPECT_TRUE(Pos(frame).fl & SWP_MINIMIZE);
    EXPECT_TRUE(Icons().empty());
    EXPECT_TRUE(WinIsWindowVisible(frame));
    ui->Run([&] { WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE); });
    layer_testing::WaitIdle();
    EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
}

}  // namespace
}  // namespace frame_test
