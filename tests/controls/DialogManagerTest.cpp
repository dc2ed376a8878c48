// The dialog manager seen from a dialog procedure and from the keyboard:
// what a template builds and where, the start of a dialog, its tab order
// and groups, Enter and Esc, modal runs and their end.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "api.h"
#include "api/testing.h"
#include "app/Resources.h"
#include "controls/DialogHarness.h"
#include "controls/DialogTestResources.h"
#include "gpi/Gpi.h"

using namespace dialog_test;
using layer_testing::PressKey;
using layer_testing::WaitIdle;

namespace {

// Loads dialogs from templates on the shared UI thread, drives them with injected keys, clicks and
// posted messages, and checks focus, activation, geometry, results and the log kept by
// RecordingProc. A test usually loads a dialog, acts, waits for idle and compares. The variables
// below link the two threads: the test thread sets the flags that steer RecordingProc and reads
// back what it stored. Modal dialogs are started with UiThread::Post, because Run would not return
// until the dialog had ended.
MessageLog heard;
// Must be set before the dialog is loaded, since WM_INITDLG arrives during loading.
std::atomic<bool> initSetsFocus{false};  // WM_INITDLG puts the focus on the entry field and answers TRUE
std::atomic<bool> passCommands{false};   // WM_COMMAND goes on to WinDefDlgProc
// The window WM_INITDLG names in mp1 as the one about to get the focus.
std::atomic<HWND> initFocusCandidate{0};
// The mp2 of WM_INITDLG, which should be the very pointer given to WinLoadDlg.
std::atomic<void*> initCreateParams{nullptr};

std::string Line(const char* what, USHORT a, USHORT b) {
    return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b);
}

// Logs initialisation, commands and control notifications, and lets the flags choose how the first
// two are answered. Anything not answered here goes to WinDefDlgProc, which supplies the standard
// dialog behaviour under test.
MRESULT RecordingProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        heard.Add("INITDLG");
        initFocusCandidate = HWNDFROMMP(mp1);
        initCreateParams = mp2;
        if (initSetsFocus) {
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, ID_ENTRY));
            // TRUE tells the dialog manager that the focus has been set, so it leaves it alone;
            // FALSE below lets it focus its own candidate.
            return MRFROMLONG(TRUE);
        }
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        heard.Add(Line("COMMAND", SHORT1FROMMP(mp1), SHORT1FROMMP(mp2)));
        // Stopping the command here keeps the dialog open, so a test can press many buttons in one
        // dialog. When passed on, WinDefDlgProc dismisses the dialog with the command's id.
        if (!passCommands) return 0;
        break;
    case WM_CONTROL:
        // The entry field's focus notices are not what these tests look at.
        if (SHORT1FROMMP(mp1) == ID_ENTRY || SHORT1FROMMP(mp1) == ID_LIST) return 0;
        heard.Add(Line("CONTROL", SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)));
        return 0;
    default: break;
    }
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

// Answers 0 for no window, so a lost focus shows up as id 0 in a failed comparison.
USHORT IdOf(HWND hwnd) { return hwnd ? WinQueryWindowUShort(hwnd, QWS_ID) : 0; }
USHORT FocusId() { return IdOf(WinQueryFocus(HWND_DESKTOP)); }

class DialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UiThread::Get().Run([this] {
            RegisterTestResources();
            WinRegisterClass(0, "TestOwner", OwnerProc, 0, 0);
            owner_ = WinCreateWindow(HWND_DESKTOP, "TestOwner", "Owner", WS_VISIBLE, 700, 100, 300, 200, 0, HWND_TOP, 7,
                                     nullptr, nullptr);
            // The owner is active before any dialog opens, so tests can check that activation
            // returns to it afterwards.
            WinSetActiveWindow(HWND_DESKTOP, owner_);
        });
        // The flags outlive a test, so each one starts from the defaults whatever the previous one
        // set.
        initSetsFocus = false;
        passCommands = false;
        WaitIdle();
        heard.Take();
    }
    void TearDown() override {
        UiThread::Get().Run([this] {
            // Some tests destroy their dialog themselves and leave the old handle in dialog_, so
            // it is checked before use. The dialog goes before its owner.
            if (dialog_ && WinIsWindow(0, dialog_)) WinDestroyWindow(dialog_);
            WinDestroyWindow(owner_);
        });
        WaitIdle();
    }
    // Creates the dialog on the UI thread and returns once that thread is idle. It overwrites
    // dialog_ without destroying the dialog it held, so a test that loads several must destroy
    // each one first.
    HWND Load(ULONG id, PFNWP proc = RecordingProc) {
        UiThread::Get().Run([&] { dialog_ = WinLoadDlg(HWND_DESKTOP, owner_, proc, 0, id, &createParams_); });
        WaitIdle();
        return dialog_;
    }
    HWND Item(USHORT id) const { return WinWindowFromID(dialog_, id); }

    HWND owner_ = 0;
    HWND dialog_ = 0;
    // Only its address matters: it is compared with what WM_INITDLG delivers.
    int createParams_ = 42;
};

TEST_F(DialogManagerTest, SeekTemplateLandsAtItsDialogUnitsInTheDialogFont) {
    ASSERT_TRUE(Load(IDD_SEEK, WinDefDlgProc));
    gpi::FontInfo fi = gpi::QueryFontInfo("10.Helvetica");
    ASSERT_GT(fi.aveCharWidth, 0);
    // A horizontal unit is a quarter of the average character width and a vertical one an eighth
    // of the line height. Multiplying first keeps the fraction until the end: with a width of 6,
    // 87 units give 522 / 4 = 130 pixels.
    auto px = [&](LONG units) { return units * fi.aveCharWidth / 4; };
    auto py = [&](LONG units) { return units * fi.lineHeight / 8; };
    LONG border = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    LONG title = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);

    SWP frame;
    ASSERT_TRUE(WinQueryWindowPos(dialog_, &frame));
    // The position counts from the parent, the desktop, and not from the owner at 700, 100.
    EXPECT_EQ(frame.x, px(87));
    EXPECT_EQ(frame.y, py(39));
    // The template gives the size of the client area; the frame adds a border on both sides and,
    // in height, the title bar.
    EXPECT_EQ(frame.cx, px(180) + 2 * border);
    EXPECT_EQ(frame.cy, py(70) + 2 * border + title);

    struct Expected {
        USHORT id;
        LONG x, y, cx, cy;  // dialog units, from the template
        LONG margin;        // pixels added on every side
    };
    const Expected items[] = {
        {IDC_SEEK_HOME, 6, 4, 40, 14, 0},    {DID_OK, 49, 4, 40, 14, 0},          {DID_CANCEL, 92, 4, 40, 14, 0},
        {IDC_SEEK_HELP, 135, 4, 40, 14, 0},  {IDC_SEEK_ENTRY, 8, 56, 164, 8, 3},  {IDC_SEEK_HEX, 7, 22, 80, 10, 0},
        {IDC_SEEK_NOCASE, 7, 32, 80, 10, 0}, {IDC_SEEK_ASCII, 7, 42, 102, 10, 0}, {IDC_SEEK_FOUND, 105, 26, 60, 8, 0},
    };
    for (const Expected& e : items) {
        SCOPED_TRACE(e.id);
        SWP swp;
        ASSERT_TRUE(WinQueryWindowPos(Item(e.id), &swp));
        // Coordinates start at the frame's bottom left corner, so only the border shifts an item
        // and the title bar at the top does not. A margin moves the corner outwards and counts
        // twice in the size: the entry field's 3 puts it 3 pixels further left and down and makes
        // it 6 pixels wider and taller.
        EXPECT_EQ(swp.x, border + px(e.x) - e.margin);
        EXPECT_EQ(swp.y, border + py(e.y) - e.margin);
        EXPECT_EQ(swp.cx, px(e.cx) + 2 * e.margin);
        EXPECT_EQ(swp.cy, py(e.cy) + 2 * e.margin);
    }
    // The title bar spans the top, inside the border, and shows the title.
    SWP bar;
    ASSERT_TRUE(WinQueryWindowPos(Item(FID_TITLEBAR), &bar));
    EXPECT_EQ(bar.y + bar.cy, frame.cy - border);
    EXPECT_EQ(bar.cx, frame.cx - 2 * border);
    EXPECT_EQ(TextOf(dialog_), "Seek");
    EXPECT_EQ(TextOf(Item(IDC_SEEK_ASCII)), "ASCII - case sensitive");
}

