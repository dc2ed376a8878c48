// Dragging with the mouse on a real desktop, each case without a window
// manager and under openbox: a scroll bar's thumb let go far below the
// window stays where it was let go, and the frame's size border sizes the
// frame, stopping at its smallest size with the top-left corner in place;
// the pointer over the size border shows the size cursor of its edge or
// corner.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "e2e/Desktop.h"
#include "e2e/ViewerProcess.h"
#include "support/Xvfb.h"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

using namespace e2e;

namespace {

class Mouse : public DesktopTest {
protected:
    Mouse() : DesktopTest("mouse") {}
};

// The pointer's image as the X server shows it now: its size, hot spot and
// pixels (XFixes); empty when the server does not say.
std::vector<unsigned long> PointerImage() {
    std::vector<unsigned long> image;
    Display* x = XOpenDisplay(nullptr);
    if (!x) return image;
    int event = 0, error = 0;
    if (XFixesQueryExtension(x, &event, &error)) {
        if (XFixesCursorImage* c = XFixesGetCursorImage(x)) {
            image = {c->width, c->height, c->xhot, c->yhot};
            image.insert(image.end(), c->pixels, c->pixels + static_cast<size_t>(c->width) * c->height);
            XFree(c);
        }
    }
    XCloseDisplay(x);
    return image;
}

}  // namespace

// Pressed on the horizontal thumb, the pointer jumps far below the window
// and to the right, and the button comes up there: the thumb moves to where
// it was let go and stays there, and
// the pointer moved back over the bar, no button held, moves nothing.
TEST_P(Mouse, TheThumbLetGoFarBelowTheWindowStaysWhereItWasLetGo) {
    std::string text;
    for (int i = 0; i < 50; ++i) text += std::string(5000, static_cast<char>('a' + i % 26)) + "\n";
    std::string path = Fixture("long.txt", text);
    std::string title = ShowingFile(path);
    ViewerProcess viewer({path}, Config(), title);
    ASSERT_TRUE(viewer.Started());
    WindowGeometry g;
    ASSERT_TRUE(QueryWindowGeometry(FirstWindowNamed(title), &g));
    // The horizontal bar runs along the bottom inside the 4-pixel border; its
    // thumb starts after the left arrow, at the left while the view does.
    const int barY = g.y + g.height - 4 - 8, thumbX = g.x + 4 + 16 + 30;
    const int belowY = std::min(1020, g.y + g.height + 120);
    testsupport::Screenshot before = SettledScreenshot();
    ASSERT_TRUE(Xdo(
        {"mousemove", N(thumbX), N(barY), "mousedown", "1", "mousemove", N(thumbX + 300), N(belowY), "mouseup", "1"}));
    testsupport::Screenshot letGo = SettledScreenshot();
    EXPECT_FALSE(letGo.pixels == before.pixels) << "the thumb did not follow the drag to where it was let go";
    for (int x : {g.x + 40, g.x + g.width / 2, g.x + g.width - 40}) ASSERT_TRUE(testsupport::MoveMouseTo(x, barY));
    testsupport::Screenshot after = SettledScreenshot();
    SaveScreen("thumb");
    EXPECT_TRUE(after.pixels == letGo.pixels) << "the view moved with no button held";
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

// The bottom-right corner dragged out and then far past the smallest size:
// the frame grows by the drag, then stops at its smallest, its top-left
// corner where it was.
TEST_P(Mouse, TheSizeBorderSizesTheFrameAndStopsAtItsSmallestSize) {
    std::string path = Fixture("small.txt", "sized by its border\n");
    std::string title = ShowingFile(path);
    ViewerProcess viewer({path}, Config(), title);
    ASSERT_TRUE(viewer.Started());
    unsigned long main = FirstWindowNamed(title);
    WindowGeometry g, now;
    ASSERT_TRUE(QueryWindowGeometry(main, &g));
    int cornerX = g.x + g.width - 2, cornerY = g.y + g.height - 2;
    ASSERT_TRUE(Xdo({"mousemove", N(cornerX), N(cornerY), "mousedown", "1", "mousemove", N(cornerX + 30),
                     N(cornerY + 20), "mousemove", N(cornerX + 60), N(cornerY + 40), "mouseup", "1"}));
    EXPECT_TRUE(WaitUntil([&] {
        return QueryWindowGeometry(main, &now) && now.width == g.width + 60 && now.height == g.height + 40;
    })) << "waited for "
        << g.width + 60 << "x" << g.height + 40 << ", the frame is " << now.width << "x" << now.height;
    EXPECT_EQ(now.x, g.x);
    EXPECT_EQ(now.y, g.y);

    cornerX += 60;
    cornerY += 40;
    ASSERT_TRUE(Xdo({"mousemove", N(cornerX), N(cornerY), "mousedown", "1", "mousemove", N(cornerX - 300),
                     N(cornerY - 300), "mousemove", "5", "5", "mouseup", "1"}));
    WindowGeometry smallest;
    // Settled: the same size twice in a row, well below where it was.
    EXPECT_TRUE(WaitUntil([&] {
        WindowGeometry a, b;
        if (!QueryWindowGeometry(main, &a) || a.width >= g.width / 2) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!QueryWindowGeometry(main, &b) || a.width != b.width || a.height != b.height) return false;
        smallest = b;
        return true;
    })) << "waited for the frame to shrink";
    SaveScreen("sized");
    EXPECT_GT(smallest.width, 100) << "the smallest size keeps the controls";
    EXPECT_GT(smallest.height, 100);
    EXPECT_EQ(smallest.x, g.x) << "the left edge was not dragged";
    EXPECT_EQ(smallest.y, g.y) << "the top edge was not dragged";
    ASSERT_TRUE(viewer.Signal(SIGTERM));
    EXPECT_EQ(viewer.WaitForExit(kWaitMs), 0) << viewer.ErrorOutput();
}

