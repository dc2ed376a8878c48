// The file dialog over real folders that the test makes: where it starts,
// what it lists, how a user walks and chooses, and what it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api.h"
#include "api/testing.h"
#include "controls/DialogHarness.h"
#include "gpi/Gpi.h"
#include "stddlg/FileDialog.h"
#include "win/Win.h"

namespace fs = std::filesystem;
using namespace dialog_test;
using layer_testing::PressKey;
using layer_testing::TypeText;
using layer_testing::WaitIdle;

namespace {

// The owner needs no behaviour of its own; it is there to be disabled, centred on and activated
// again.
MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

// The hex escape ends at the dot because a dot is not a hex digit, so the bytes C3 A9 stand alone
// as one accented letter.
const char kCafe[] = "caf\xC3\xA9.txt";  // UTF-8 on disk

// The dialog runs modally on the UI thread while the test body drives it from its own thread with
// keys, clicks and messages. Open starts it, WaitFinished sees it end, and TearDown closes one
// that a test left open.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs and tests that overlap out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("moxt_filedlg_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an interrupted run with the same name may have left, which would otherwise
        // show up in the lists.
        fs::remove_all(root_);
        // Folders come before files because alpha/inner.txt needs its folder. The mix of capitals,
        // small letters and leading dots gives the sort order something to prove.
        for (const char* d : {"alpha", "Beta", ".hidden_dir"}) fs::create_directories(root_ / d);
        for (const char* f : {"notes.txt", "Zeta.c", "apple.txt", ".profile", "alpha/inner.txt", kCafe})
            std::ofstream(root_ / f) << "x";
        // canonical needs an existing path, so it comes after the folders are made. It resolves
        // links in the temporary path, so that Root() can be compared with the folder text the
        // dialog shows.
        root_ = fs::canonical(root_);
        UiThread::Get().Run([this] {
            WinRegisterClass(0, "FileDialogOwner", OwnerProc, 0, 0);
            owner_ = WinCreateWindow(HWND_DESKTOP, "FileDialogOwner", "Owner", WS_VISIBLE, 100, 100, 900, 700, 0,
                                     HWND_TOP, 7, nullptr, nullptr);
            WinSetActiveWindow(HWND_DESKTOP, owner_);
        });
        WaitIdle();
    }
    void TearDown() override {
        // A failed assertion can leave a test with the dialog still up. It has to end first,
        // because WinFileDlg is working on record_, which goes away with the fixture.
        if (open_) {
            PressKey(VK_ESC);
            WaitFinished();
        }
        UiThread::Get().Run([this] { WinDestroyWindow(owner_); });
        WaitIdle();
        std::error_code ec;
        // Just one test makes "locked". Its permissions are given back so that remove_all can
        // enter it; in the other tests the error for a missing folder lands in ec and is ignored.
        fs::permissions(root_ / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }

    // Opens the dialog (modal, on the UI thread) starting at start.
    void Open(const std::string& start) {
        std::memset(&record_, 0, sizeof record_);
        record_.cbSize = sizeof record_;
        record_.fl = FDS_OPEN_DIALOG | FDS_CENTER;
        // Copies at most one byte less than the field holds; the record was zeroed above, so the
        // last byte ends the string.
        std::strncpy(record_.szFullFile, start.c_str(), sizeof record_.szFullFile - 1);
        // Both flags are set before the call is posted, since the UI thread may start on it at
        // once.
        finished_ = false;
        open_ = true;
        // Posted rather than run, because WinFileDlg returns only when the dialog closes and
        // waiting for it here would block the test that has to close it.
        UiThread::Get().Post([this] {
            answer_ = WinFileDlg(HWND_DESKTOP, owner_, &record_);
            // Set after answer_, so a test that has seen finished_ may read both the answer and
            // the record.
            finished_ = true;
        });
        WaitIdle();
        dialog_ = WinQueryActiveWindow(HWND_DESKTOP);
    }
    // The predicate captures nothing and gets the flag through the void pointer. If the wait ends
    // with the dialog still up, open_ stays true and TearDown tries once more.
    bool WaitFinished() {
        layer_testing::WaitFor([](void* f) { return static_cast<std::atomic<bool>*>(f)->load(); }, &finished_);
        open_ = !finished_;
        return finished_;
    }
    HWND Item(USHORT id) const { return WinWindowFromID(dialog_, id); }
    // Reads the rows by message, in the order shown. Folders carry a trailing slash, which callers
    // must include when they name one.
    std::vector<std::string> ListItems() const {
        std::vector<std::string> out;
        HWND list = Item(stddlg::DID_FILES_LB);
        ULONG n = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0));
        for (ULONG i = 0; i < n; ++i) {
            // Room for a name of 255 bytes, the slash of a folder and the closing zero. The size
            // travels in the message, so the list knows the limit.
            char buffer[300];
            WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof buffer), buffer);
            out.push_back(buffer);
        }
        return out;
    }
    LONG ListSelection() const {
        // The cast to SHORT keeps the sign of the 16-bit answer, so 0xFFFF becomes -1 and not
        // 65535.
        return static_cast<SHORT>(LONGFROMMR(
            WinSendMsg(Item(stddlg::DID_FILES_LB), LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), 0)));
    }
    void DoubleClickItem(const std::string& text) {
        std::vector<std::string> items = ListItems();
        auto it = std::find(items.begin(), items.end(), text);
        ASSERT_NE(it, items.end()) << text;
        LONG index = static_cast<LONG>(it - items.begin());
        HWND list = Item(stddlg::DID_FILES_LB);
        // Asks for the item as the top row so that it is in view. The list may stop short of that,
        // so the real top index is read back below instead of taking the row as 0.
        UiThread::Get().Run([&] { WinSendMsg(list, LM_SETTOPINDEX, MPFROMSHORT(static_cast<USHORT>(index)), 0); });
        WaitIdle();
        LONG row = index - static_cast<LONG>(LONGFROMMR(WinSendMsg(list, LM_QUERYTOPINDEX, 0, 0)));
        // Takes a row as the font's line height plus 2 pixels. This has to agree with the way the
        // list draws its rows, or the click lands on a neighbour.
        LONG h = gpi::QueryFontInfo(win::PresParamFont(list)).lineHeight + 2;
        SWP swp;
        WinQueryWindowPos(list, &swp);
        // Window coordinates grow upwards, so rows are counted down from cy. With cy 200, h 18 and
        // row 1 this gives 200 - 2 - 18 - 9 = 171, the middle of the second row.
        POINTL p{swp.cx / 3, swp.cy - 2 - row * h - h / 2};
        WinMapWindowPoints(list, HWND_DESKTOP, &p, 1);
        layer_testing::Click(p.x, p.y);
        // The second click follows at the same point with no wait between, so that the two are
        // taken as a double click.
        layer_testing::Click(p.x, p.y);
        WaitIdle();
    }
    void TypeName(const std::string& text) {
        UiThread::Get().Run([&] { WinSetFocus(HWND_DESKTOP, Item(stddlg::DID_FILENAME_ED)); });
        // End, Shift+Home and Delete select the whole text and remove it, whatever was selected
        // before. An empty argument therefore just clears the field.
        PressKey(VK_END);
        PressKey(VK_HOME, KC_SHIFT);
        PressKey(VK_DELETE);
        TypeText(text);
        WaitIdle();
    }
    std::string Root() const { return root_.string(); }

    fs::path root_;                      // the folders made for the test
    HWND owner_ = 0;                     // the window that owns the dialog
    HWND dialog_ = 0;                    // the file dialog while it is open
    FILEDLG record_{};                   // what WinFileDlg is given
    std::atomic<bool> finished_{false};  // WinFileDlg has returned
    std::atomic<HWND> answer_{0};        // what it returned
    bool open_ = false;                  // a dialog may still be open
};

