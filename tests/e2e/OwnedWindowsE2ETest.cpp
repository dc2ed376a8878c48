// Owned windows on a real desktop, each case without a window manager and
// under openbox: the box after a failed Open File is on top and takes
// Enter, the dialogs stay above the main window after a click in it, the
// Seek dialog is active again after its "not found" box, Alt+F4 on an
// owned window leaves the main window's menu bar alone, a click in another
// program closes an open pulldown, and the native windows carry their
// owners and dialog types; a window manager that starts while the program
// runs, and ends again, finds it right each time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "e2e/Desktop.h"
#include "e2e/ViewerProcess.h"
#include "support/Xvfb.h"

using namespace e2e;

namespace {

// a is above b in the stacking (both shown).
bool Above(const std::string& a, const std::string& b) {
    auto names = StackedNames();
    auto ia = std::find(names.begin(), names.end(), a), ib = std::find(names.begin(), names.end(), b);
    return ia != names.end() && ib != names.end() && ia < ib;
}

// Clicks the system menu's button at the main window's top left, then the
// last item of the menu it opens ("Colour palette...").
void ChooseLastSystemMenuItem(unsigned long main) {
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(WindowRect(main, &x, &y, &w, &h));
    int before = ShownMenus();
    testsupport::ClickAt(x + 12, y + 12);
    ASSERT_TRUE(WaitUntil([&] { return ShownMenus() > before; })) << "waited for the system menu";
    int mx = 0, my = 0, mw = 0, mh = 0;
    ASSERT_TRUE(TopMenuRect(&mx, &my, &mw, &mh));
    testsupport::ClickAt(mx + mw / 2, my + mh - 10);
}

// The X server gives the window the keyboard.
bool HasKeyboard(unsigned long id) {
    std::string out;
    return testsupport::Xdotool({"getwindowfocus"}, &out) == 0 && std::strtoul(out.c_str(), nullptr, 10) == id;
}

class OwnedWindows : public DesktopTest {
protected:
    OwnedWindows() : DesktopTest("owned") {}
};

}  // namespace

TEST_P(OwnedWindows, TheBoxAfterAFailedOpenFileIsOnTopAndTakesEnterEveryTime) {
    ViewerProcess viewer({}, Config(), "^Moxt II$");
    ASSERT_TRUE(viewer.Started());
    ASSERT_TRUE(ComesOnTop("Moxt II"));
    unsigned long main = IdOf("Moxt II");
    const std::string missing = (dir_ / "no-such-file.txt").string();
    for (int attempt = 1; attempt <= 20; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        StartCase("attempt " + std::to_string(attempt));
        ChooseFromMenu("alt+f", "o");  // File / Open File
        ASSERT_TRUE(ComesOnTop("Open")) << "the Open dialog";
        if (attempt == 1) {
            EXPECT_EQ(TransientFor(IdOf("Open")), main) << "the Open dialog names its owner";
            EXPECT_EQ(WindowType(IdOf("Open")), "_NET_WM_WINDOW_TYPE_DIALOG");
        }
        testsupport::TypeText(missing);
        testsupport::PressKeys("Return");
        ASSERT_TRUE(ComesOnTop(missing)) << "the error box";
        SettledScreenshot();  // the late focus changes of the display are over
        ASSERT_TRUE(OnTop(missing)) << "the box stays on top; " << Names(StackedNames());
        if (attempt == 1) {
            EXPECT_EQ(TransientFor(IdOf(missing)), main) << "the box names its owner";
            EXPECT_EQ(WindowType(IdOf(missing)), "_NET_WM_WINDOW_TYPE_DIALOG");
            EXPECT_EQ(TransientFor(main), 0u);
            EXPECT_EQ(WindowType(main), "_NET_WM_WINDOW_TYPE_NORMAL");
            SaveScreen("openbox");
        }
        testsupport::PressKeys("Return");
        ASSERT_TRUE(Goes(missing)) << "Enter closed the box";
        ASSERT_TRUE(WaitUntil([&] { return !StackedNames().empty() && StackingTopFirst().front().id == main; }))
            << "the main window is on top again; " << Names(StackedNames());
    }
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

TEST_P(OwnedWindows, TheBoxForARefusedArgumentAtStartIsOnTopAndTakesEnter) {
    // A 260-character name is refused before the main window has settled.
    const std::string refused = "/" + std::string(259, 'n');
    for (int attempt = 1; attempt <= 5; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        StartCase("attempt " + std::to_string(attempt));
        ViewerProcess viewer({refused}, Config(), "^Moxt II$");
        ASSERT_TRUE(viewer.Started());
        ASSERT_TRUE(ComesOnTop(refused)) << "the box";
        SettledScreenshot();
        ASSERT_TRUE(OnTop(refused)) << Names(StackedNames());
        EXPECT_EQ(TransientFor(IdOf(refused)), IdOf("Moxt II"));
        testsupport::PressKeys("Return");
        ASSERT_TRUE(Goes(refused)) << "Enter closed the box";
        EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
    }
}

TEST_P(OwnedWindows, DialogsStayAboveTheMainWindowAfterAClickInIt) {
    struct Case {
        const char* name;  // the window's title
        const char* menu;  // what opens it: a menu
        const char* item;  // and its item (none: the menu key alone)
        bool modal;        // it disables the main window, and Esc closes it
    };
    const Case cases[] = {
        {"Statistics", "alt+o", "i", true},
        {"Seek", "alt+s", nullptr, false},
        {"Font", "alt+o", "t", false},
        {"Colour Palette", nullptr, nullptr, false},  // the system menu's last item, by mouse
    };
    std::string path = Fixture("owned.txt", "some text\nto look at\n");
    const std::string title = "MOXTII - " + path;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartCase(c.name);
        ViewerProcess viewer({path}, Config(), ShowingFile(path));
        ASSERT_TRUE(viewer.Started());
        ASSERT_TRUE(ComesOnTop(title));
        unsigned long main = IdOf(title);
        if (c.item) {
            ChooseFromMenu(c.menu, c.item);
        } else if (c.menu) {
            testsupport::PressKeys(c.menu);
        } else {
            ChooseLastSystemMenuItem(main);
        }
        ASSERT_TRUE(ComesOnTop(c.name));
        EXPECT_EQ(TransientFor(IdOf(c.name)), main) << "it names the main window as its owner";
        ClickInMainWindow(main);
        SettledScreenshot();
        EXPECT_TRUE(Above(c.name, title)) << Names(StackedNames());
        if (c.modal) {
            testsupport::PressKeys("Escape");
            EXPECT_TRUE(Goes(c.name)) << "Esc closed it";
        }
        EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
    }
}

