// The main window through the real program on the headless display: the
// scroll mapping on the frame's real scroll bars, and the dispatch's edge
// cases driven with real input.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Resources.h"
#include "document/FileBuffer.h"
#include "stddlg/FontDialogTestImage.h"
#include "support/ProgramRun.h"
#include "view/Scrolling.h"
#include "view/ViewState.h"

using namespace testsupport;

namespace {

// n lines "x", each ended as given.
std::string Lines(int n, const std::string& end = "\n") {
    std::string s;
    s.reserve(static_cast<size_t>(n) * (1 + end.size()));
    for (int i = 0; i < n; ++i) s += "x" + end;
    return s;
}

// How a case's lines end, for its name.
std::string EndName(const std::string& end) {
    std::string name;
    for (char c : end) name += c == '\r' ? "CR" : "LF";
    return name;
}

HWND Bar(const ProgramRun& run, ULONG id) { return WinWindowFromID(run.Frame(), id); }

USHORT Position(HWND bar) { return SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, 0, 0)); }

USHORT RangeEnd(HWND bar) { return SHORT2FROMMR(WinSendMsg(bar, SBM_QUERYRANGE, 0, 0)); }

void Scroll(const ProgramRun& run, ULONG message, USHORT command, USHORT slider = 0) {
    ULONG id = message == WM_VSCROLL ? FID_VERTSCROLL : FID_HORZSCROLL;
    WinPostMsg(run.Client(), message, MPFROMSHORT(static_cast<USHORT>(id)), MPFROM2SHORT(slider, command));
    layer_testing::WaitIdle();
}

void Command(const ProgramRun& run, USHORT id) {
    WinPostMsg(run.Client(), WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, 0));
    layer_testing::WaitIdle();
}

// Counts the client's paints, in front of its own procedure.
std::atomic<int> paints{0};
PFNWP clientProc = nullptr;
MRESULT CountingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) ++paints;
    return clientProc(hwnd, msg, mp1, mp2);
}
void CountPaints(const ProgramRun& run) {
    clientProc = WinSubclassWindow(run.Client(), CountingProc);
    paints = 0;
}

}  // namespace

struct MappingCase {
    int lines;               // lines in the file
    ULONG linesPerUnit;      // the scale of the vertical bar
    ULONG unitCount;         // its range's end
    const char* end = "\n";  // how every line ends: each of LF, CR, CR LF and LF CR is one line end
};

