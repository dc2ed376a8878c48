// The Statistics and Product Information dialogs through the real program.
#include <gtest/gtest.h>

#include <atomic>

#include "app/AppState.h"
#include "app/Resources.h"
#include "gpi/Gpi.h"
#include "help/Help.h"
#include "help/InfoDialogs.h"
#include "helpmgr/HelpManager.h"
#include "support/ProgramRun.h"

using namespace testsupport;

namespace {

// Drives the real program by injected keys and posted messages, then checks what its Statistics
// and Product Information dialogs show, how they close and how they repaint. A dialog is reached
// through the action bar or, where its result matters, by a message that makes the subclassed
// client run it on the program's own thread. The two atomics carry that result back to the test
// thread, which polls for it. Windows are found by title, and each test dismisses its dialog
// before it expects the program to close with 0.
HWND WaitForDialog(const char* title) {
    HWND dialog = 0;
    // The lambda stores the handle at each look and the result of the wait is dropped, so 0 means
    // that the last look found no such window. Callers assert on the handle before they use it.
    WaitUntil([&] { return (dialog = FindTopLevel(title)) != 0 && WinIsWindowVisible(dialog); });
    layer_testing::WaitIdle();
    return dialog;
}

// The 'i' is injected as a plain character, so it selects the menu item only because Alt+O came
// first.
HWND OpenStatistics() {
    PressAltLetter('o');
    layer_testing::InjectChar('i');
    return WaitForDialog("Statistics");
}

std::string Item(HWND dialog, USHORT id) { return WindowText(WinWindowFromID(dialog, id)); }

bool Gone(const char* title) {
    return WaitUntil([&] { return FindTopLevel(title) == 0; });
}

// Runs a dialog box on the program's main thread from the client window,
// the way the menu commands do, and keeps its result: the test subclasses
// the client so that its procedure runs there.
constexpr ULONG UM_TEST_DIALOG = WM_USER + 77;  // mp1: the dialog procedure, mp2: the template id
// The procedure that TestClientProc replaced. The test thread stores it and the program's thread
// reads it, hence the atomic.
std::atomic<PFNWP> clientProc{nullptr};
// The client that already carries TestClientProc. It needs no atomic because StartDialog alone
// uses it, on the test's thread.
HWND subclassedClient = 0;
// Written before dialogDone is set, so a test that has seen dialogDone true reads the final
// result.
std::atomic<ULONG> dialogResult{0};
std::atomic<bool> dialogDone{false};

MRESULT TestClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_TEST_DIALOG) {
        // WinDlgBox returns only once the dialog is dismissed, so the two assignments around it
        // mark the end of the dialog and not its opening.
        dialogResult = WinDlgBox(HWND_DESKTOP, hwnd, reinterpret_cast<PFNWP>(mp1), 0, LONGFROMMP(mp2), nullptr);
        dialogDone = true;
        return 0;
    }
    // Every other message goes on to the former procedure, which keeps the program working as
    // usual while it is subclassed.
    return clientProc.load()(hwnd, msg, mp1, mp2);
}

void StartDialog(HWND client, PFNWP proc, USHORT id) {
    // Subclassing the same window twice would return TestClientProc as the former procedure, and
    // it would then call itself without end.
    if (client != subclassedClient) {
        clientProc = WinSubclassWindow(client, TestClientProc);
        subclassedClient = client;
    }
    // Both are reset before the message is posted. A true left over from the previous case would
    // end the next wait before its dialog had closed.
    dialogDone = false;
    dialogResult = 0;
    // Posted and not sent: a send would block the test until the dialog closed, and the test is
    // what presses the closing key.
    WinPostMsg(client, UM_TEST_DIALOG, reinterpret_cast<MPARAM>(proc), MPFROMSHORT(id));
}

}  // namespace

struct StatisticsCase {
    const char* name;
    std::string content;  // the file, or none
    bool file;
    bool switchToHex;  // HEX on the action bar before opening
    // The sizes are compared as text: eight hex digits, with a 0x prefix when a file is loaded and
    // without one when there is none.
    const char* actual;
    const char* allocated;
    const char* mode;
};

class Statistics : public ::testing::TestWithParam<StatisticsCase> {};