TEST_P(OwnedWindows, AltF4OnAnOwnedWindowLeavesTheMainWindowOutOfItsMenuBar) {
    // Alt is still held when the keyboard comes back to the main window:
    // its release there is no lone Alt, so Down scrolls and opens no menu,
    // with a window manager (which may take Alt+F4 itself) or without.
    struct Case {
        const char* name;  // the window's title
        const char* keys;  // what opens it
        const char* item;  // and the menu item (none: the keys alone)
    };
    const Case cases[] = {
        {"Statistics", "alt+o", "i"},
        {"MOXT II Help", "F1", nullptr},
        {"Seek", "alt+s", nullptr},
    };
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\n";
    std::string path = Fixture("altf4.txt", text);
    const std::string title = "MOXTII - " + path;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartCase(c.name);
        ViewerProcess viewer({path}, Config(), ShowingFile(path));
        ASSERT_TRUE(viewer.Started());
        ASSERT_TRUE(ComesOnTop(title));
        const int menus = ShownMenus();  // a window manager's own may be among them
        int x1 = 0, y1 = 0;
        ASSERT_TRUE(WaitUntil([&] { return FindPattern(SettledScreenshot(), RenderDefaultText("line 1"), &x1, &y1); }))
            << "waited for the first line";
        if (c.item) {
            ChooseFromMenu(c.keys, c.item);
        } else {
            testsupport::PressKeys(c.keys);
        }
        ASSERT_TRUE(ComesOnTop(c.name));
        // Alt goes up only once the window has gone, as a user's hand does.
        ASSERT_EQ(testsupport::Xdotool({"keydown", "alt"}), 0);
        testsupport::PressKeys("F4");
        bool closed = WaitUntil([&] { return !Shown(c.name) && OnTop(title) && HasKeyboard(IdOf(title)); });
        SettledScreenshot();  // the main window has drawn itself active again
        ASSERT_EQ(testsupport::Xdotool({"keyup", "alt"}), 0);
        ASSERT_TRUE(closed) << "Alt+F4 closed it and the main window has the keyboard; " << Names(StackedNames());
        // Down scrolls the page a line (the second line stands where the
        // first stood) or opens the File menu.
        testsupport::PressKeys("Down");
        ASSERT_TRUE(WaitUntil([&] {
            int x = 0, y = 0;
            return ShownMenus() > menus ||
                   (FindPattern(SettledScreenshot(), RenderDefaultText("line 2"), &x, &y) && x == x1 && y == y1);
        })) << "waited for Down to scroll or open a menu";
        EXPECT_EQ(ShownMenus(), menus) << "Down opened a menu: the menu bar was left in menu mode";
        EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
    }
}

