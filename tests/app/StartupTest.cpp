// The program's start and end, driven through its real entry on the
// headless display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppState.h"
#include "document/FileBuffer.h"
#include "support/ProgramRun.h"
#include "view/ViewState.h"

using namespace testsupport;

// The twelve bytes are two lines of five letters and a newline each, and the line count of 2 shows
// that the newline at the end starts no third line.
TEST(Startup, TitleNamesTheFileAndTheFileIsLoaded) {
    std::string path = WriteFile("hello.txt", "hello\nworld\n");
    ProgramRun run({path});
    ASSERT_TRUE(run.Running());
    EXPECT_EQ(WindowText(run.Frame()), "MOXTII - " + path);
    EXPECT_EQ(FileBuffer.dataSize, 12u);
    EXPECT_EQ(ViewState.mode, ViewMode::Text);
    EXPECT_EQ(ViewState.lineCount, 2u);
    EXPECT_EQ(run.Close(), 0);
    // The buffer record is global and outlives the run, so it can still be read here, once Close
    // has returned the exit code.
    EXPECT_EQ(FileBuffer.base, nullptr) << "the close releases the file buffer";
}

TEST(Startup, WithoutAnArgumentTheTitleIsTheProgramName) {
    ProgramRun run;
    EXPECT_EQ(WindowText(run.Frame()), "Moxt II");
    EXPECT_EQ(fileName[0], 0);
    EXPECT_EQ(FileBuffer.dataSize, 0u);
    EXPECT_EQ(run.Close(), 0);
}

TEST(Startup, OnlyTheFirstArgumentCounts) {
    // The explicit length 3 keeps the zero byte and the b after it; built from the literal alone,
    // the string would stop at the zero and hold one byte.
    std::string a = WriteFile("first.bin", std::string("a\0b", 3));
    std::string b = WriteFile("second.txt", "text");
    ProgramRun run({a, b});
    EXPECT_EQ(WindowText(run.Frame()), "MOXTII - " + a);
    // The size tells the two files apart: 3 bytes for the first, 4 for the second.
    EXPECT_EQ(FileBuffer.dataSize, 3u);
    EXPECT_EQ(ViewState.mode, ViewMode::Hex);
    EXPECT_EQ(run.Close(), 0);
}

struct FailingStart {
    std::string argument;  // the first argument
    std::string caption;   // the caption of the box
};

class StartupFailure : public ::testing::TestWithParam<FailingStart> {};

// The box is dismissed before the wait for a visible frame, and the empty buffer and the normal
// Close then show that a failed load leaves a usable program with no file.
TEST_P(StartupFailure, ShowsError21WithTheArgumentAsCaptionAndKeepsRunning) {
    const FailingStart& c = GetParam();
    ProgramRun run({c.argument});
    layer_testing::MessageBoxInfo box = WaitForMessageBox();
    ASSERT_NE(box.hwnd, 0u);
    EXPECT_EQ(box.text, "Error 21 Cannot open File");
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.style, static_cast<ULONG>(MB_OK | MB_ICONHAND));
    ASSERT_TRUE(DismissMessageBox());
    ASSERT_TRUE(WaitUntil([&] { return WinIsWindowVisible(run.Frame()) != 0; }));
    EXPECT_EQ(FileBuffer.dataSize, 0u);
    EXPECT_TRUE(run.Running());
    EXPECT_EQ(run.Close(), 0);
}

// The cases are named by index, because test names may hold only letters, digits and underscores
// and must not be empty, which rules out the arguments themselves.
INSTANTIATE_TEST_SUITE_P(Cases, StartupFailure,
                         ::testing::Values(FailingStart{"/nonexistent/missing.txt", "/nonexistent/missing.txt"},
                                           FailingStart{"", ""},
                                           // A path that does not fit is refused whole, never cut into another path.
                                           FailingStart{std::string(300, 'x'), std::string(300, 'x')}),
                         [](const auto& info) { return std::to_string(info.index); });

// An empty argument still counts as one, so the box must be dismissed first, but the title stays
// as in a start without arguments.
TEST(Startup, EmptyArgumentKeepsTheProgramTitle) {
    ProgramRun run({""});
    ASSERT_TRUE(DismissMessageBox());
    ASSERT_TRUE(WaitUntil([&] { return WinIsWindowVisible(run.Frame()) != 0; }));
    EXPECT_EQ(WindowText(run.Frame()), "Moxt II");
    EXPECT_EQ(run.Close(), 0);
}

// A box shown while the window is being created belongs to the client, and
// a fatal one then closes the program without anything more done.
struct BoxAtStart {
    // Becomes part of the test name, so it must be unique and free of spaces and punctuation.
    const char* name;
    bool failReservation;  // the file buffer cannot be reserved
    std::vector<std::string> arguments;
    std::string caption, text;
    bool programEnds;  // by itself, once the box is dismissed
};

class StartupBox : public ::testing::TestWithParam<BoxAtStart> {};

TEST_P(StartupBox, IsOwnedByTheClientAndAFatalOneEndsTheProgram) {
    const BoxAtStart& c = GetParam();
    // Must come before the run is constructed, since the program reserves its buffer while
    // starting.
    if (c.failReservation) dos_testing::FailNextReservation();
    ProgramRun run(c.arguments);
    layer_testing::MessageBoxInfo box = WaitForMessageBox();
    ASSERT_NE(box.hwnd, 0u) << "waited for the box of " << c.name;
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.text, c.text);
    HWND client = run.Client();
    EXPECT_NE(client, 0u);
    EXPECT_EQ(WinQueryWindow(box.hwnd, QW_OWNER), client) << "the box is owned by the client";
    ASSERT_TRUE(DismissMessageBox());
    // After a fatal box the test only waits and never calls Close, so an exit proves that the
    // program ended by itself; otherwise the window must show and Close ends it.
    if (c.programEnds) {
        EXPECT_EQ(run.WaitForExit(), 0) << "the program closed by itself after the fatal box";
        EXPECT_EQ(FileBuffer.base, nullptr);
    } else {
        ASSERT_TRUE(WaitUntil([&] { return WinIsWindowVisible(run.Frame()) != 0; }));
        EXPECT_TRUE(run.Running());
        EXPECT_EQ(run.Close(), 0);
    }
}

// The first case names a missing file on purpose: trying to load it would bring up the Error 21
// box as well, and the program could not end after a single dismissal.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupBox,
    ::testing::Values(  // The file is never looked at: without a block nothing is loaded.
        BoxAtStart{"Reservation",
                   true,
                   {"/nonexistent/never-loaded.txt"},
                   "FATAL Error 31",
                   "Memory allocate Failed! Exit",
                   true},
        BoxAtStart{"ReservationWithoutAFile", true, {}, "FATAL Error 31", "Memory allocate Failed! Exit", true},
        BoxAtStart{"MissingFile",
                   false,
                   {"/nonexistent/at-start.txt"},
                   "/nonexistent/at-start.txt",
                   "Error 21 Cannot open File",
                   false}),
    [](const auto& info) { return std::string(info.param.name); });