TEST_P(Statistics, ShowsTheFileAsItIsWhenTheDialogOpens) {
    const StatisticsCase& c = GetParam();
    // Without a file the path stays empty, and the same empty string is then expected in the
    // dialog's file name field.
    std::string path = c.file ? WriteFile(std::string(c.name) + ".bin", c.content) : std::string();
    ProgramRun run(c.file ? std::vector<std::string>{path} : std::vector<std::string>{});
    if (c.switchToHex) PressAltLetter('x');
    HWND dialog = OpenStatistics();
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(Item(dialog, IDC_STAT_FILENAME), path);
    EXPECT_EQ(Item(dialog, IDC_STAT_ACTUAL), c.actual);
    EXPECT_EQ(Item(dialog, IDC_STAT_ALLOCATED), c.allocated);
    EXPECT_EQ(Item(dialog, IDC_STAT_MODE), c.mode);
    EXPECT_EQ(Item(dialog, IDC_STAT_VERSION), "Ver V2.00.12.C.5F");
    SWP swp;
    WinQueryWindowPos(dialog, &swp);
    // The division drops a remainder: a dialog 301 wide on a screen of 640 belongs at x = 169.
    // Only the horizontal position is checked.
    EXPECT_EQ(swp.x, (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - swp.cx) / 2) << "centred";
    layer_testing::PressKey(VK_ESC);
    EXPECT_TRUE(Gone("Statistics"));
    EXPECT_EQ(run.Close(), 0);
}

