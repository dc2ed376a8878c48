// The real program on a private X server: started on fixture files, driven
// with xdotool, checked in screenshots.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "api.h"
#include "e2e/Desktop.h"
#include "e2e/ViewerProcess.h"
#include "gpi/Gpi.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"

using namespace e2e;

namespace {

// Waits until the screen has settled with the pattern on it; its place and
// the screenshot.
bool Shows(const Pattern& pattern, int* x, int* y, testsupport::Screenshot* shot = nullptr) {
    testsupport::Screenshot local;
    testsupport::Screenshot& s = shot ? *shot : local;
    return WaitUntil([&] { return FindPattern(s = SettledScreenshot(), pattern, x, y); });
}

// The reads of a profile folder's profile.ini, as inotify reports them:
// whether a process has read the file since it was last replaced (every
// write replaces it by a rename). Watching starts at construction.
class ProfileReads {
public:
    explicit ProfileReads(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        std::filesystem::create_directories(folder);
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_NOWRITE);
    }
    ~ProfileReads() {
        if (fd_ >= 0) close(fd_);
    }
    ProfileReads(const ProfileReads&) = delete;
    ProfileReads& operator=(const ProfileReads&) = delete;

    // Waits until the file has been replaced and then read.
    bool WaitForReadAfterReplace() {
        return fd_ >= 0 && WaitUntil([&] {
                   alignas(inotify_event) char buffer[4096];
                   for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
                       for (char* p = buffer; p < buffer + n;) {
                           const auto* e = reinterpret_cast<const inotify_event*>(p);
                           if (e->len > 0 && std::strcmp(e->name, "profile.ini") == 0) {
                               if (e->mask & IN_MOVED_TO) replaced_ = true;
                               if ((e->mask & IN_CLOSE_NOWRITE) && replaced_) read_ = true;
                           }
                           p += sizeof(inotify_event) + e->len;
                       }
                   return read_;
               });
    }

private:
    int fd_;
    bool replaced_ = false;  // a rename put a new profile.ini in place
    bool read_ = false;      // and a process has read it since
};

// One X server and one folder for all the cases.
class ViewerE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new testsupport::Xvfb();
        started_ = server_->Start(1280, 1024);
        folder_ = new testsupport::TempFolder("e2e");
    }
    static void TearDownTestSuite() {
        delete server_;
        delete folder_;
    }
    void SetUp() override { ASSERT_TRUE(started_) << server_->error(); }

    static std::string Fixture(const std::string& name, const std::string& bytes) {
        return folder_->Write(name, bytes);
    }
    // A folder for the cases' own (made when it is not there yet).
    static std::string Folder(const std::string& name) { return folder_->Folder(name); }
    static std::string Config() { return Folder("config"); }

    static testsupport::Xvfb* server_;
    static bool started_;
    static testsupport::TempFolder* folder_;
};

testsupport::Xvfb* ViewerE2E::server_ = nullptr;
bool ViewerE2E::started_ = false;
testsupport::TempFolder* ViewerE2E::folder_ = nullptr;

}  // namespace

