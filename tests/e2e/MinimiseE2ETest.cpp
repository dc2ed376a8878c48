// Minimize from the system menu and restore, without a window manager and
// under openbox. Without one the program shows the minimized main window as
// an icon at the bottom left of the screen, and a double click or Enter
// there brings the window back; under openbox the window manager iconifies
// it and brings it back when it is activated. Either way the system menu
// afterwards offers Minimize again and not Restore.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "e2e/Desktop.h"
#include "e2e/ViewerProcess.h"
#include "support/Xvfb.h"

using namespace e2e;

namespace {

class Minimise : public DesktopTest {
protected:
    Minimise() : DesktopTest("minimise") {}
};

// The shown window named title that is not the main window (the icon), or 0.
unsigned long IconWindow(const std::string& title, unsigned long main) {
    std::vector<unsigned long> ids = testsupport::FindWindowsByName(title);
    for (unsigned long id : ids)
        if (id != main && IsMapped(id)) return id;
    return 0;
}

bool Hidden(unsigned long id) { return NetWmState(id).find("_NET_WM_STATE_HIDDEN") != std::string::npos; }

// Opens the main window's system menu with a click on its button (openbox
// keeps Alt+Space for its own menu), then types a mnemonic there. menus:
// how many menus were shown before (a window manager's own among them).
// Each letter is clicked at its own place on the 22-pixel button: two
// quick clicks at one place are a double click, which closes the window.
bool SystemMenuLetter(unsigned long main, const std::string& letter, int menus) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!WindowRect(main, &x, &y, &w, &h)) return false;
    int at = letter == "n" ? 6 : 16;
    if (!testsupport::ClickAt(x + 4 + at, y + 4 + 11)) return false;
    if (!WaitUntil([&] { return ShownMenus() == menus + 1; })) return false;
    // Typed once the click is over and the menu drawn, as a user types.
    SettledScreenshot();
    return testsupport::PressKeys(letter);
}

}  // namespace

TEST_P(Minimise, FromTheSystemMenuAndBackLeavesTheMenuOfferingMinimize) {
    const bool wm = GetParam();
    std::string path = Fixture("minimised.txt", "minimised and restored\n");
    std::string title = ShowingFile(path);
    ViewerProcess viewer({path}, Config(), title);
    ASSERT_TRUE(viewer.Started());
    unsigned long main = FirstWindowNamed(title);
    ASSERT_NE(main, 0u);
    WindowGeometry before;
    ASSERT_TRUE(QueryWindowGeometry(main, &before));
    const int menus = ShownMenus();

    for (int round = 0; round < 2; ++round) {
        const char* what = round == 0 ? "the first time" : "again, after the restore";
        SCOPED_TRACE(what);
        StartCase(what);
        // Minimize ("Mi~nimize") from the system menu.
        ASSERT_TRUE(SystemMenuLetter(main, "n", menus)) << "the system menu did not open";
        ASSERT_TRUE(WaitUntil([&] { return !IsMapped(main); })) << "waited for the main window to go";
        unsigned long icon = 0;
        if (wm) {
            EXPECT_TRUE(WaitUntil([&] { return Hidden(main); })) << "_NET_WM_STATE is " << NetWmState(main);
            EXPECT_EQ(IconWindow(title, main), 0u) << "openbox minimizes: the program shows no icon";
        } else {
            ASSERT_TRUE(WaitUntil([&] { return (icon = IconWindow(title, main)) != 0; })) << "waited for the icon";
            int x = 0, y = 0, w = 0, h = 0;
            ASSERT_TRUE(WindowRect(icon, &x, &y, &w, &h));
            EXPECT_EQ(x, 4) << "at the left of the screen";
            EXPECT_EQ(y + h, 1024 - 4) << "at the bottom";
            // The program's icon is on it: its paper and its lens.
            testsupport::Screenshot shot = SettledScreenshot();
            int paper = 0, lens = 0;
            for (int py = y; py < y + h; ++py)
                for (int px = x; px < x + w; ++px) {
                    paper += shot.At(px, py) == 0xFFFFFFu;
                    lens += shot.At(px, py) == 0xB8E0F8u;
                }
            EXPECT_GT(paper, 50) << "the icon's paper";
            EXPECT_GT(lens, 30) << "the icon's lens";
            if (round == 0) SaveScreen("minimised");
        }
        // Restore: through the window manager, or on the icon (a double
        // click the first time, Enter the second).
        if (wm) {
            ASSERT_EQ(testsupport::Xdotool({"windowactivate", N(static_cast<int>(main))}), 0);
        } else if (round == 0) {
            int x = 0, y = 0, w = 0, h = 0;
            ASSERT_TRUE(WindowRect(icon, &x, &y, &w, &h));
            ASSERT_EQ(testsupport::Xdotool(
                          {"mousemove", N(x + w / 2), N(y + h / 2), "click", "--repeat", "2", "--delay", "80", "1"}),
                      0);
        } else {
            ASSERT_TRUE(testsupport::PressKeys("Return"));
        }
        ASSERT_TRUE(WaitUntil([&] { return IsMapped(main); })) << "waited for the main window to come back";
        EXPECT_TRUE(WaitUntil([&] { return !Hidden(main) && IconWindow(title, main) == 0; }))
            << "_NET_WM_STATE is " << NetWmState(main);
        WindowGeometry after;
        ASSERT_TRUE(WaitUntil([&] { return QueryWindowGeometry(main, &after) && after.width == before.width; }));
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.height, before.height);
        if (round == 0) SaveScreen("restored");
        // Restore ("~Restore") is greyed now: its letter leaves the menu
        // open and changes nothing.
        ASSERT_TRUE(SystemMenuLetter(main, "r", menus)) << "the system menu did not open";
        EXPECT_EQ(ShownMenus(), menus + 1) << "Restore was not greyed";
        // The first Esc closes the pulldown, the second leaves the menu.
        ASSERT_TRUE(testsupport::PressKeys("Escape Escape"));
        ASSERT_TRUE(WaitUntil([&] { return ShownMenus() == menus; })) << "waited for the menu to close";
        EXPECT_TRUE(IsMapped(main));
    }
    // The window still takes the keyboard: the program closes from its menu.
    StartCase("closing");
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Desktops, Minimise, ::testing::Values(false, true), DesktopName);