TEST_F(DialogManagerTest, InitDialogComesFirstAndDecidesTheFocus) {
    struct Case {
        bool procSetsFocus;
        USHORT expectedFocus;
    };
    for (Case c : {Case{false, ID_ONE}, Case{true, ID_ENTRY}}) {
        SCOPED_TRACE(c.procSetsFocus);
        initSetsFocus = c.procSetsFocus;
        ASSERT_TRUE(Load(IDD_TEST));
        EXPECT_EQ(heard.Take(), std::vector<std::string>{"INITDLG"});
        // The candidate is One in both cases; the procedure's choice of the entry field only shows
        // in the final focus.
        EXPECT_EQ(IdOf(initFocusCandidate), ID_ONE);
        EXPECT_EQ(initCreateParams.load(), &createParams_);
        EXPECT_EQ(FocusId(), c.expectedFocus);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog_);
        EXPECT_TRUE(WinIsWindowVisible(dialog_));
        // The next case must not find this dialog still open and active.
        UiThread::Get().Run([&] { WinDestroyWindow(dialog_); });
    }
}

TEST_F(DialogManagerTest, TabAndArrowsWalkTheTemplateOrder) {
    ASSERT_TRUE(Load(IDD_TEST));
    heard.Take();
    struct Step {
        USHORT key;
        ULONG kc;
        USHORT focus;  // afterwards
    };
    // Each row starts from the focus the previous row left, beginning at One, so a row cannot be
    // moved or removed alone. The first seven tabs go once round the dialog, and the next row goes
    // back over the same wrap.
    const Step steps[] = {
        {VK_TAB, 0, ID_TWO},
        {VK_TAB, 0, DID_OK},
        {VK_TAB, 0, ID_ENTRY},
        {VK_TAB, 0, ID_ALPHA},
        {VK_TAB, 0, ID_CHECK},
        {VK_TAB, 0, ID_LIST},
        {VK_TAB, 0, ID_ONE},
        {VK_TAB, KC_SHIFT, ID_LIST},
        {VK_BACKTAB, KC_SHIFT, ID_CHECK},
        {VK_TAB, KC_SHIFT, ID_ALPHA},
        // Inside the radio group the arrows move and check, wrapping.
        {VK_DOWN, 0, ID_BETA},
        {VK_RIGHT, 0, ID_GAMMA},
        {VK_DOWN, 0, ID_ALPHA},
        {VK_UP, 0, ID_GAMMA},
        // Inside the push buttons' group (One, Two, OK) they only move.
        {VK_TAB, 0, ID_CHECK},
        {VK_TAB, 0, ID_LIST},
        {VK_TAB, 0, ID_ONE},
        {VK_RIGHT, 0, ID_TWO},
        {VK_LEFT, 0, ID_ONE},
        {VK_LEFT, 0, DID_OK},
    };
    for (const Step& s : steps) {
        PressKey(s.key, s.kc);
        WaitIdle();
        EXPECT_EQ(FocusId(), s.focus) << "after key " << s.key;
    }
    // These are the four arrow steps among the radio buttons: Beta, Gamma, Alpha, Gamma. Reaching
    // Alpha with Tab checks nothing, and neither do the arrows among the push buttons.
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"CONTROL 22 1", "CONTROL 23 1", "CONTROL 21 1", "CONTROL 23 1"}));
    for (USHORT id : {ID_ALPHA, ID_BETA, ID_GAMMA})
        EXPECT_EQ(LONGFROMMR(WinSendMsg(Item(id), BM_QUERYCHECK, 0, 0)), id == ID_GAMMA ? 1u : 0u) << id;
}