TEST_F(ViewerE2E, AHexFileShowsItsRowOnTheEightPixelGridBlackOnWhite) {
    std::string bytes("ABCDEFGHIJKLMN\x7F", 15);
    bytes += '\0';
    std::string path = Fixture("sixteen.bin", bytes);
    ViewerProcess viewer({path}, Config(), ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    testsupport::Screenshot shot;
    int x = 0, y = 0;
    Pattern row = RenderHexText(HexRow(0, bytes));
    ASSERT_EQ(row.width, 85 * 8) << "every byte of the row is 8 pixels wide";
    const bool shown = Shows(row, &x, &y, &shot);
    SaveScreen("hex");
    ASSERT_TRUE(shown) << "the hex row appears exactly as drawn in System Monospaced";
    // The page's background is white and the text black.
    EXPECT_EQ(shot.At(x + row.width + 20, y + 8), 0xFFFFFFu);
    EXPECT_EQ(shot.At(x + 2, y + 40), 0xFFFFFFu) << "nothing below the only row";
    bool black = false;
    for (int i = 0; i < row.width && !black; ++i)
        for (int j = 0; j < row.height && !black; ++j) black = shot.At(x + i, y + j) == 0x000000u;
    EXPECT_TRUE(black);
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

TEST_F(ViewerE2E, OpenFromTheMenuPageDownAndSwitchModes) {
    // Lines of exactly 16 bytes, so that a text line is also a hex row.
    std::string text;
    for (int i = 0; i < 400; ++i) {
        char line[17];
        std::snprintf(line, sizeof line, "row %04d abcdef\n", i);
        text += line;
    }
    std::string path = Fixture("rows.txt", text);
    ViewerProcess viewer({}, Config(), "^Moxt II$");
    ASSERT_TRUE(viewer.Started());
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("alt+f", "o"));
    ASSERT_TRUE(WaitForWindow("^Open$"));
    ASSERT_TRUE(KeyboardGoesTo("^Open$"));
    testsupport::TypeText(path);
    testsupport::PressKeys("Return");
    ASSERT_TRUE(WaitForWindow(ShowingFile(path))) << "the title names the file";
    // Next once the first page is shown and the main window has the keyboard.
    testsupport::Screenshot first, text1;
    int x = 0, y = 0;
    ASSERT_TRUE(Shows(RenderDefaultText(text.substr(0, 15)), &x, &y, &first)) << "waited for the first page";
    ASSERT_TRUE(KeyboardGoesTo(ShowingFile(path)));
    testsupport::PressKeys("Next");
    ASSERT_TRUE(ScreenChangesFrom(first, "the page after Next", &text1));
    // Which row is at the top after a page: find it in text mode.
    int topRow = -1, bestY = 1 << 30;
    for (int i = 0; i < 120; ++i) {
        int px, py;
        if (FindPattern(text1, RenderDefaultText(text.substr(i * 16, 15)), &px, &py) && py < bestY) {
            bestY = py;
            topRow = i;
        }
    }
    ASSERT_GT(topRow, 0) << "page down moved the view";
    testsupport::PressKeys("alt+x");
    const bool hex = Shows(RenderHexText(HexRow(topRow * 16, text.substr(topRow * 16, 16))), &x, &y);
    SaveScreen("modes");
    EXPECT_TRUE(hex) << "hex mode keeps the place: the same row is at the top";
    EXPECT_LT(y, bestY + 20);
    testsupport::PressKeys("alt+a");
    int bx = -1, by = -1;
    EXPECT_TRUE(Shows(RenderDefaultText(text.substr(topRow * 16, 15)), &bx, &by)) << "back in text mode";
    EXPECT_EQ(by, bestY);
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

TEST_F(ViewerE2E, SeekFromTheMenuFindsAndMovesTheView) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "plain line number " + std::to_string(i) + "\n";
    text += "here is the needle we look for\n";
    for (int i = 0; i < 50; ++i) text += "more filler text " + std::to_string(i) + "\n";
    std::string path = Fixture("needle.txt", text);
    ViewerProcess viewer({path}, Config(), ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    testsupport::PressKeys("alt+s");
    ASSERT_TRUE(WaitForWindow("^Seek$"));
    ASSERT_TRUE(KeyboardGoesTo("^Seek$"));
    testsupport::TypeText("needle");
    testsupport::PressKeys("Return");
    testsupport::Screenshot shot;
    int x, y, fx, fy;
    const bool hit = Shows(RenderDefaultText("here is the needle we look for"), &x, &y, &shot);
    SaveScreen("seek");
    ASSERT_TRUE(hit) << "the view moved to the hit";
    EXPECT_FALSE(FindPattern(shot, RenderDefaultText("plain line number 10"), &fx, &fy))
        << "the start of the file is gone";
    testsupport::PressKeys("Escape");
    ASSERT_TRUE(KeyboardGoesTo(ShowingFile(path))) << "Escape closed the Seek dialog";
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

TEST_F(ViewerE2E, AFontChosenInTheDialogIsUsedAgainAfterARestart) {
    std::string path = Fixture("font.txt", "The quick brown fox jumps over the lazy dog\nsecond line\n");
    std::string config = Folder("font-config");
    std::string title = ShowingFile(path);
    const Pattern line = RenderDefaultText("The quick brown fox jumps over the lazy dog");
    int x = 0, y = 0, fx, fy;
    {
        StartCase("the first run, where the font is chosen");
        ViewerProcess viewer({path}, config, title);
        ASSERT_TRUE(viewer.Started());
        ASSERT_TRUE(Shows(line, &x, &y)) << "first run: the default proportional font";
        // Options / Fonts..., then the Terminus family (its first letter in the
        // family list), OK.
        ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("alt+o", "t"));
        ASSERT_TRUE(WaitForWindow("^Font$", 5000));
        ASSERT_TRUE(KeyboardGoesTo("^Font$"));
        const testsupport::Screenshot dialog = SettledScreenshot();
        testsupport::PressKeys("T");
        ASSERT_TRUE(ScreenChangesFrom(dialog, "Terminus chosen in the family list"));
        testsupport::PressKeys("Return");
        ASSERT_TRUE(KeyboardGoesTo(title)) << "OK closed the Font dialog";
        ASSERT_TRUE(WaitUntil([&] { return !FindPattern(SettledScreenshot(), line, &fx, &fy); }))
            << "waited for the page in the font chosen";
        EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
    }
    StartCase("the second run, in the font kept");
    ViewerProcess again({path}, config, title);
    ASSERT_TRUE(again.Started());
    // A bitmap font: the first row's text is pure black on white, no grey edges.
    testsupport::Screenshot shot;
    int black = 0, grey = 0, white = 0;
    auto count = [&] {
        black = grey = white = 0;
        for (int j = y; j < y + 16; ++j)
            for (int i = x; i < x + 300; ++i) {
                uint32_t p = shot.At(i, j);
                if (p == 0x000000u)
                    ++black;
                else if (p == 0xFFFFFFu)
                    ++white;
                else
                    ++grey;
            }
    };
    const bool drawn = WaitUntil([&] {
        shot = SettledScreenshot();
        count();
        return black > 100 && white > 100;
    });
    SaveScreen("font");
    ASSERT_TRUE(drawn) << "waited for the first row, black text on the white page";
    EXPECT_FALSE(FindPattern(shot, line, &fx, &fy));
    EXPECT_GT(black, 100) << "the text is drawn";
    EXPECT_EQ(grey, 0) << "in the crisp monospaced bitmap font chosen";
    EXPECT_EQ(again.CloseByMenu(), 0) << again.ErrorOutput();
}

TEST_F(ViewerE2E, TheHelpIndexFromTheMenuAndALinkFollowed) {
    std::string path = Fixture("help.txt", "help me\n");
    ViewerProcess viewer({path}, Config(), ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    // Enter chooses the item the keyboard selects as the menu opens, the
    // first one, Help index: its letter is the Help title's own.
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("alt+h", "Return"));
    ASSERT_TRUE(WaitForWindow("^MOXT II Help$")) << "the help window bears the program's help title";
    ASSERT_TRUE(KeyboardGoesTo("^MOXT II Help$"));
    const testsupport::Screenshot index = SettledScreenshot();
    testsupport::PressKeys("Return");  // the first index entry
    testsupport::Screenshot entry, marked, linked;
    ASSERT_TRUE(ScreenChangesFrom(index, "the index entry's panel", &entry));
    EXPECT_NE(entry.pixels, index.pixels) << "the index entry opened its panel";
    EXPECT_EQ(ShownName("^MOXT II Help"), "MOXT II Help") << "whatever the window shows";
    testsupport::PressKeys("Tab");  // marks the panel's first link
    ASSERT_TRUE(ScreenChangesFrom(entry, "the panel's first link marked", &marked));
    testsupport::PressKeys("Return");
    ASSERT_TRUE(ScreenChangesFrom(marked, "the panel the link leads to", &linked));
    EXPECT_NE(linked.pixels, marked.pixels) << "the link led to another panel";
    EXPECT_EQ(ShownName("^MOXT II Help"), "MOXT II Help");
    SaveScreen("help");
    testsupport::PressKeys("Escape");
    ASSERT_TRUE(KeyboardGoesTo(ShowingFile(path))) << "Escape closed the help window";
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

TEST(ViewerWithoutDisplay, SaysSoOnStandardErrorAndExitsNonzero) {
    std::string output;
    int code = testsupport::RunProgram({"sh", "-c",
                                        "env -u DISPLAY -u WAYLAND_DISPLAY '" MOXTII_BINARY_DIR
                                        "/moxtii' /etc/hostname 2>&1 >/dev/null; echo \"exit=$?\""},
                                       &output);
    EXPECT_EQ(code, 0);
    EXPECT_NE(output.find("cannot open a display"), std::string::npos) << output;
    EXPECT_EQ(output.find("exit=0"), std::string::npos) << output;
}

TEST_F(ViewerE2E, AnotherProgramsChangeOfTheProfileShowsAtTheNextPaint) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "profile line " + std::to_string(i) + "\n";
    std::string path = Fixture("profile.txt", text);
    std::string config = Folder("shared-config");
    ViewerProcess viewer({path}, config, ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    int x = 0, y = 0;
    ASSERT_TRUE(Shows(RenderDefaultText("profile line 0"), &x, &y));
    const int probeX = x + 600, probeY = y + 8;  // page background right of the text
    ASSERT_EQ(SettledScreenshot().At(probeX, probeY), 0xFFFFFFu);

    // Another program writes the colours: black on yellow.
    ProfileReads reads(config + "/moxtii");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    LONG colours[2] = {CLR_BLACK, CLR_YELLOW};
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "MOXT ViewerII", "Color", colours, sizeof colours));
    ASSERT_TRUE(reads.WaitForReadAfterReplace()) << "waited for the viewer to read the profile written";
    const testsupport::Screenshot read = SettledScreenshot();
    EXPECT_EQ(read.At(probeX, probeY), 0xFFFFFFu) << "no repaint is forced";
    testsupport::PressKeys("Down");  // the next paint
    testsupport::Screenshot painted;
    ASSERT_TRUE(ScreenChangesFrom(read, "the page after Down", &painted));
    EXPECT_EQ(painted.At(probeX, probeY), gpi::ColorToRgb(CLR_YELLOW) & 0xFFFFFF)
        << "the new background shows at the next paint";
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

namespace {
// The most memory a viewer may hold at once, in KiB: 200 MiB, and three
// times that in a sanitizer build, whose shadow memory and freed-block
// quarantine the program's own figure does not include.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kPeakKiB = 3 * 200 * 1024;
#else
constexpr long kPeakKiB = 200 * 1024;
#endif

// Black pixels inside the viewer's window: within the box around what is
// not the (black) root window.
int BlackInsideTheWindow(const testsupport::Screenshot& shot) {
    int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.At(x, y) != 0x000000u)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    int black = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) black += shot.At(x, y) == 0x000000u;
    return black;
}
}  // namespace