TEST_P(OwnedWindows, AfterItsNotFoundBoxTheSeekDialogIsActiveAndEnterFindsAgain) {
    std::string path = Fixture("seek.txt", "nothing to see here\nreally nothing\n");
    const std::string title = "MOXTII - " + path;
    ViewerProcess viewer({path}, Config(), ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    ASSERT_TRUE(ComesOnTop(title));
    testsupport::PressKeys("alt+s");
    ASSERT_TRUE(ComesOnTop("Seek"));
    EXPECT_EQ(WindowType(IdOf("Seek")), "_NET_WM_WINDOW_TYPE_DIALOG");
    testsupport::TypeText("zqxj");
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testsupport::PressKeys("Return");  // Find
        ASSERT_TRUE(ComesOnTop("zqxj")) << "message 8";
        testsupport::PressKeys("Return");
        ASSERT_TRUE(Goes("zqxj"));
        SettledScreenshot();
        ASSERT_TRUE(OnTop("Seek")) << "the Seek dialog is active again, above the main window; "
                                   << Names(StackedNames());
    }
    testsupport::PressKeys("Escape");
    EXPECT_TRUE(Goes("Seek"));
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

TEST_P(OwnedWindows, TheTitleBarDraggedMovesTheWindowAndADoubleClickMaximizesIt) {
    std::string path = Fixture("title.txt", "drag me\n");
    const std::string title = "MOXTII - " + path;
    ViewerProcess viewer({path}, Config(), ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    ASSERT_TRUE(ComesOnTop(title));
    unsigned long main = IdOf(title);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(WindowRect(main, &x, &y, &w, &h));
    // A drag in steps, as a hand does it.
    int px = x + w / 2, py = y + 10;
    testsupport::Xdotool({"mousemove", std::to_string(px), std::to_string(py), "mousedown", "1"});
    for (int step = 1; step <= 10; ++step) testsupport::MoveMouseTo(px + 10 * step, py + 8 * step);
    testsupport::Xdotool({"mouseup", "1"});
    int nx = 0, ny = 0, nw = 0, nh = 0;
    EXPECT_TRUE(WaitUntil([&] { return WindowRect(main, &nx, &ny, &nw, &nh) && nx == x + 100 && ny == y + 80; }))
        << "the window followed the pointer: from " << x << "," << y << " to " << nx << "," << ny;
    EXPECT_EQ(nw, w);
    // A double click on the title: the whole screen; another: back.
    testsupport::Xdotool({"mousemove", std::to_string(nx + nw / 2), std::to_string(ny + 10), "click", "--repeat", "2",
                          "--delay", "80", "1"});
    EXPECT_TRUE(WaitUntil([&] { return WindowRect(main, &nx, &ny, &nw, &nh) && nw == 1280 && nh == 1024; }))
        << "maximized: " << nw << "x" << nh;
    testsupport::Xdotool({"mousemove", "640", "10", "click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(WaitUntil([&] { return WindowRect(main, &nx, &ny, &nw, &nh) && nw == w && nh == h; }))
        << "restored: " << nw << "x" << nh;
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

// Another program's window (xlogo) for as long as the object lives.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& geometry) {
        pid_ = fork();
        if (pid_ == 0) {
            int quiet = open("/dev/null", O_WRONLY);  // its warnings about a missing icon
            if (quiet >= 0) dup2(quiet, STDERR_FILENO);
            execlp("xlogo", "xlogo", "-geometry", geometry.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~OtherProgram() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

private:
    pid_t pid_ = -1;
};

TEST_P(OwnedWindows, AClickInAnotherProgramOrOnTheDesktopClosesAnOpenPulldown) {
    // The main window keeps to the top left; xlogo stands at the bottom
    // right, and the desktop shows between them.
    OtherProgram other("200x170+1060+840");
    ASSERT_TRUE(WaitUntil([] { return !testsupport::FindWindowsByName("^xlogo$").empty(); })) << "waited for xlogo";
    std::string path = Fixture("pulldown.txt", "a pulldown over me\n");
    const std::string title = "MOXTII - " + path;
    ViewerProcess viewer({path}, Config(), ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    ASSERT_TRUE(ComesOnTop(title));
    unsigned long main = IdOf(title);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(WindowRect(main, &x, &y, &w, &h));
    ASSERT_TRUE(x + w < 1050 || y + h < 830)
        << "the main window covers xlogo: " << x << "," << y << " " << w << "x" << h;
    struct Case {
        const char* where;
        int x, y;  // where the click goes (X coordinates)
    };
    const Case cases[] = {
        {"in xlogo", 1160, 920},
        {"on the desktop", 1270, 20},
    };
    const int menus = ShownMenus();  // a window manager's own may be among them
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        testsupport::PressKeys("alt+f");
        ASSERT_TRUE(WaitUntil([&] { return ShownMenus() > menus; })) << "waited for the File menu";
        int mx = 0, my = 0, mw = 0, mh = 0;
        ASSERT_TRUE(TopMenuRect(&mx, &my, &mw, &mh));
        testsupport::Screenshot open = SettledScreenshot();
        testsupport::ClickAt(c.x, c.y);
        ASSERT_TRUE(WaitUntil([&] { return ShownMenus() == menus; })) << "waited for the File menu to close";
        // What the screen shows where the menu stood is no longer the menu.
        testsupport::Screenshot closed = SettledScreenshot();
        int differ = 0;
        for (int py = my; py < my + mh; ++py)
            for (int px = mx; px < mx + mw; ++px) differ += open.At(px, py) != closed.At(px, py);
        EXPECT_GT(differ, mw * mh / 20) << "the menu is still drawn at " << mx << "," << my;
        SaveScreen("pulldown");
        // The program still takes the keyboard and the mouse.
        testsupport::ClickAt(x + 40, y + h - 60);
    }
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Desktops, OwnedWindows, ::testing::Values(false, true), DesktopName);

// Started on a desktop without a window manager, which starts later and
// ends again (users restart or replace theirs).
class WindowManagerComesAndGoes : public OwnedWindows {};

// The window manager's extents of the window's frame, as xprop says them
// ("0, 0, 0, 0": it adds nothing), or "" before it has framed it.
std::string FrameExtents(unsigned long id) {
    std::string out;
    if (testsupport::RunProgram({"xprop", "-id", std::to_string(id), "_NET_FRAME_EXTENTS"}, &out) != 0) return "";
    size_t eq = out.find(" = ");
    if (eq == std::string::npos) return "";
    std::string extents = out.substr(eq + 3);
    while (!extents.empty() && (extents.back() == '\n' || extents.back() == ' ')) extents.pop_back();
    return extents;
}

TEST_P(WindowManagerComesAndGoes, TheProgramLeavesStackingToItWhileItRunsAndTakesItBackAfter) {
    std::string path = Fixture("later.txt", "a window manager comes later\n");
    const std::string title = "MOXTII - " + path;
    ViewerProcess viewer({path}, Config(), ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    ASSERT_TRUE(ComesOnTop(title));
    unsigned long main = IdOf(title);

    ASSERT_TRUE(openbox_.Start()) << openbox_.error();
    std::string extents;
    EXPECT_TRUE(WaitUntil([&] { return !(extents = FrameExtents(main)).empty(); })) << "waited for openbox to frame it";
    EXPECT_EQ(extents, "0, 0, 0, 0") << "openbox added a title bar of its own";
    ClickInMainWindow(main);
    SettledScreenshot();
    // Seek and its "not found" box: owned, and stacked by the window
    // manager, which refuses the program's own restacking of its frames.
    testsupport::PressKeys("alt+s");
    ASSERT_TRUE(ComesOnTop("Seek")) << viewer.ErrorOutput();
    EXPECT_EQ(TransientFor(IdOf("Seek")), main);
    EXPECT_EQ(WindowType(IdOf("Seek")), "_NET_WM_WINDOW_TYPE_DIALOG");
    testsupport::TypeText("zqxj");
    testsupport::PressKeys("Return");
    ASSERT_TRUE(ComesOnTop("zqxj")) << viewer.ErrorOutput();
    EXPECT_NE(TransientFor(IdOf("zqxj")), 0u) << "the box names its owner";
    EXPECT_EQ(WindowType(IdOf("zqxj")), "_NET_WM_WINDOW_TYPE_DIALOG");
    testsupport::PressKeys("Return");
    ASSERT_TRUE(Goes("zqxj"));
    ASSERT_TRUE(ComesOnTop("Seek"));

    // Without it again: the program keeps the Seek dialog above the main
    // window itself.
    openbox_.Stop();
    ClickInMainWindow(main);
    SettledScreenshot();
    EXPECT_TRUE(Above("Seek", title)) << "after a click in the main window; " << Names(StackedNames());
    EXPECT_TRUE(HasKeyboard(main)) << "the click gave the main window the keyboard";
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
    EXPECT_EQ(viewer.ErrorOutput().find("X Error"), std::string::npos) << viewer.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowManagerComesAndGoes, ::testing::Values(false), DesktopName);
