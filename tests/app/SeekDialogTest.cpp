// The Seek dialog on its own thread, driven with real input through the
// real program on the headless display.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>

#include "app/AppState.h"
#include "app/Resources.h"
#include "search/SearchEngine.h"
#include "search/SeekDialog.h"
#include "support/ProgramRun.h"
#include "view/ViewState.h"

using namespace testsupport;

namespace {

HWND OpenSeek() {
    PressAltLetter('s');
    HWND dialog = 0;
    WaitUntil([&] { return (dialog = FindTopLevel("Seek")) != 0 && WinIsWindowVisible(dialog); });
    layer_testing::WaitIdle();
    return dialog;
}

std::string Found(HWND dialog) { return WindowText(WinWindowFromID(dialog, IDC_SEEK_FOUND)); }

bool FindEnabled(HWND dialog) { return WinIsWindowEnabled(WinWindowFromID(dialog, DID_OK)) != 0; }

bool Checked(HWND dialog, USHORT id) { return WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, 0, 0) != nullptr; }

void PressFind(HWND dialog) {
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    layer_testing::WaitIdle();
}

// Typed text, once the layer has taken it.
void Type(const char* text) {
    layer_testing::TypeText(text);
    layer_testing::WaitIdle();
}

// Each case starts with what the Seek dialog keeps between openings at its
// start-up value.
class SeekDialog : public ::testing::Test {
protected:
    void SetUp() override { SearchState = SearchStateRecord{}; }
};

}  // namespace

TEST_F(SeekDialog, FirstOpeningTypingFindsAndTheMiss) {
    std::string path = WriteFile("aaaa.txt", "aaaa\nxyz\n");
    ProgramRun run({path});
    HWND dialog = OpenSeek();
    ASSERT_NE(dialog, 0u);

    // The first opening: empty field, Find disabled, case-sensitive ASCII, "None", centred.
    EXPECT_EQ(WindowText(WinWindowFromID(dialog, IDC_SEEK_ENTRY)), "");
    EXPECT_FALSE(FindEnabled(dialog));
    EXPECT_TRUE(Checked(dialog, IDC_SEEK_ASCII));
    EXPECT_FALSE(Checked(dialog, IDC_SEEK_HEX));
    EXPECT_EQ(Found(dialog), "None");
    SWP swp;
    WinQueryWindowPos(dialog, &swp);
    EXPECT_EQ(swp.x, (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - swp.cx) / 2);
    EXPECT_EQ(swp.y, (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - swp.cy) / 2);

    // Typing goes to the entry field and enables Find; deleting disables it.
    Type("a");
    EXPECT_TRUE(FindEnabled(dialog));
    layer_testing::PressKey(VK_BACKSPACE);
    layer_testing::WaitIdle();
    EXPECT_FALSE(FindEnabled(dialog));
    Type("aa");
    EXPECT_TRUE(FindEnabled(dialog));

    // Enter in the entry field runs Find: overlapping hits, then the miss.
    for (const char* expected : {"@1:0", "@1:1", "@1:2"}) {
        layer_testing::PressKey(VK_NEWLINE);
        layer_testing::WaitIdle();
        EXPECT_EQ(Found(dialog), expected);
    }
    layer_testing::PressKey(VK_NEWLINE);
    layer_testing::MessageBoxInfo box = WaitForMessageBox();
    EXPECT_EQ(box.text, "Warning 08 String Not Found - Next search from 0");
    EXPECT_EQ(box.caption, "aa");
    EXPECT_EQ(box.style, static_cast<ULONG>(MB_OK | MB_ICONASTERISK));
    EXPECT_EQ(Found(dialog), "@1:2") << "the Found field changes only after the box is dismissed";
    ASSERT_TRUE(DismissMessageBox());
    EXPECT_EQ(Found(dialog), "None");
    PressFind(dialog);
    EXPECT_EQ(Found(dialog), "@1:0") << "after a miss the next search starts from 0";
    EXPECT_EQ(run.Close(), 0);
    EXPECT_EQ(FindTopLevel("Seek"), 0u);
}