namespace {

// The "Font" entry as the viewer stores it (little-endian FATTRS fields),
// with a line height far beyond any screen, after a damaged save or a hand
// edit.
std::vector<BYTE> FontEntry(const char* face, LONG height) {
    std::vector<BYTE> e(56, 0);
    e[0] = 56;
    std::memcpy(e.data() + 8, face, std::strlen(face));
    for (int i = 0; i < 4; ++i) e[44 + i] = static_cast<BYTE>(static_cast<ULONG>(height) >> (8 * i));
    return e;
}

struct HostileFontCase {
    const char* name;
    const char* face;
    LONG height;
};

class HostileFont : public ViewerE2E, public ::testing::WithParamInterface<HostileFontCase> {};

}  // namespace

TEST_P(HostileFont, TheViewerStartsPaintsTheTextAsLargeAsAScreenShowsAndCloses) {
    const HostileFontCase& c = GetParam();
    std::string path = Fixture("hostile-font.txt", "MMMM\nWWWW\n");
    std::string config = Folder(std::string("hostile-config-") + c.name);
    std::vector<BYTE> entry = FontEntry(c.face, c.height);
    ASSERT_TRUE(WriteProfileEntryIn(config, "MOXT ViewerII", "Font", entry.data(), static_cast<ULONG>(entry.size())));
    ViewerProcess viewer({path}, config, ShowingFile(path));
    ASSERT_TRUE(viewer.Started()) << viewer.ErrorOutput();
    int black = 0;
    WaitUntil([&] { return (black = BlackInsideTheWindow(SettledScreenshot())) > 20000; });
    EXPECT_GT(black, 20000) << "the text is drawn large";
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
    EXPECT_LT(viewer.PeakKiB(), kPeakKiB) << "peak memory in KiB";
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, HostileFont,
    ::testing::Values(HostileFontCase{"Named20000", "DejaVu Sans Mono", 20000},
                      HostileFontCase{"Named55000", "DejaVu Sans Mono", 55000},
                      HostileFontCase{"Named60000", "DejaVu Sans Mono", 60000},
                      HostileFontCase{"NamedLongMax", "DejaVu Sans Mono", 0x7FFFFFFF},
                      HostileFontCase{"Unnamed20000", "", 20000}, HostileFontCase{"Unnamed55000", "", 55000},
                      HostileFontCase{"Unnamed60000", "", 60000}, HostileFontCase{"UnnamedLongMax", "", 0x7FFFFFFF}),
    [](const ::testing::TestParamInfo<HostileFontCase>& info) { return std::string(info.param.name); });