// The allocated size is the actual size rounded up to whole units of 0x1000: 4 bytes take 0x1000,
// while 4097 bytes (0x1001) take 0x2000. A lone NUL byte gives HEX mode without any key, whereas
// the text file gets there through switchToHex.
INSTANTIATE_TEST_SUITE_P(
    Cases, Statistics,
    ::testing::Values(
        StatisticsCase{"NoFile", "", false, false, "00000000", "00000000", "ASCII mode"},
        StatisticsCase{"OneByte", "a", true, false, "0x00000001", "0x00001000", "ASCII mode"},
        StatisticsCase{"OneNul", std::string(1, '\0'), true, false, "0x00000001", "0x00001000", "HEX mode"},
        StatisticsCase{"TextSwitchedToHex", "abc\n", true, true, "0x00000004", "0x00001000", "HEX mode"},
        StatisticsCase{"PageAndOne", std::string(4097, 'x'), true, false, "0x00001001", "0x00002000", "ASCII mode"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatisticsDialog, HelpShowsPanel33AndLeavesItOpen) {
    // Set before the program starts, so that its help library is looked for in the build folder.
    // The last line of the test restores the default for the tests that follow.
    helpmgr::SetLibraryFolders({MOXTII_BINARY_DIR});
    ProgramRun run;
    HWND dialog = OpenStatistics();
    ASSERT_NE(dialog, 0u);
    // Posts the command that the Help button would send, with the push button as its source, so no
    // mouse position is needed.
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(IDC_STAT_HELP), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    layer_testing::WaitIdle();
    // Checked first because the query below uses helpInstance, which has to exist by then.
    ASSERT_TRUE(helpCreated.load());
    helpmgr::HelpWindowInfo shown = helpmgr::QueryHelpWindow(helpInstance);
    EXPECT_TRUE(shown.visible);
    EXPECT_EQ(shown.panel, 33u);
    EXPECT_TRUE(WinIsWindowVisible(dialog)) << "the dialog stays open";
    // Esc in the help window closes it and gives the dialog back its activation.
    layer_testing::PressKey(VK_ESC);
    layer_testing::WaitIdle();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);
    // The help window is closed by now, so this second Esc reaches the dialog itself.
    layer_testing::PressKey(VK_ESC);
    EXPECT_TRUE(Gone("Statistics"));
    EXPECT_EQ(run.Close(), 0);
    helpmgr::UseDefaultLibraryFolders();
}

struct AboutCase {
    const char* name;
    USHORT key;
};

class ProductInformation : public ::testing::TestWithParam<AboutCase> {};

// Both keys must end the dialog with the same result, 1. The test waits for dialogDone and not for
// the window to vanish, because the result is stored only after WinDlgBox has returned.
TEST_P(ProductInformation, ClosesWithResult1) {
    ProgramRun run;
    StartDialog(run.Client(), AboutDlgProc, IDD_ABOUT);
    HWND dialog = WaitForDialog("Product Information");
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(Item(dialog, IDC_ABOUT_VERSION), versionText);
    layer_testing::PressKey(GetParam().key);
    EXPECT_TRUE(WaitUntil([] { return dialogDone.load(); }));
    EXPECT_EQ(dialogResult.load(), 1u);
    EXPECT_EQ(run.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProductInformation,
                         ::testing::Values(AboutCase{"Done", VK_NEWLINE}, AboutCase{"Esc", VK_ESC}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProductInformationDialog, RepaintsWholeAfterBeingCovered) {
    helpmgr::SetLibraryFolders({MOXTII_BINARY_DIR});
    ProgramRun run;
    PressAltLetter('h');
    layer_testing::InjectChar('p');
    HWND dialog = WaitForDialog("Product Information");
    ASSERT_NE(dialog, 0u);
    // What covered it leaves rubbish behind: cyan, a colour the dialog never uses.
    HPS hps = WinGetPS(dialog);
    RECTL all;
    WinQueryWindowRect(dialog, &all);
    // This paints straight onto the window, outside its own painting, so the cyan stays wherever
    // the dialog fails to repaint.
    WinFillRect(hps, &all, CLR_CYAN);
    WinReleasePS(hps);
    // A null rectangle invalidates the whole window, and TRUE includes its child windows, so the
    // panes have to be painted again too.
    WinInvalidateRect(dialog, nullptr, TRUE);
    layer_testing::WaitIdle();
    layer_testing::SnapshotWindow(dialog, std::string(MOXTII_BINARY_DIR) + "/tests/help/product-information.png");

    const ULONG cyan = gpi::ColorToRgb(CLR_CYAN), pale = gpi::ColorToRgb(CLR_PALEGRAY);
    const ULONG dark = gpi::ColorToRgb(CLR_DARKGRAY), white = gpi::ColorToRgb(CLR_WHITE);
    const layer_testing::WindowPixels shown(dialog);
    int rubbish = 0;
    // yTop and xRight are exclusive bounds. Each comparison adds 0 or 1, which makes the sum the
    // number of cyan pixels left.
    for (LONG y = 0; y < all.yTop; ++y)
        for (LONG x = 0; x < all.xRight; ++x) rubbish += shown.At(x, y) == cyan;
    EXPECT_EQ(rubbish, 0) << "the dialog is painted again all over";

    LONG frameX = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    EXPECT_EQ(shown.At(0, all.yTop / 2), gpi::ColorToRgb(SYSCLR_ACTIVETITLE)) << "outer frame";
    // The left border covers columns 0 to frameX - 1, so this is its last column, and the check
    // below samples the background just inside it.
    EXPECT_EQ(shown.At(frameX - 1, all.yTop / 2), gpi::ColorToRgb(SYSCLR_ACTIVETITLE));
    EXPECT_EQ(shown.At(frameX + 1, all.yTop / 2), pale) << "grey background inside it";
    for (USHORT pane : {IDC_ABOUT_UPPER, IDC_ABOUT_LOWER}) {
        SCOPED_TRACE(pane);
        SWP p;
        ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(dialog, pane), &p));
        // Sunken: dark along the top and left, white along the bottom and right.
        EXPECT_EQ(shown.At(p.x - 1, p.y + p.cy / 2), dark);
        // The y axis runs upwards and p.y is the pane's bottom row. For a pane at y 50 with height
        // 30, the dark line above it is row 80 and the white line below it is row 49.
        EXPECT_EQ(shown.At(p.x + p.cx / 2, p.y + p.cy), dark);
        EXPECT_EQ(shown.At(p.x + p.cx, p.y + p.cy / 2), white);
        EXPECT_EQ(shown.At(p.x + p.cx / 2, p.y - 1), white);
    }
    SWP lower;
    WinQueryWindowPos(WinWindowFromID(dialog, IDC_ABOUT_LOWER), &lower);
    EXPECT_EQ(shown.At(lower.x + lower.cx / 2, lower.y + lower.cy / 2), pale)
        << "the empty lower pane shows the dialog's grey";
    layer_testing::PressKey(VK_ESC);
    EXPECT_TRUE(Gone("Product Information"));
    EXPECT_EQ(run.Close(), 0);
    helpmgr::UseDefaultLibraryFolders();
}
