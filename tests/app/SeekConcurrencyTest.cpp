// The Seek thread and the main thread together: many Finds and Homes on
// the Seek thread while the main thread scrolls, switches modes and loads
// files. Run under ThreadSanitizer by CI; every view seen is consistent.
#include <gtest/gtest.h>

#include <mutex>
#include <shared_mutex>
#include <thread>

#include "app/AppState.h"
#include "app/Resources.h"
#include "document/FileBuffer.h"
#include "search/SearchEngine.h"
#include "search/SeekDialog.h"
#include "support/ProgramRun.h"
#include "view/Scrolling.h"
#include "view/ViewState.h"

using namespace testsupport;

namespace {

std::string Lines(int count, int seed) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "line " + std::to_string(i * seed % 9973) + " of the test file\n";
    return s;
}

// The top offset starts a line (text) or a row (hex) and the top line is its number.
void ExpectConsistentView() {
    std::shared_lock<std::shared_mutex> document(DocumentLock());
    std::lock_guard<std::recursive_mutex> view(ViewLock());
    if (FileBuffer.dataSize == 0) return;
    ULONG top = ViewState.topOffset;
    ASSERT_LE(top, FileBuffer.dataSize);
    if (ViewState.mode == ViewMode::Hex) {
        EXPECT_EQ(top % 16, 0u);
        EXPECT_EQ(ViewState.topLine, top / 16 + 1);
    } else {
        EXPECT_TRUE(top == 0 || FileBuffer.base[top - 1] == '\n' || top == FileBuffer.dataSize);
        ULONG lines = 1;
        for (ULONG i = 0; i < top; ++i) lines += FileBuffer.base[i] == '\n';
        if (top == FileBuffer.dataSize && top > 0 && FileBuffer.base[top - 1] != '\n') ++lines;
        EXPECT_EQ(ViewState.topLine, lines);
    }
}

void OpenFileThroughDialog(HWND client, const std::string& path) {
    WinPostMsg(client, WM_COMMAND, MPFROMSHORT(IDM_OPEN), MPFROM2SHORT(CMDSRC_MENU, 0));
    HWND dialog = 0;
    ASSERT_TRUE(WaitUntil(
        [&] { return (dialog = FindTopLevel("Open")) != 0 && WinQueryActiveWindow(HWND_DESKTOP) == dialog; }));
    layer_testing::TypeText(path);
    layer_testing::PressKey(VK_NEWLINE);
    ASSERT_TRUE(WaitUntil([&] { return !WinIsWindow(0, dialog) || !WinIsWindowVisible(dialog); }));
}

}  // namespace

TEST(SeekConcurrency, FindsOnTheSeekThreadWhileTheMainThreadScrollsSwitchesAndLoads) {
    SearchState = SearchStateRecord{};
    std::string a = WriteFile("many-a.txt", Lines(20000, 7));
    std::string b = WriteFile("many-b.txt", Lines(15000, 13));
    ProgramRun run({a});
    PressAltLetter('s');
    HWND dialog = 0;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = FindTopLevel("Seek")) != 0; }));
    layer_testing::TypeText("of the");
    layer_testing::WaitIdle();

    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 40; ++i) {
            WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(i % 9 == 8 ? IDC_SEEK_HOME : DID_OK),
                       MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
            WinPostMsg(run.Client(), WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL),
                       MPFROM2SHORT(0, i % 3 == 0 ? SB_PAGEDOWN : SB_LINEUP));
            if (i % 10 == 0)
                WinPostMsg(run.Client(), WM_COMMAND, MPFROMSHORT(i % 20 == 0 ? IDM_HEX : IDM_ASCII),
                           MPFROM2SHORT(CMDSRC_MENU, 0));
            if (i % 16 == 0)
                WinPostMsg(run.Client(), WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), MPFROM2SHORT(37 * i, SB_SLIDERTRACK));
        }
        ASSERT_TRUE(layer_testing::WaitIdle(20000));
        // A Find past the end of a shorter file reports the miss; dismiss it.
        while (layer_testing::CurrentMessageBox().hwnd) ASSERT_TRUE(DismissMessageBox());
        ExpectConsistentView();
        OpenFileThroughDialog(run.Client(), round % 2 == 0 ? b : a);
        ExpectConsistentView();
    }
    EXPECT_EQ(run.Close(), 0);
}

// Done and Search again at once: the old Seek thread may not have looked at
// the open state yet when the new dialog sets it again. It must end all the
// same, or closing the program would wait for it for ever.
TEST(SeekConcurrency, DoneAndSearchAgainAtOnceEndEveryOldSeekThread) {
    SearchState = SearchStateRecord{};
    std::string path = WriteFile("again.txt", "one\ntwo\n");
    ProgramRun run({path});
    HWND client = run.Client();
    WinPostMsg(client, WM_COMMAND, MPFROMSHORT(IDM_SEARCH), MPFROM2SHORT(CMDSRC_MENU, 0));
    HWND dialog = 0;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = seekDialog.load()) != 0; }));
    for (int round = 0; round < 40; ++round) {
        WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
        while (seekActive.load()) std::this_thread::yield();
        WinPostMsg(client, WM_COMMAND, MPFROMSHORT(IDM_SEARCH), MPFROM2SHORT(CMDSRC_MENU, 0));
        HWND next = 0;
        ASSERT_TRUE(WaitUntil([&] {
            return (next = seekDialog.load()) != 0 && next != dialog && WinIsWindowVisible(next);
        })) << "round "
            << round;
        dialog = next;
    }
    layer_testing::WaitIdle();
    EXPECT_TRUE(seekActive.load()) << "the last dialog is still open";
    EXPECT_EQ(run.Close(), 0);
}