TEST_F(FileDialogTest, StartsAtTheGivenFileWithItsNameSelected) {
    Open(Root() + "/notes.txt");
    // Open takes whichever window is active, so this would catch a dialog that failed to appear
    // and left the owner active.
    ASSERT_NE(dialog_, owner_);
    EXPECT_EQ(TextOf(dialog_), "Open");
    EXPECT_EQ(TextOf(Item(stddlg::DID_FOLDER_TXT)), Root());
    // Folders precede files, case is ignored, and names with a leading dot come last with their
    // own folder first. The name on disk in UTF-8 is listed with its bytes unchanged.
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"..", "alpha/", "Beta/", "apple.txt", kCafe, "notes.txt", "Zeta.c",
                                                     ".hidden_dir/", ".profile"}));
    EXPECT_EQ(ListItems()[ListSelection()], "notes.txt");
    HWND entry = Item(stddlg::DID_FILENAME_ED);
    EXPECT_EQ(TextOf(entry), "notes.txt");
    // The low half is the start of the selection and the high half its end, so 9 << 16 means 0 to
    // 9: all nine characters of "notes.txt".
    EXPECT_EQ(LONGFROMMR(WinSendMsg(entry, EM_QUERYSEL, 0, 0)), 9u << 16);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
    EXPECT_FALSE(WinIsWindowEnabled(owner_)) << "modal";
    // Centred on its owner.
    SWP d, o;
    WinQueryWindowPos(dialog_, &d);
    WinQueryWindowPos(owner_, &o);
    // Halving odd sizes rounds down, so the two centres may differ by a pixel.
    EXPECT_NEAR(d.x + d.cx / 2, o.x + o.cx / 2, 1);
    EXPECT_NEAR(d.y + d.cy / 2, o.y + o.cy / 2, 1);
    fs::create_directories(SnapshotPath(""));
    EXPECT_TRUE(layer_testing::SnapshotWindow(dialog_, SnapshotPath("file_dialog.png")));
}