class ScrollMappingOnTheBars : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ScrollMappingOnTheBars, TheVerticalBarCountsUnitsOfLines) {
    const MappingCase& c = GetParam();
    std::string path = WriteFile("lines-" + std::to_string(c.lines) + EndName(c.end) + ".txt", Lines(c.lines, c.end));
    ProgramRun run({path});
    EXPECT_EQ(ViewState.lineCount, static_cast<ULONG>(c.lines));
    EXPECT_EQ(ScrollMapping.linesPerUnit, c.linesPerUnit);
    EXPECT_EQ(ScrollMapping.unitCount, c.unitCount);
    EXPECT_EQ(RangeEnd(Bar(run, FID_VERTSCROLL)), c.unitCount) << "the real bar's range";
    EXPECT_EQ(RangeEnd(Bar(run, FID_HORZSCROLL)), 511);
    EXPECT_EQ(run.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollMappingOnTheBars,
                         ::testing::Values(MappingCase{100, 1, 100}, MappingCase{32767, 1, 32767},
                                           MappingCase{32768, 2, 16384}, MappingCase{100000, 4, 25000},
                                           MappingCase{40000, 2, 20000}, MappingCase{100, 1, 100, "\r"},
                                           MappingCase{40000, 2, 20000, "\r"}, MappingCase{40000, 2, 20000, "\r\n"},
                                           MappingCase{40000, 2, 20000, "\n\r"}));

// The cursor keys walk the lines as the text view draws them, whatever ends
// them: twenty Down keys put line 21 at the top, at the start of its text,
// with the slider at unit 20, and Up comes back one line.
class KeysWalkTheLines : public ::testing::TestWithParam<const char*> {};

TEST_P(KeysWalkTheLines, AsTheyAreDrawn) {
    const std::string end = GetParam();
    std::string text;
    for (int n = 1; n <= 300; ++n) text += "line " + std::to_string(1000 + n) + end;
    const ULONG lineBytes = static_cast<ULONG>(9 + end.size());
    std::string path = WriteFile("walk-" + EndName(end) + ".txt", text);
    ProgramRun run({path});
    ASSERT_EQ(ViewState.lineCount, 300u);
    for (int i = 0; i < 20; ++i) {
        // Each key once the page it moved to is painted: a key that comes
        // while a repaint is pending does nothing.
        layer_testing::PressKey(VK_DOWN);
        layer_testing::WaitIdle();
    }
    EXPECT_EQ(ViewState.topLine, 21u);
    EXPECT_EQ(ViewState.topOffset, 20 * lineBytes) << "the top line starts with its text";
    EXPECT_EQ(Position(Bar(run, FID_VERTSCROLL)), 20);
    layer_testing::PressKey(VK_UP);
    layer_testing::WaitIdle();
    EXPECT_EQ(ViewState.topLine, 20u);
    EXPECT_EQ(ViewState.topOffset, 19 * lineBytes);
    EXPECT_EQ(run.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, KeysWalkTheLines, ::testing::Values("\n", "\r", "\r\n", "\n\r"),
                         [](const auto& info) { return EndName(info.param); });

TEST(MainWindow, TheSliderMovesByUnitsAndTheBarsFollowAfterThePaint) {
    std::string path = WriteFile("forty-thousand.txt", Lines(40000));
    ProgramRun run({path});
    HWND vertical = Bar(run, FID_VERTSCROLL), horizontal = Bar(run, FID_HORZSCROLL);
    Scroll(run, WM_VSCROLL, SB_SLIDERTRACK, 100);
    EXPECT_EQ(ViewState.topLine, 201u);
    Scroll(run, WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(ViewState.topLine, 202u);
    EXPECT_EQ(ScrollMapping.position, 100);
    EXPECT_EQ(Position(vertical), 100) << "the real bar shows the position after the paint";

    struct {
        USHORT command;
        USHORT slider;
        USHORT column;
    } horizontalCases[] = {
        {SB_SLIDERTRACK, 502, 502}, {SB_PAGERIGHT, 0, 510}, {SB_SLIDERTRACK, 503, 503}, {SB_PAGERIGHT, 0, 511},
        {SB_LINERIGHT, 0, 511},     {SB_SLIDERTRACK, 5, 5}, {SB_PAGELEFT, 0, 0},
    };
    for (const auto& h : horizontalCases) {
        Scroll(run, WM_HSCROLL, h.command, h.slider);
        EXPECT_EQ(ViewState.columnOffset, h.column);
        EXPECT_EQ(Position(horizontal), h.column);
    }
    EXPECT_EQ(run.Close(), 0);
}

TEST(MainWindow, ACursorKeyWhileARepaintIsPendingDoesNothing) {
    std::string path = WriteFile("keys.txt", Lines(50));
    ProgramRun run({path});
    {
        // The main thread is held inside a line up at the top, which moves
        // nothing, while the refresh and the key queue up behind it: the key
        // is handled before the paint, which only comes once the queue is empty.
        std::lock_guard<std::recursive_mutex> hold(ViewLock());
        WinPostMsg(run.Client(), WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), MPFROM2SHORT(0, SB_LINEUP));
        WinPostMsg(run.Client(), UM_REFRESH, 0, 0);
        layer_testing::PressKey(VK_DOWN);
    }
    layer_testing::WaitIdle();
    EXPECT_EQ(ViewState.topLine, 1u);
    layer_testing::PressKey(VK_DOWN);
    layer_testing::WaitIdle();
    EXPECT_EQ(ViewState.topLine, 2u) << "once painted, the key acts";
    for (USHORT key : {VK_HOME, VK_END}) {
        layer_testing::PressKey(key);
        layer_testing::WaitIdle();
        EXPECT_EQ(ViewState.topLine, 2u) << "Home and End do nothing";
    }
    EXPECT_EQ(run.Close(), 0);
}

// A scroll command that changes nothing comes between a refresh and a
// cursor key: the refresh still holds the key back until the paint.
struct IgnoredScroll {
    const char* name;
    ULONG message;   // WM_VSCROLL or WM_HSCROLL
    USHORT command;  // one that the scroll operation ignores here
    USHORT slider;
};

class IgnoredScrollKeepsTheRepaint : public ::testing::TestWithParam<IgnoredScroll> {};

TEST_P(IgnoredScrollKeepsTheRepaint, TheKeyBehindItStillWaitsForThePaint) {
    const IgnoredScroll& c = GetParam();
    std::string path = WriteFile("ignored.txt", Lines(50));
    ProgramRun run({path});
    ASSERT_EQ(ScrollMapping.position, 0);
    {
        // As above: the main thread waits inside a line up at the top while
        // the refresh, the ignored command and the key queue up behind it.
        std::lock_guard<std::recursive_mutex> hold(ViewLock());
        WinPostMsg(run.Client(), WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), MPFROM2SHORT(0, SB_LINEUP));
        WinPostMsg(run.Client(), UM_REFRESH, 0, 0);
        ULONG id = c.message == WM_VSCROLL ? FID_VERTSCROLL : FID_HORZSCROLL;
        WinPostMsg(run.Client(), c.message, MPFROMSHORT(static_cast<USHORT>(id)), MPFROM2SHORT(c.slider, c.command));
        layer_testing::PressKey(VK_DOWN);
    }
    layer_testing::WaitIdle();
    EXPECT_EQ(ViewState.topLine, 1u) << "the key came while the refresh was pending";
    EXPECT_FALSE(RepaintPending) << "the paint came after all";
    layer_testing::PressKey(VK_DOWN);
    layer_testing::WaitIdle();
    EXPECT_EQ(ViewState.topLine, 2u) << "once painted, the key acts";
    EXPECT_EQ(run.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoredScrollKeepsTheRepaint,
                         ::testing::Values(IgnoredScroll{"VerticalEndScroll", WM_VSCROLL, SB_ENDSCROLL, 0},
                                           IgnoredScroll{"VerticalSliderPosition", WM_VSCROLL, SB_SLIDERPOSITION, 40},
                                           IgnoredScroll{"VerticalDragToTheThumb", WM_VSCROLL, SB_SLIDERTRACK, 0},
                                           IgnoredScroll{"HorizontalEndScroll", WM_HSCROLL, SB_ENDSCROLL, 0},
                                           IgnoredScroll{"HorizontalSliderPosition", WM_HSCROLL, SB_SLIDERPOSITION, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// The vertical bar as the user sees it: the pixels down its middle, read
// from one snapshot (a pixel at a time composes the screen each time,
// which under ThreadSanitizer takes minutes).
std::vector<ULONG> BarColumn(HWND bar) {
    RECTL r;
    WinQueryWindowRect(bar, &r);
    const stddlgtest::WindowImage image(bar);
    std::vector<ULONG> column;
    for (LONG y = 0; y < r.yTop; ++y) column.push_back(image.At(r.xRight / 2, y));
    return column;
}

// Pixels of the shaft that are not the shaft's own colour, taken just
// above the lower arrow, where a thumb at the top does not reach.
int ThumbLength(HWND bar) {
    RECTL r;
    WinQueryWindowRect(bar, &r);
    const LONG arrow = std::min(r.xRight, r.yTop / 2);
    const std::vector<ULONG> column = BarColumn(bar);
    int length = 0;
    for (LONG y = arrow; y < r.yTop - arrow; ++y) length += column[y] != column[arrow];
    return length;
}

// The thumb stands for the page that is shown, from the first paint on and
// after a resize, without a paint of its own: it is the thumb that HEX then
// ASCII (which rescale for the page shown) give at the same size.
struct ThumbCase {
    const char* name;
    int lines;         // line feeds in the file
    LONG frameHeight;  // the frame is made this high first; 0: as started
    int thumbAbove;    // the thumb is longer than this many pixels
};

class ThumbFitsThePage : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(ThumbFitsThePage, AsAfterAModeSwitch) {
    const ThumbCase& c = GetParam();
    std::string path = WriteFile("thumb-" + std::to_string(c.lines) + ".txt", Lines(c.lines));
    ProgramRun run({path});
    HWND bar = Bar(run, FID_VERTSCROLL);
    CountPaints(run);
    if (c.frameHeight != 0) {
        // The desktop resizes it, as when the user drags its border: the
        // resize then happens on the program's own thread, in one message.
        // (A WinSetWindowPos from this thread would invalidate the frame
        // before its WM_SIZE reaches the program, which may paint the client
        // once at the old size in between, depending on timing.)
        SWP swp;
        WinQueryWindowPos(run.Frame(), &swp);
        layer_testing::InjectWindowRect(run.Frame(), RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + c.frameHeight});
        ASSERT_TRUE(WaitUntil([&] {
            SWP now;
            WinQueryWindowPos(run.Frame(), &now);
            return now.cy == c.frameHeight && paints > 0 && !RepaintPending;
        })) << "waited for the resize and its paint";
        layer_testing::WaitIdle();
        EXPECT_EQ(paints, 1) << "the thumb is fitted within the resize's own paint";
    }
    ASSERT_GT(ViewState.pageRows, 3);
    EXPECT_EQ(ScrollMapping.visibleUnits, static_cast<ULONG>(ViewState.pageRows - 1) / ScrollMapping.linesPerUnit);
    const std::vector<ULONG> shown = BarColumn(bar);
    const int length = ThumbLength(bar);

    Command(run, IDM_HEX);
    Command(run, IDM_ASCII);
    ASSERT_EQ(ViewState.mode, ViewMode::Text);
    EXPECT_EQ(BarColumn(bar), shown) << "the same thumb after HEX then ASCII";
    EXPECT_EQ(ThumbLength(bar), length);
    EXPECT_GT(length, c.thumbAbove);
    EXPECT_EQ(run.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThumbFitsThePage,
                         ::testing::Values(ThumbCase{"AtStart", 100, 0, 20},
                                           // Two lines a unit: the thumb is the smallest there is.
                                           ThumbCase{"AtStartScaled", 40000, 0, 0},
                                           ThumbCase{"AfterALowerFrame", 100, 400, 20},
                                           ThumbCase{"AfterAHigherFrame", 100, 900, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindow, ModeCommandsRepaintOnlyWhenTheyAct) {
    std::string path = WriteFile("binary.bin", std::string("\0\1\2 binary", 10));
    ProgramRun run({path});
    ASSERT_EQ(ViewState.mode, ViewMode::Hex);
    CountPaints(run);
    Command(run, IDM_HEX);
    EXPECT_EQ(paints, 0) << "HEX in hex mode does not repaint";
    Command(run, IDM_ASCII);
    EXPECT_EQ(ViewState.mode, ViewMode::Text);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(run.Close(), 0);
}

TEST(MainWindow, WithoutAFileOnlyLineNumbersActs) {
    ProgramRun run;
    CountPaints(run);
    for (USHORT id : {IDM_SEARCH, IDM_HEX, IDM_ASCII}) Command(run, id);
    Scroll(run, WM_VSCROLL, SB_LINEDOWN);
    Scroll(run, WM_HSCROLL, SB_LINERIGHT);
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(ViewState.columnOffset, 0u);
    EXPECT_EQ(ViewState.mode, ViewMode::Text);
    EXPECT_EQ(layer_testing::TopLevelWindows().size(), 1u) << "no Seek dialog";

    HWND menu = WinWindowFromID(run.Frame(), FID_MENU);
    auto checked = [&] {
        return (SHORT1FROMMR(
                    WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(IDM_LINENUMBERS, TRUE), MPFROMSHORT(MIA_CHECKED))) &
                MIA_CHECKED) != 0;
    };
    bool before = ViewState.showLineNumbers;
    Command(run, IDM_LINENUMBERS);
    EXPECT_NE(ViewState.showLineNumbers, before);
    EXPECT_EQ(checked(), ViewState.showLineNumbers) << "the check mark follows";
    EXPECT_EQ(paints, 1);
    Command(run, IDM_LINENUMBERS);
    EXPECT_EQ(ViewState.showLineNumbers, before);
    EXPECT_EQ(checked(), before);
    EXPECT_EQ(run.Close(), 0);
}

TEST(MainWindow, CancellingOpenFileStillRepaintsAndChangesNothing) {
    std::string path = WriteFile("kept.txt", Lines(3));
    ProgramRun run({path});
    CountPaints(run);
    WinPostMsg(run.Client(), WM_COMMAND, MPFROMSHORT(IDM_OPEN), MPFROM2SHORT(CMDSRC_MENU, 0));
    ASSERT_TRUE(WaitUntil([] { return FindTopLevel("Open") != 0; }));
    layer_testing::WaitIdle();
    int before = paints;
    layer_testing::PressKey(VK_ESC);
    ASSERT_TRUE(WaitUntil([] { return FindTopLevel("Open") == 0; }));
    layer_testing::WaitIdle();
    EXPECT_GT(paints, before);
    EXPECT_EQ(WindowText(run.Frame()), "MOXTII - " + path);
    EXPECT_EQ(FileBuffer.dataSize, 6u);
    EXPECT_EQ(run.Close(), 0);
    EXPECT_EQ(FileBuffer.base, nullptr);
}