TEST_F(DialogManagerTest, TabSkipsDisabledAndHiddenItems) {
    ASSERT_TRUE(Load(IDD_TEST));
    UiThread::Get().Run([&] {
        WinEnableWindow(Item(ID_TWO), FALSE);
        WinShowWindow(Item(DID_OK), FALSE);
    });
    // The focus starts on One; Two is disabled and OK hidden, so the next stop left is the entry
    // field.
    PressKey(VK_TAB);
    WaitIdle();
    EXPECT_EQ(FocusId(), ID_ENTRY);
    // Disabling the focused item hands the focus on instead of stranding it.
    UiThread::Get().Run([&] { WinEnableWindow(Item(ID_ENTRY), FALSE); });
    WaitIdle();
    EXPECT_EQ(FocusId(), ID_ALPHA);
    PressKey(VK_TAB);
    WaitIdle();
    EXPECT_EQ(FocusId(), ID_CHECK);
}

TEST_F(DialogManagerTest, EnterPressesTheFocusedOrDefaultButtonAndEscCancels) {
    ASSERT_TRUE(Load(IDD_TEST));
    heard.Take();
    struct Case {
        USHORT focus;
        USHORT key;
        std::string command;
    };
    // passCommands is off, so the commands do not close the dialog and one Load serves all rows.
    const Case cases[] = {
        {ID_TWO, VK_NEWLINE, "COMMAND 12 1"},   // the focused push button
        {ID_ONE, VK_ENTER, "COMMAND 11 1"},     // the keypad's Enter too
        {ID_ENTRY, VK_NEWLINE, "COMMAND 1 1"},  // the entry field leaves Enter to the default button
        {ID_ALPHA, VK_NEWLINE, "COMMAND 1 1"},  // so does a radio button
        {ID_ONE, VK_SPACE, "COMMAND 11 1"},     // Space presses the focused button
        {ID_ENTRY, VK_ESC, "COMMAND 2 0"},      // Esc: DID_CANCEL from no button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        UiThread::Get().Run([&] { WinSetFocus(HWND_DESKTOP, Item(c.focus)); });
        PressKey(c.key);
        WaitIdle();
        // Comparing the whole log also proves that the key caused no second command.
        EXPECT_EQ(heard.Take(), std::vector<std::string>{c.command});
    }
    // A letter marked with "~" presses its button; one marking a static
    // moves the focus to the item after it.
    UiThread::Get().Run([&] { WinSetFocus(HWND_DESKTOP, Item(ID_TWO)); });
    // "~One" marks the o. The focus is on Two, so the command for 11 can only come from the
    // letter.
    layer_testing::InjectChar('o', KC_ALT);
    WaitIdle();
    EXPECT_EQ(heard.Take(), std::vector<std::string>{"COMMAND 11 1"});
    layer_testing::InjectChar('b', KC_ALT);
    WaitIdle();
    // The b is marked in the static "La~bel", and the list follows it in the template.
    EXPECT_EQ(FocusId(), ID_LIST);
}