// The frame dragged by its corner down to its smallest size, then closed
// with the menu's keys, typed at once or one by one: the File menu opens
// and Close and Exit ends the program, every time. (When a window manager
// took the drag as well, the layer's own drag was left hanging and the
// menu bar no longer took the keyboard.)
TEST_P(Mouse, AfterADragToTheSmallestSizeTheMenuKeysStillCloseTheProgram) {
    std::string path = Fixture("small.txt", "sized and closed\n");
    std::string title = ShowingFile(path);
    for (int attempt = 1; attempt <= 4; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        StartCase("attempt " + std::to_string(attempt));
        ViewerProcess viewer({path}, Config(), title);
        ASSERT_TRUE(viewer.Started());
        unsigned long main = FirstWindowNamed(title);
        WindowGeometry g, now;
        ASSERT_TRUE(QueryWindowGeometry(main, &g));
        int cornerX = g.x + g.width - 2, cornerY = g.y + g.height - 2;
        ASSERT_TRUE(Xdo({"mousemove", N(cornerX), N(cornerY), "mousedown", "1", "mousemove", N(cornerX - 300),
                         N(cornerY - 300), "mousemove", "5", "5", "mouseup", "1"}));
        ASSERT_TRUE(WaitUntil([&] { return QueryWindowGeometry(main, &now) && now.width < g.width / 2; }))
            << "waited for the frame to shrink";
        SettledScreenshot();
        int menus = ShownMenus();
        if (attempt % 2) {
            ASSERT_TRUE(testsupport::PressKeys("alt+f"));
        } else {
            ASSERT_TRUE(testsupport::PressKeys("alt"));
            SettledScreenshot();
            ASSERT_TRUE(testsupport::PressKeys("f"));
        }
        ASSERT_TRUE(WaitUntil([&] { return ShownMenus() > menus; })) << "waited for the File menu to open";
        SettledScreenshot();
        ASSERT_TRUE(testsupport::PressKeys("c"));
        EXPECT_EQ(viewer.WaitForExit(kWaitMs), 0) << "Close and Exit did not end the program: " << viewer.ErrorOutput();
    }
}