TEST_F(SeekDialog, DoneKeepsTextAndKindForTheNextOpening) {
    std::string path = WriteFile("lines.txt", "one\ntwo\nthree\nfour\n");
    ProgramRun run({path});
    HWND dialog = OpenSeek();
    ASSERT_NE(dialog, 0u);
    Type("74");
    WinSendDlgItemMsg(dialog, IDC_SEEK_HEX, BM_CLICK, 0, 0);
    layer_testing::WaitIdle();
    PressFind(dialog);
    EXPECT_EQ(Found(dialog), "@2:0");  // the 't' of "two"
    EXPECT_EQ(ViewState.topLine, 2u);
    layer_testing::PressKey(VK_ESC);  // Done
    ASSERT_TRUE(WaitUntil([] { return FindTopLevel("Seek") == 0; }));
    EXPECT_FALSE(seekActive.load());

    HWND again = OpenSeek();
    ASSERT_NE(again, 0u);
    EXPECT_EQ(WindowText(WinWindowFromID(again, IDC_SEEK_ENTRY)), "74");
    EXPECT_TRUE(Checked(again, IDC_SEEK_HEX));
    EXPECT_EQ(Found(again), "None");
    MRESULT sel = WinSendDlgItemMsg(again, IDC_SEEK_ENTRY, EM_QUERYSEL, 0, 0);
    EXPECT_EQ(SHORT1FROMMR(sel), 0);
    EXPECT_EQ(SHORT2FROMMR(sel), 2) << "the last text is selected";
    PressFind(again);
    EXPECT_EQ(Found(again), "@2:0") << "the next Find starts at offset 0 again";

    // Home brings the first line back and the next Find starts at 0.
    PressFind(again);
    EXPECT_EQ(Found(again), "@3:0");
    WinPostMsg(again, WM_COMMAND, MPFROMSHORT(IDC_SEEK_HOME), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    layer_testing::WaitIdle();
    EXPECT_EQ(ViewState.topOffset, 0u);
    EXPECT_EQ(ViewState.topLine, 1u);
    EXPECT_EQ(SearchState.startOffset, 0u);
    PressFind(again);
    EXPECT_EQ(Found(again), "@2:0");
    EXPECT_EQ(run.Close(), 0);
}

TEST_F(SeekDialog, SearchWhileOpenBringsTheSameDialogForward) {
    std::string path = WriteFile("two.txt", "abc\n");
    ProgramRun run({path});
    HWND dialog = OpenSeek();
    ASSERT_NE(dialog, 0u);
    TID thread = seekThreadId;
    WinSetActiveWindow(HWND_DESKTOP, run.Frame());
    layer_testing::WaitIdle();
    PressAltLetter('s');
    layer_testing::WaitIdle();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);
    EXPECT_EQ(seekThreadId, thread);
    int seekWindows = 0;
    for (HWND h : layer_testing::TopLevelWindows()) seekWindows += WindowText(h) == "Seek";
    EXPECT_EQ(seekWindows, 1);
    EXPECT_EQ(run.Close(), 0);
}

namespace {

// Holds the thread that is about to handle a press until the test lets it
// go on: the clicked window's thread is busy when the keys after the click
// come, as under load.
std::atomic<std::latch*> pressGate{nullptr};
void HoldPresses(const layer_testing::ObservedMessage& m) {
    if (std::latch* gate = pressGate.load(); m.posted && m.msg == WM_BUTTON1DOWN && gate) gate->wait();
}

// A click on a part of the window that shows (the Seek dialog may cover
// the middle of the client), then keys typed at once.
void ClickThenType(HWND hwnd, const char* text) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    POINTL p{-1, -1};
    for (POINTL c : {POINTL{r.xRight / 2, r.yTop / 2}, POINTL{8, 8}, POINTL{r.xRight - 8, r.yTop - 8}}) {
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &c, 1);
        if (WinWindowFromPoint(HWND_DESKTOP, &c, TRUE) == hwnd) {
            p = c;
            break;
        }
    }
    ASSERT_GE(p.x, 0) << "no part of the window shows";
    std::latch gate(1);
    pressGate = &gate;
    layer_testing::ObserveMessages(&HoldPresses);
    layer_testing::Click(p.x, p.y);
    layer_testing::TypeText(text);
    gate.count_down();
    EXPECT_TRUE(layer_testing::WaitIdle()) << "waited for the click and the keys to be handled";
    layer_testing::ObserveMessages(nullptr);
    pressGate = nullptr;
}

}  // namespace

TEST_F(SeekDialog, TextTypedRightAfterAClickGoesToTheClickedWindow) {
    std::string path = WriteFile("click.txt", "one\ntwo\n");
    ProgramRun run({path});
    HWND dialog = OpenSeek();
    ASSERT_NE(dialog, 0u);
    HWND entry = WinWindowFromID(dialog, IDC_SEEK_ENTRY);
    HWND main = run.Frame();
    // The main window's client takes the activation from the dialog;
    // what is typed at once is not the dialog's.
    ClickThenType(run.Client(), "xyz");
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), main);
    EXPECT_EQ(WindowText(entry), "");
    // A click back in the dialog's entry field: the text typed at once is
    // the field's, though the main window had the keyboard when it came.
    ClickThenType(entry, "two");
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
    EXPECT_EQ(WindowText(entry), "two");
    layer_testing::PressKey(VK_NEWLINE);
    layer_testing::WaitIdle();
    EXPECT_EQ(Found(dialog), "@2:0");
    EXPECT_EQ(run.Close(), 0);
}

TEST_F(SeekDialog, SearchWithoutAFileOpensNothing) {
    ProgramRun run;
    PressAltLetter('s');
    layer_testing::WaitIdle();
    EXPECT_EQ(FindTopLevel("Seek"), 0u);
    EXPECT_FALSE(seekActive.load());
    EXPECT_EQ(run.Close(), 0);
}

TEST_F(SeekDialog, EndingWhileTheSeekThreadShowsAMessageFinishesPromptly) {
    std::string path = WriteFile("miss.txt", "nothing to see\n");
    ProgramRun run({path});
    HWND dialog = OpenSeek();
    ASSERT_NE(dialog, 0u);
    Type("zzz");
    layer_testing::PressKey(VK_NEWLINE);
    ASSERT_NE(WaitForMessageBox().hwnd, 0u);  // message 8, on the Seek thread
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run.Close(5000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(seekActive.load());
}