// Enter on a push button presses that button; on any other item it
// presses the default one: the BS_DEFAULT button, else, when no button
// wears the style (as in the Seek dialog), the DID_OK button; nothing
// when that one is disabled.
TEST_F(DialogManagerTest, EnterOnAnItemThatDoesNotUseItPressesTheDefaultButton) {
    struct Case {
        USHORT focus;
        // Empty when Enter must do nothing.
        std::vector<std::string> commands;
    };
    struct Setup {
        const char* name;
        ULONG dialog;
        bool clearDefault;  // BS_DEFAULT taken off the OK button
        bool disableOk;
        std::vector<Case> cases;
    };
    // Used with and without the default style, because falling back to DID_OK must give the same
    // commands.
    const std::vector<Case> testDialog = {
        {ID_CHECK, {"COMMAND 1 1"}}, {ID_ALPHA, {"COMMAND 1 1"}}, {ID_ENTRY, {"COMMAND 1 1"}},
        {ID_TWO, {"COMMAND 12 1"}},  {DID_OK, {"COMMAND 1 1"}},
    };
    const Setup setups[] = {
        {"default style", IDD_TEST, false, false, testDialog},
        {"no default style", IDD_TEST, true, false, testDialog},
        {"Seek",
         IDD_SEEK,
         false,
         false,
         {{IDC_SEEK_HEX, {"COMMAND 1 1"}},
          {IDC_SEEK_NOCASE, {"COMMAND 1 1"}},
          {IDC_SEEK_ENTRY, {"COMMAND 1 1"}},
          {IDC_SEEK_HOME, {"COMMAND 3201 1"}},
          {DID_OK, {"COMMAND 1 1"}},
          {DID_CANCEL, {"COMMAND 2 1"}}}},
        {"Seek, Find disabled",
         IDD_SEEK,
         false,
         true,
         {{IDC_SEEK_HEX, {}}, {IDC_SEEK_ENTRY, {}}, {IDC_SEEK_HOME, {"COMMAND 3201 1"}}}},
    };
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(Load(s.dialog));
        UiThread::Get().Run([&] {
            // Changes the button after loading, so the same template can serve both cases.
            if (s.clearDefault) WinSendMsg(Item(DID_OK), BM_SETDEFAULT, MPFROMSHORT(FALSE), 0);
            if (s.disableOk) WinEnableWindow(Item(DID_OK), FALSE);
        });
        WaitIdle();
        heard.Take();
        for (const Case& c : s.cases) {
            SCOPED_TRACE(c.focus);
            // The focus is set again for each key, so the second key does not depend on what the
            // first one did.
            for (USHORT key : {USHORT(VK_NEWLINE), USHORT(VK_ENTER)}) {
                UiThread::Get().Run([&] { WinSetFocus(HWND_DESKTOP, Item(c.focus)); });
                WaitIdle();
                // With the focus elsewhere the key would test another item, so the test stops
                // here.
                ASSERT_EQ(FocusId(), c.focus);
                heard.Take();  // the entry field's focus notices
                PressKey(key);
                WaitIdle();
                EXPECT_EQ(heard.Take(), c.commands) << (key == VK_ENTER ? "keypad Enter" : "Enter");
            }
        }
        UiThread::Get().Run([&] { WinDestroyWindow(dialog_); });
        dialog_ = 0;
    }
}

TEST_F(DialogManagerTest, UnhandledCommandsDismissTheModalDialogWithTheirId) {
    // Lets commands through to WinDefDlgProc, which is what ends the modal run.
    passCommands = true;
    struct Case {
        const char* name;
        // Called on the test thread while the UI thread is inside the modal loop.
        void (*act)(HWND dialog);
        ULONG result;
    };
    const Case cases[] = {
        {"Esc", [](HWND) { PressKey(VK_ESC); }, DID_CANCEL},
        {"click on Two", [](HWND d) { ClickWindow(WinWindowFromID(d, ID_TWO)); }, ID_TWO},
        {"close", [](HWND d) { WinPostMsg(d, WM_CLOSE, 0, 0); }, DID_CANCEL},
        {"Alt+F4", [](HWND) { PressKey(VK_F4, KC_ALT); }, DID_CANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> done{false};
        std::atomic<ULONG> result{0};
        // WinDlgBox returns only after the dismissal. Waiting for it with Run would block the test
        // thread before it could act on the dialog.
        UiThread::Get().Post([&] {
            result = WinDlgBox(HWND_DESKTOP, owner_, RecordingProc, 0, IDD_TEST, nullptr);
            // Set after the result, so once done reads true the result is there too.
            done = true;
        });
        WaitIdle();
        // WinDlgBox hands out no handle while it runs, so the dialog is found as the active
        // window.
        HWND dialog = WinQueryActiveWindow(HWND_DESKTOP);
        ASSERT_NE(dialog, owner_);
        EXPECT_FALSE(WinIsWindowEnabled(owner_)) << "the owner is disabled while the dialog runs";
        c.act(dialog);
        WaitIdle();
        ASSERT_TRUE(done);
        EXPECT_EQ(result, c.result);
        // A modal dialog is destroyed when its run ends, and its owner is enabled and active
        // again.
        EXPECT_FALSE(WinIsWindow(0, dialog));
        EXPECT_TRUE(WinIsWindowEnabled(owner_));
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), owner_);
        heard.Take();
    }
}