TEST_F(FileDialogTest, WalksFoldersAndReturnsTheFullPath) {
    // The trailing slash names a folder and no file, which is why the entry field starts empty.
    Open(Root() + "/");
    EXPECT_EQ(TextOf(Item(stddlg::DID_FILENAME_ED)), "");
    DoubleClickItem("alpha/");
    EXPECT_EQ(TextOf(Item(stddlg::DID_FOLDER_TXT)), Root() + "/alpha");
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"..", "inner.txt"}));
    // Up again with Enter on "..", down with Enter on the folder.
    UiThread::Get().Run([&] {
        WinSetFocus(HWND_DESKTOP, Item(stddlg::DID_FILES_LB));
        WinSendMsg(Item(stddlg::DID_FILES_LB), LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
    });
    PressKey(VK_NEWLINE);
    WaitIdle();
    EXPECT_EQ(TextOf(Item(stddlg::DID_FOLDER_TXT)), Root());
    layer_testing::InjectChar('a');  // "alpha/" comes before "apple.txt"
    PressKey(VK_NEWLINE);
    WaitIdle();
    // Fatal, because the key presses that follow make sense only inside alpha.
    ASSERT_EQ(TextOf(Item(stddlg::DID_FOLDER_TXT)), Root() + "/alpha");
    // Selecting a file names it in the entry field; OK chooses it.
    PressKey(VK_DOWN);
    // "inner.txt" is the second row, after "..".
    PressKey(VK_DOWN);
    WaitIdle();
    EXPECT_EQ(TextOf(Item(stddlg::DID_FILENAME_ED)), "inner.txt");
    ClickWindow(Item(DID_OK));
    ASSERT_TRUE(WaitFinished());
    // For a modal dialog the returned handle is just TRUE, meaning that the dialog ran. The button
    // that ended it is in lReturn.
    EXPECT_EQ(answer_.load(), static_cast<HWND>(TRUE));
    EXPECT_EQ(record_.lReturn, DID_OK);
    EXPECT_STREQ(record_.szFullFile, (Root() + "/alpha/inner.txt").c_str());
    EXPECT_TRUE(WinIsWindowEnabled(owner_));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), owner_);
}

TEST_F(FileDialogTest, TypedPathsAreResolvedFromTheFolderShown) {
    struct Case {
        std::string typed;
        std::string chosen;  // "" when the dialog stays open
        std::string folderAfter;
    };
    // Paths are reduced before they are returned: in the first row "alpha/.." cancels out, leaving
    // notes.txt in the root. The second is absolute, so the folder shown plays no part; its
    // doubled slash and "." vanish, and ".." takes Beta away.
    const Case cases[] = {
        {"alpha/../notes.txt", Root() + "/notes.txt", ""},
        {Root() + "//Beta/./../Zeta.c", Root() + "/Zeta.c", ""},
        {"caf\x82.txt", Root() + "/" + kCafe, ""},         // typed in code page 850, found in UTF-8
        {"not-there.txt", Root() + "/not-there.txt", ""},  // the viewer reports what it cannot open
        {"Beta", "", Root() + "/Beta"},                    // a folder is opened, not chosen
        {"*.c", "", Root()},                               // a pattern filters the files
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Open(Root() + "/apple.txt");
        TypeName(c.typed);
        PressKey(VK_NEWLINE);
        WaitIdle();
        // A chosen path closes the dialog, so that round ends here. The others go on to check the
        // folder and must close the dialog with Escape before the next Open.
        if (!c.chosen.empty()) {
            ASSERT_TRUE(WaitFinished());
            EXPECT_EQ(record_.lReturn, DID_OK);
            EXPECT_STREQ(record_.szFullFile, c.chosen.c_str());
            continue;
        }
        EXPECT_FALSE(finished_);
        EXPECT_EQ(TextOf(Item(stddlg::DID_FOLDER_TXT)), c.folderAfter);
        if (c.typed == "*.c") {
            // The pattern acts on files alone: every folder stays, the hidden one too, while
            // .profile goes with the other files that do not match.
            EXPECT_EQ(ListItems(), (std::vector<std::string>{"..", "alpha/", "Beta/", "Zeta.c", ".hidden_dir/"}));
        }
        PressKey(VK_ESC);
        ASSERT_TRUE(WaitFinished());
    }
}

