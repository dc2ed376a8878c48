// Ending the program while the Seek thread waits for the main thread to
// make the help instance: neither thread may wait for the other.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/AppState.h"
#include "app/Resources.h"
#include "helpmgr/HelpManager.h"
#include "search/SeekDialog.h"
#include "support/ProgramRun.h"

using namespace testsupport;

TEST(HelpStop, EndingWhileTheSeekThreadWaitsForHelpFinishesPromptly) {
    std::string empty = TempDir() + "/no-help";
    std::filesystem::create_directories(empty);
    helpmgr::SetLibraryFolders({empty});
    std::string path = WriteFile("stop.txt", "text\n");
    ProgramRun run({path});
    PressAltLetter('s');
    HWND dialog = 0;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = FindTopLevel("Seek")) != 0 && WinIsWindowVisible(dialog); }));
    // The Help button: the Seek thread sends UM_ENSURE_HELP and waits while
    // the main thread shows error 12.
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(IDC_SEEK_HELP), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    layer_testing::MessageBoxInfo box = WaitForMessageBox();
    ASSERT_EQ(box.text, "Error 12 Cannot find Help");
    ASSERT_EQ(WinQueryAnchorBlock(box.hwnd), anchorBlock);

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run.Close(3000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(seekActive.load());
    helpmgr::UseDefaultLibraryFolders();
}