TEST_F(DialogManagerTest, QuitEndsTheModalLoopAndIsLeftForTheOuterLoop) {
    std::atomic<bool> done{false};
    std::atomic<ULONG> result{0};
    // The UI thread is shared by all tests in the process, so only the difference in the count
    // means anything.
    int quitsBefore = UiThread::Get().QuitsSeen();
    UiThread::Get().Post([&] {
        result = WinDlgBox(HWND_DESKTOP, owner_, RecordingProc, 0, IDD_TEST, nullptr);
        done = true;
    });
    WaitIdle();
    HWND dialog = WinQueryActiveWindow(HWND_DESKTOP);
    // The modal loop takes this message first. It has to end with DID_ERROR and also leave the
    // quit for the thread's own loop, which is where QuitsSeen counts it.
    WinPostMsg(dialog, WM_QUIT, 0, 0);
    WaitIdle();
    ASSERT_TRUE(done);
    EXPECT_EQ(result, DID_ERROR);
    EXPECT_EQ(UiThread::Get().QuitsSeen(), quitsBefore + 1);
    EXPECT_TRUE(WinIsWindowEnabled(owner_));
}

TEST_F(DialogManagerTest, DismissingAModelessDialogOnlyHidesIt) {
    ASSERT_TRUE(Load(IDD_TEST));
    // No modal run is waiting for this 5; the later run must not take it as its result.
    UiThread::Get().Run([&] { WinDismissDlg(dialog_, 5); });
    WaitIdle();
    EXPECT_TRUE(WinIsWindow(0, dialog_));
    EXPECT_FALSE(WinIsWindowVisible(dialog_));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), owner_);
    // Run modally afterwards, it shows itself again and waits for a new dismissal.
    std::atomic<bool> done{false};
    std::atomic<ULONG> result{0};
    UiThread::Get().Post([&] {
        result = WinProcessDlg(dialog_);
        done = true;
    });
    WaitIdle();
    // Still running, so the earlier dismissal did not end the new run at once.
    EXPECT_FALSE(done);
    EXPECT_TRUE(WinIsWindowVisible(dialog_));
    // Run works during the modal loop because it sends a message to the helper window, which the
    // same thread still serves.
    UiThread::Get().Run([&] { WinDismissDlg(dialog_, 9); });
    WaitIdle();
    EXPECT_TRUE(done);
    EXPECT_EQ(result, 9u);
}

TEST_F(DialogManagerTest, TheFocusComesBackWhenTheDialogIsActivatedAgain) {
    ASSERT_TRUE(Load(IDD_TEST));
    UiThread::Get().Run([&] { WinSetFocus(HWND_DESKTOP, Item(ID_CHECK)); });
    UiThread::Get().Run([&] { WinSetActiveWindow(HWND_DESKTOP, owner_); });
    EXPECT_NE(FocusId(), ID_CHECK);
    // The title bar is clicked because that activates the dialog without pressing or focusing an
    // item.
    ClickWindow(Item(FID_TITLEBAR));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog_);
    EXPECT_EQ(FocusId(), ID_CHECK);
    // Focusing the dialog itself passes the focus on to that item too.
    UiThread::Get().Run([&] {
        // The focus leaves the dialog first, so that setting it on the dialog is a real change.
        WinSetFocus(HWND_DESKTOP, owner_);
        WinSetFocus(HWND_DESKTOP, dialog_);
    });
    EXPECT_EQ(FocusId(), ID_CHECK);
}