TEST_F(FileDialogTest, CancelLeavesTheFieldAsItWas) {
    const std::string start = Root() + "/notes.txt";
    // Escape cancels directly; VK_TAB stands for the way over the Cancel button.
    for (USHORT key : {VK_ESC, VK_TAB}) {
        Open(start);
        // Moving into another folder first shows that walking about does not write to the caller's
        // field.
        DoubleClickItem("alpha/");
        if (key == VK_TAB) {
            // Tab round to Cancel and press it.
            UiThread::Get().Run([&] { WinSetFocus(HWND_DESKTOP, Item(DID_OK)); });
            PressKey(VK_TAB);
            WaitIdle();
            EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Item(DID_CANCEL));
            PressKey(VK_SPACE);
        } else {
            PressKey(VK_ESC);
        }
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(record_.lReturn, DID_CANCEL);
        EXPECT_STREQ(record_.szFullFile, start.c_str());
    }
}

TEST_F(FileDialogTest, APathTooLongIsRefusedNotCut) {
    Open(Root() + "/");
    // The typed name fits the field, the full path does not fit CCHMAXPATH.
    std::string name(CCHMAXPATH - 1 - Root().size(), 'n');
    // With a root of 40 bytes the name has 259 - 40 = 219. Root, slash and name make 260, which is
    // CCHMAXPATH, so no byte is left for the closing zero.
    TypeName(name);
    // Makes sure the entry field took the whole name; a name cut short there would make the path
    // fit and the refusal would not be tested.
    ASSERT_EQ(TextOf(Item(stddlg::DID_FILENAME_ED)).size(), name.size());
    PressKey(VK_NEWLINE);
    WaitIdle();
    layer_testing::MessageBoxInfo box = layer_testing::CurrentMessageBox();
    EXPECT_EQ(box.text, "The path is too long.");
    EXPECT_FALSE(finished_);
    PressKey(VK_NEWLINE);  // dismisses the message
    WaitIdle();
    EXPECT_EQ(layer_testing::CurrentMessageBox().hwnd, 0u);
    EXPECT_FALSE(finished_);
    // Pasted, a longer path is refused whole rather than cut to fit.
    std::string typed = TextOf(Item(stddlg::DID_FILENAME_ED));
    win::SetClipboardText(Root() + "/" + std::string(300, 'p'));
    // Clears the field so that the paste supplies all of its text.
    TypeName("");
    layer_testing::InjectChar('v', KC_CTRL);
    PressKey(VK_NEWLINE);
    WaitIdle();
    EXPECT_EQ(layer_testing::CurrentMessageBox().text, "The path is too long.");
    PressKey(VK_NEWLINE);
    WaitIdle();
    EXPECT_FALSE(finished_);
    // One byte less than the first fits.
    TypeName(typed);
    // One character fewer gives 40 + 1 + 218 = 259, which fills the field exactly with its closing
    // zero. The file need not exist to be chosen.
    PressKey(VK_BACKSPACE);
    PressKey(VK_NEWLINE);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(record_.lReturn, DID_OK);
    EXPECT_EQ(std::strlen(record_.szFullFile), static_cast<size_t>(CCHMAXPATH - 1));
}

TEST_F(FileDialogTest, AnUnreadableFolderIsReportedAndLeftAlone) {
    // Permission bits do not stop root from reading a folder, so the refusal could not be
    // provoked.
    if (geteuid() == 0) GTEST_SKIP() << "every folder is readable for root";
    fs::create_directories(root_ / "locked");
    fs::permissions(root_ / "locked", fs::perms::none);
    Open(Root() + "/");
    DoubleClickItem("locked/");
    EXPECT_EQ(layer_testing::CurrentMessageBox().text, "The folder cannot be read.");
    // Dismisses the message; the dialog underneath must still show the folder it came from.
    PressKey(VK_NEWLINE);
    WaitIdle();
    EXPECT_EQ(TextOf(Item(stddlg::DID_FOLDER_TXT)), Root());
}

TEST_F(FileDialogTest, AnEmptyFieldStartsInTheWorkingFolder) {
    // The working folder belongs to the whole process, so it is remembered here and put back
    // before the test folder is removed.
    fs::path before = fs::current_path();
    fs::current_path(root_ / "alpha");
    Open("");
    EXPECT_EQ(TextOf(Item(stddlg::DID_FOLDER_TXT)), Root() + "/alpha");
    TypeName("inner.txt");
    PressKey(VK_NEWLINE);
    ASSERT_TRUE(WaitFinished());
    fs::current_path(before);
    EXPECT_STREQ(record_.szFullFile, (Root() + "/alpha/inner.txt").c_str());
}

}  // namespace