// The pointer moved over the frame: the arrow over the client (not the
// desktop's own cursor, which a bare X server shows as a cross), the
// horizontal size cursor on the left and right edges, the vertical one on
// the top and bottom edges, a diagonal one at each corner (the two
// diagonals differ), and the arrow again over the client.
TEST_P(Mouse, ThePointerShowsTheSizeBorder) {
    std::string path = Fixture("small.txt", "a border to find\n");
    std::string title = ShowingFile(path);
    ASSERT_TRUE(testsupport::MoveMouseTo(1, 1));
    ViewerProcess viewer({path}, Config(), title);
    ASSERT_TRUE(viewer.Started());
    WindowGeometry g;
    ASSERT_TRUE(QueryWindowGeometry(FirstWindowNamed(title), &g));
    ASSERT_GT(g.x, 1);
    ASSERT_GT(g.y, 1);
    const std::vector<unsigned long> desktop = PointerImage();
    ASSERT_FALSE(desktop.empty()) << "the X server tells no pointer image";
    // Moves there and waits for the pointer to change from what it was.
    std::vector<unsigned long> last = desktop;
    auto shapeAt = [&](const char* where, int x, int y, std::vector<unsigned long>* shape) {
        std::vector<unsigned long> now;
        if (!testsupport::MoveMouseTo(x, y) ||
            !WaitUntil([&] { return !(now = PointerImage()).empty() && now != last; }))
            return ::testing::AssertionFailure() << "waited for the pointer to change over the " << where;
        last = *shape = now;
        return ::testing::AssertionSuccess();
    };
    const int right = g.x + g.width - 2, bottom = g.y + g.height - 2, midX = g.x + g.width / 2,
              midY = g.y + g.height / 2;
    std::vector<unsigned long> arrow, across, up, bottomRight, bottomLeft, topLeft, left, down, client;
    // openbox shows the arrow over the desktop too: no change to see there.
    if (!GetParam()) {
        ASSERT_TRUE(shapeAt("client", midX, midY, &arrow));
    }
    ASSERT_TRUE(shapeAt("right edge", right, midY, &across));
    ASSERT_TRUE(shapeAt("top edge", midX, g.y + 1, &up));
    ASSERT_TRUE(shapeAt("bottom-right corner", right, bottom, &bottomRight));
    ASSERT_TRUE(shapeAt("bottom-left corner", g.x + 1, bottom, &bottomLeft));
    ASSERT_TRUE(shapeAt("top-left corner", g.x + 1, g.y + 1, &topLeft));
    ASSERT_TRUE(shapeAt("left edge", g.x + 1, midY, &left));
    ASSERT_TRUE(shapeAt("bottom edge", midX, bottom, &down));
    ASSERT_TRUE(shapeAt("client", midX, midY, &client));
    if (!GetParam()) {
        EXPECT_EQ(client, arrow);
    }
    EXPECT_NE(client, across);
    EXPECT_EQ(left, across) << "both side edges show the same cursor";
    EXPECT_EQ(down, up) << "the top and bottom edges show the same cursor";
    EXPECT_NE(up, across);
    EXPECT_EQ(topLeft, bottomRight) << "the corners of one diagonal show the same cursor";
    EXPECT_NE(bottomLeft, bottomRight) << "the two diagonals differ";
    for (const auto* corner : {&bottomRight, &bottomLeft}) {
        EXPECT_NE(*corner, across);
        EXPECT_NE(*corner, up);
        EXPECT_NE(*corner, client);
    }
    ASSERT_TRUE(viewer.Signal(SIGTERM));
    EXPECT_EQ(viewer.WaitForExit(kWaitMs), 0) << viewer.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Desktops, Mouse, ::testing::Values(false, true), DesktopName);