TEST_F(DialogManagerTest, ItemCallsReachTheControls) {
    ASSERT_TRUE(Load(IDD_TEST));
    UiThread::Get().Run([&] {
        EXPECT_TRUE(WinSetDlgItemText(dialog_, ID_ENTRY, "pattern"));
        EXPECT_EQ(WinQueryDlgItemTextLength(dialog_, ID_ENTRY), 7);
        char small[4];
        // Four bytes hold three characters and the terminator, and the count returned leaves the
        // terminator out.
        EXPECT_EQ(WinQueryDlgItemText(dialog_, ID_ENTRY, sizeof small, small), 3u);
        EXPECT_STREQ(small, "pat");
        WinSendDlgItemMsg(dialog_, ID_CHECK, BM_SETCHECK, MPFROMSHORT(1), 0);
        EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dialog_, ID_CHECK, BM_QUERYCHECK, 0, 0)), 1u);
        // No item has the id 999, so the length is 0 and setting the text reports failure.
        EXPECT_EQ(WinQueryDlgItemTextLength(dialog_, 999), 0);
        EXPECT_FALSE(WinSetDlgItemText(dialog_, 999, "x"));
    });
    // Dragging the title bar moves the dialog.
    SWP before;
    WinQueryWindowPos(dialog_, &before);
    POINTL grab = CentreOf(Item(FID_TITLEBAR));
    layer_testing::InjectMouseMove(grab.x, grab.y);
    layer_testing::InjectMouseButton(1, true, grab.x, grab.y);
    WaitIdle();
    layer_testing::InjectMouseMove(grab.x + 20, grab.y - 10);
    WaitIdle();
    // Both moves are measured from the point grabbed. The dialog must end 40 to the right and 25
    // lower; adding up the two offsets would give 60 and 35.
    layer_testing::InjectMouseMove(grab.x + 40, grab.y - 25);
    WaitIdle();
    layer_testing::InjectMouseButton(1, false, grab.x + 40, grab.y - 25);
    WaitIdle();
    SWP after;
    WinQueryWindowPos(dialog_, &after);
    EXPECT_EQ(after.x, before.x + 40);
    EXPECT_EQ(after.y, before.y - 25);
}

TEST_F(DialogManagerTest, ProgramDialogsLookRight) {
    // An empty name gives the snapshot directory itself, which must exist before the files are
    // written.
    std::filesystem::create_directories(SnapshotPath(""));
    for (ULONG id : {ULONG(IDD_SEEK), ULONG(IDD_STATISTICS), ULONG(IDD_ABOUT), ULONG(IDD_TEST)}) {
        ASSERT_TRUE(Load(id, WinDefDlgProc));
        UiThread::Get().Run([&] {
            // Fills in some controls so that the picture shows text, a selection, a checked button
            // and a disabled one.
            if (id == IDD_SEEK) {
                WinSendDlgItemMsg(dialog_, IDC_SEEK_ASCII, BM_SETCHECK, MPFROMSHORT(1), 0);
                WinSetDlgItemText(dialog_, IDC_SEEK_ENTRY, "needle");
                WinSetFocus(HWND_DESKTOP, Item(IDC_SEEK_ENTRY));
                // Selects from 0 to 6, the whole of "needle".
                WinSendDlgItemMsg(dialog_, IDC_SEEK_ENTRY, EM_SETSEL, MPFROM2SHORT(0, 6), 0);
                WinEnableWindow(Item(IDC_SEEK_HELP), FALSE);
            }
            if (id == IDD_TEST) {
                for (const char* s : {"alpha.txt", "beta.c", "gamma.h"})
                    WinSendDlgItemMsg(dialog_, ID_LIST, LM_INSERTITEM, MPFROMSHORT(USHORT(LIT_END)), MPFROMP(s));
                // Index 1 is the second line inserted, "beta.c".
                WinSendDlgItemMsg(dialog_, ID_LIST, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
                WinSendDlgItemMsg(dialog_, ID_BETA, BM_SETCHECK, MPFROMSHORT(1), 0);
                WinSendDlgItemMsg(dialog_, ID_CHECK, BM_SETCHECK, MPFROMSHORT(1), 0);
            }
        });
        WaitIdle();
        // Only the writing of the picture is checked; how it looks is left for a person to judge.
        EXPECT_TRUE(layer_testing::SnapshotWindow(dialog_, SnapshotPath("dialog_" + std::to_string(id) + ".png")));
        // The client area is the dialog's pale grey.
        if (id != IDD_ABOUT) {
            EXPECT_EQ(layer_testing::WindowPixel(dialog_, 4, 4), gpi::ColorToRgb(SYSCLR_DIALOGBACKGROUND));
        }
        UiThread::Get().Run([&] { WinDestroyWindow(dialog_); });
    }
}

}  // namespace