TEST_F(ViewerE2E, AFontSizeNoScreenShowsArrivingFromAnotherProgramIsDrawnAndTheViewerCloses) {
    std::string path = Fixture("hostile-running.txt", "MMMM\nWWWW\n");
    std::string config = Folder("hostile-config-running");
    ViewerProcess viewer({path}, config, ShowingFile(path));
    ASSERT_TRUE(viewer.Started()) << viewer.ErrorOutput();
    int x = 0, y = 0;
    ASSERT_TRUE(Shows(RenderDefaultText("MMMM"), &x, &y)) << "first in the default font";
    std::vector<BYTE> entry = FontEntry("DejaVu Sans Mono", 60000);
    ASSERT_TRUE(WriteProfileEntryIn(config, "MOXT ViewerII", "Font", entry.data(), static_cast<ULONG>(entry.size())));
    // The change shows at the next paint; a key is sent until it has.
    int black = 0;
    for (int attempt = 0; attempt < 10 && black <= 20000; ++attempt) {
        testsupport::PressKeys(attempt % 2 ? "Up" : "Down");
        black = BlackInsideTheWindow(SettledScreenshot());
    }
    EXPECT_GT(black, 20000) << "the text is drawn large after the change";
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
    EXPECT_LT(viewer.PeakKiB(), kPeakKiB) << "peak memory in KiB";
}
