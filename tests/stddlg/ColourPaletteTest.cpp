// The colour palette: opened from a frame's system menu, one per process,
// and a swatch dragged onto a window sets that window's colour, which the
// window hears of on its own thread.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "api.h"
#include "api/testing.h"
#include "stddlg/ColourPalette.h"
#include "stddlg/FontDialogTestThread.h"
#include "stddlg/PaletteSwatches.h"

using namespace stddlgtest;
using stddlg::ColourPalette;

namespace {

// One colour change as the window procedure received it. The values are copied out at that moment,
// so they can be checked later from the test thread without touching the message.
struct Heard {
    HWND hwnd;
    ULONG id;
    std::thread::id thread;
};
// Guards heard: RecordingProc appends to it on the thread that owns the windows, while the tests
// clear and copy it on their own thread.
std::mutex heardLock;
std::vector<Heard> heard;

// Serves the client and the child alike, so both report into one list and hwnd tells them apart.
MRESULT RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PRESPARAMCHANGED) {
        std::lock_guard<std::mutex> g(heardLock);
        // The thread id is taken inside the procedure, so it names the thread that really ran it.
        // A test can then compare it with targets_.Id().
        heard.push_back(Heard{hwnd, LONGFROMMP(mp1), std::this_thread::get_id()});
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Returns a copy, so the lock is free again before the expectations look at the entries.
std::vector<Heard> Heards() {
    std::lock_guard<std::mutex> g(heardLock);
    return heard;
}

// QPF_NOINHERIT limits the query to what the window itself carries, so a colour set on an owner
// does not count. When nothing is found the answer is 0xFFFFFFFF, which no 24-bit RGB value
// equals; black, which is 0, therefore stays distinct from "not set".
ULONG PresParamColour(HWND hwnd, ULONG id) {
    ULONG found = 0, value = 0;
    WinQueryPresParam(hwnd, id, 0, &found, sizeof value, &value, QPF_NOINHERIT);
    return found ? value : 0xFFFFFFFF;
}

class ColourPaletteTest : public ::testing::Test {
protected:
    // The target windows come first, then the frame on the second thread, then the palette. The
    // palette is opened by a posted message, so WaitIdle has to come before its handle is asked
    // for.
    void SetUp() override {
        {
            std::lock_guard<std::mutex> g(heardLock);
            heard.clear();
        }
        // The windows that take colours live on a thread of their own.
        targets_.Run([&] {
            // SetUp runs for each test, but the class is registered just once in the process.
            static std::once_flag registered;
            std::call_once(registered, [] { WinRegisterClass(0, "PaletteTestClient", RecordingProc, 0, 0); });
            ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
            frame_ =
                WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "PaletteTestClient", "Targets", 0, 0, 0, &client_);
            WinSetWindowPos(frame_, HWND_TOP, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
            // The child covers x 20 to 139 and y 20 to 99 of the client, counted from the bottom
            // left. That leaves room to its right for a drop that hits the client alone.
            child_ = WinCreateWindow(client_, "PaletteTestClient", "", WS_VISIBLE, 20, 20, 120, 80, client_, HWND_TOP,
                                     7, nullptr, nullptr);
        });
        // The palette is opened from the system menu of a frame on another thread.
        owner_ = MakeOwnerFrame(paletteSide_, 600, 600, 300, 200);
        // Carries the same command a menu choice would: the source is the menu, and FALSE says it
        // was not made with the mouse.
        WinPostMsg(owner_, WM_SYSCOMMAND, MPFROMSHORT(SC_COLOURPALETTE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        layer_testing::WaitIdle();
        // Client() gives the inner window; its parent is the frame, the handle
        // WinOpenColourPalette is later expected to return.
        palette_ = WinQueryWindow(ColourPalette::Client(), QW_PARENT);
    }

    // Members are destroyed in reverse order, so the palette's thread object goes before the one
    // that owns the target windows.
    UiThread targets_;      // the windows that take colours
    UiThread paletteSide_;  // the palette and the frame it was opened from
    HWND frame_ = 0, client_ = 0, child_ = 0, owner_ = 0, palette_ = 0;
};

}  // namespace

TEST_F(ColourPaletteTest, OneSmallWindowOfSwatchesOpenedFromTheSystemMenu) {
    ASSERT_NE(palette_, 0u);
    EXPECT_TRUE(WinIsWindowVisible(palette_));
    EXPECT_GE(ColourPalette::SwatchCount(), 18);
    for (LONG colour :
         {CLR_WHITE, CLR_BLACK, CLR_BLUE, CLR_RED, CLR_PINK, CLR_GREEN, CLR_CYAN, CLR_YELLOW, CLR_DARKGRAY,
          CLR_DARKBLUE, CLR_DARKRED, CLR_DARKPINK, CLR_DARKGREEN, CLR_DARKCYAN, CLR_BROWN, CLR_PALEGRAY}) {
        int swatch = SwatchOf(GpiQueryRGBColor(0, 0, colour));
        ASSERT_GE(swatch, 0) << "colour " << colour;
        // The centre of the swatch is sampled, clear of the edge pixels that change when a swatch
        // is pressed.
        EXPECT_EQ(layer_testing::WindowPixel(
                      ColourPalette::Client(),
                      (ColourPalette::SwatchRect(swatch).xLeft + ColourPalette::SwatchRect(swatch).xRight) / 2,
                      (ColourPalette::SwatchRect(swatch).yBottom + ColourPalette::SwatchRect(swatch).yTop) / 2),
                  GpiQueryRGBColor(0, 0, colour));
    }
    layer_testing::SnapshotScreen(SnapshotPath("colour-palette.png"));

    // A second opening brings the same palette forward.
    HWND again = 0;
    targets_.Run([&] { again = WinOpenColourPalette(frame_); });  // from another thread too
    EXPECT_EQ(again, palette_);
    int palettes = 0;
    // The comparison adds 0 or 1, so the sum is the number of times the palette's handle occurs
    // among the top-level windows.
    for (HWND h : layer_testing::TopLevelWindows()) palettes += h == palette_;
    EXPECT_EQ(palettes, 1);

    // Closing it from its own system menu leaves the program running.
    WinPostMsg(palette_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    layer_testing::WaitIdle();
    EXPECT_FALSE(WinIsWindow(0, palette_));
    // The owner lives on the same thread as the palette, so its survival shows that the close
    // ended one window and not that whole side.
    EXPECT_TRUE(WinIsWindowVisible(owner_));
}

TEST_F(ColourPaletteTest, ADroppedSwatchColoursTheDeepestWindowUnderThePointer) {
    struct Case {
        ULONG rgb;         // the swatch dragged
        bool ctrl;         // held at the release
        bool onChild;      // dropped on the child, else on the client around it
        ULONG expectedId;  // the parameter set
    };
    // The rows cover both the target and the modifier. In the second, 0x800080 is released over
    // the client with Ctrl held, so the client's foreground must change; without Ctrl the
    // background is the one expected.
    const Case cases[] = {
        {0xFF0000, false, true, PP_BACKGROUNDCOLOR},
        {0x800080, true, false, PP_FOREGROUNDCOLOR},
        {0xA0A0A0, false, false, PP_BACKGROUNDCOLOR},
    };
    for (const Case& c : cases) {
        {
            // Empties the list for this round, so that front() below belongs to this drop and not
            // to SetUp or to the removal that ended the previous round.
            std::lock_guard<std::mutex> g(heardLock);
            heard.clear();
        }
        HWND target = c.onChild ? child_ : client_;
        HWND other = c.onChild ? client_ : child_;
        int swatch = SwatchOf(c.rgb);
        ASSERT_GE(swatch, 0);
        POINTL at = c.onChild ? ScreenCentre(child_) : POINTL{0, 0};
        if (!c.onChild) {
            // The child ends at x 140, so x 200 is 60 pixels past it. The point is in client
            // coordinates and must be mapped to the desktop, because the drag works in screen
            // coordinates.
            at = POINTL{200, 20};  // in the client, right of the child
            WinMapWindowPoints(client_, HWND_DESKTOP, &at, 1);
        }
        DragSwatch(swatch, at, c.ctrl ? KC_CTRL : 0);

        EXPECT_EQ(PresParamColour(target, c.expectedId), c.rgb);
        ULONG otherId = c.expectedId == PP_BACKGROUNDCOLOR ? PP_FOREGROUNDCOLOR : PP_BACKGROUNDCOLOR;
        EXPECT_NE(PresParamColour(target, otherId), c.rgb);
        std::vector<Heard> h = Heards();
        ASSERT_FALSE(h.empty());
        EXPECT_EQ(h.front().hwnd, target);
        EXPECT_EQ(h.front().id, c.expectedId);
        EXPECT_EQ(h.front().thread, targets_.Id()) << "the window hears of it on its own thread";
        // A point on the child is on its parent too, so this case alone could colour both windows.
        // Beside the child there is nothing deeper to tell apart.
        if (c.onChild) {
            EXPECT_EQ(PresParamColour(other, c.expectedId), 0xFFFFFFFFu) << "only the deepest window";
        }
        // Two rounds drop on the client, so each takes its colour away again. Waiting for idle
        // lets messages from the removal arrive before the next round clears the list.
        WinRemovePresParam(target, c.expectedId);
        layer_testing::WaitIdle();
    }
}

TEST_F(ColourPaletteTest, TheDraggedSwatchIsSunkenAndADropOnThePaletteSetsNothing) {
    int swatch = SwatchOf(0x00FF00);
    ASSERT_GE(swatch, 0);
    RECTL r = ColourPalette::SwatchRect(swatch);
    HWND client = ColourPalette::Client();
    // yTop lies just outside the rectangle, so yTop - 1 is its highest row. The pixel is read
    // before the press to have something to compare with.
    ULONG raisedEdge = layer_testing::WindowPixel(client, r.xLeft, r.yTop - 1);

    POINTL from = SwatchCentre(swatch);
    layer_testing::InjectMouseMove(from.x, from.y);
    // The button goes down without a release, which holds the drag open while the edge and the
    // mouse capture are checked.
    layer_testing::InjectMouseButton(1, true, from.x, from.y);
    layer_testing::WaitIdle();
    EXPECT_NE(layer_testing::WindowPixel(client, r.xLeft, r.yTop - 1), raisedEdge) << "pressed in while dragged";
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), client);

    // The release lands on the neighbouring swatch, so it is still over the palette. This needs
    // the green swatch to have one after it.
    POINTL onPalette = SwatchCentre(swatch + 1);
    layer_testing::InjectMouseMove(onPalette.x, onPalette.y);
    layer_testing::InjectMouseButton(1, false, onPalette.x, onPalette.y);
    layer_testing::WaitIdle();
    EXPECT_EQ(layer_testing::WindowPixel(client, r.xLeft, r.yTop - 1), raisedEdge);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    EXPECT_EQ(PresParamColour(client, PP_BACKGROUNDCOLOR), 0xFFFFFFFFu);
    // The list covers the target windows, so this shows that the drop did not reach them either.
    EXPECT_TRUE(Heards().empty());
}
