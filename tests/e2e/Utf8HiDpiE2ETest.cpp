// The real program with UTF-8 text and on a HiDPI screen, without a window
// manager and under openbox: the code page chosen in the font dialog, kept
// in the profile; and the whole program shown twice as large when the
// desktop says Xft.dpi: 192, unless MOXTII_SCALE says otherwise.
#include <gtest/gtest.h>

#include <string>

#include "e2e/Desktop.h"
#include "e2e/ViewerProcess.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"

using namespace e2e;

namespace {

// A private X server of the size the case needs, with openbox on it when
// the parameter is true.
class ViewerOnItsOwnServer : public ::testing::TestWithParam<bool> {
protected:
    void StartDesktop(int width, int height) {
        ASSERT_TRUE(server_.Start(width, height)) << server_.error();
        if (GetParam()) {
            ASSERT_TRUE(openbox_.Start()) << openbox_.error();
        }
    }
    void TearDown() override {
        openbox_.Stop();
        server_.Stop();
    }
    std::string Fixture(const std::string& name, const std::string& bytes) { return folder_.Write(name, bytes); }
    std::string Config() const { return folder_.Folder("config"); }
    void SaveScreen(const std::string& what) const { e2e::SaveScreen(what + (GetParam() ? "-wm" : "-nowm")); }

    testsupport::TempFolder folder_{"e2e-utf8dpi"};
    testsupport::Xvfb server_;
    Openbox openbox_;
};

}  // namespace

TEST_P(ViewerOnItsOwnServer, UtfEightChosenInTheFontDialogDrawsEachSequenceAsOneCharacterAndIsKept) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop(1280, 1024));
    // 16 bytes, so that the line is also the first hex row.
    const std::string bytes = "M\xC3\xB6ller 1234567\n";
    ASSERT_EQ(bytes.size(), 16u);
    const std::string path = Fixture("moeller.txt", bytes);
    const std::string title = ShowingFile(path);
    const Pattern line = RenderTerminusDirectly(U"Möller 1234567");
    ASSERT_EQ(line.width, 14 * 8) << "FreeType draws the line from the 8 by 16 strike";
    int x = 0, y = 0;
    {
        StartCase("the first run, where UTF-8 is chosen");
        ViewerProcess viewer({path}, Config(), title);
        ASSERT_TRUE(viewer.Started());
        SettledScreenshot();
        // Options / Fonts..., Terminus (its first letter), its 12-point
        // (16-pixel) size, the third of its sizes, UTF-8, OK.
        ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("alt+o", "t"));
        ASSERT_TRUE(WaitForWindow("^Font$", 5000));
        ASSERT_TRUE(KeyboardGoesTo("^Font$"));
        // Typed once the dialog is drawn and still: typed as soon as it had
        // the keyboard, Tab and Down went to the Style list, not the sizes.
        SettledScreenshot();
        testsupport::PressKeys("T Tab Tab Home Down Down alt+u");
        SettledScreenshot();
        SaveScreen("utf8-dialog");
        testsupport::PressKeys("Return");
        ASSERT_TRUE(WaitForPattern(line, &x, &y)) << "\"Möller\" is six characters of the 8 by 16 font";
        SaveScreen("utf8");
        ASSERT_TRUE(KeyboardGoesTo(title)) << "OK closed the Font dialog";
        EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
    }
    StartCase("the second run, with the code page kept");
    ViewerProcess again({path}, Config(), title);
    ASSERT_TRUE(again.Started());
    int ax = 0, ay = 0;
    EXPECT_TRUE(WaitForPattern(line, &ax, &ay)) << "the profile keeps the code page with the font";
    EXPECT_EQ(ax, x);
    EXPECT_EQ(ay, y);
    // Hex mode: one character per byte in code page 850, C3 B6 included.
    testsupport::PressKeys("alt+x");
    const std::string row = HexRow(0, bytes);
    ASSERT_NE(row.find("4D C3 B6 6C"), std::string::npos) << row;
    EXPECT_TRUE(WaitForPattern(RenderHexText(row), &ax, &ay)) << "hex mode shows \"C3 B6\" and two characters for them";
    SaveScreen("utf8-hex");
    EXPECT_EQ(again.CloseByMenu(), 0) << again.ErrorOutput();
}

// Each case a launch on a screen of 2560 by 2048 with Xft.dpi: 192: the
// scale the desktop's dots per inch choose, and MOXTII_SCALE=1 choosing
// the usual size instead.
TEST_P(ViewerOnItsOwnServer, AtXftDpi192WindowTextAndMenusAreTwiceAsLargeUnlessMoxtiiScaleSaysOtherwise) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop(2560, 2048));
    const std::string resources = Fixture("resources", "Xft.dpi: 192\n");
    ASSERT_EQ(testsupport::RunProgram({"xrdb", "-merge", resources}), 0) << "xrdb loads the resource";
    const std::string bytes = "ABCDEFGHIJKLMNOP";
    const std::string path = Fixture("sixteen.txt", bytes);
    const struct {
        const char* what;
        const char* environment;
        int scale;
    } cases[] = {
        {"scale 2 from Xft.dpi", "MOXTII_SCALE=", 2},
        {"MOXTII_SCALE=1 over Xft.dpi", "MOXTII_SCALE=1", 1},
    };
    int menuWidth = 0, menuHeight = 0;  // the File menu's, in the program's own pixels
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartCase(c.what);
        const int s = c.scale;
        Launch launch;
        launch.environment = {c.environment};
        ViewerProcess viewer({path}, Config(), ShowingFile(path), launch);
        ASSERT_TRUE(viewer.Started());
        auto windows = testsupport::FindWindowsByName(ShowingFile(path));
        ASSERT_EQ(windows.size(), 1u);
        WindowGeometry g;
        ASSERT_TRUE(QueryWindowGeometry(windows[0], &g));
        // Its usual size is 70% of the screen the program sees: 2560 by
        // 2048 divided by the scale.
        EXPECT_EQ(g.width, s * (2560 / s * 7 / 10));
        EXPECT_EQ(g.height, s * (2048 / s * 7 / 10));

        testsupport::PressKeys("alt+x");
        int x = 0, y = 0;
        testsupport::Screenshot shot;
        ASSERT_TRUE(WaitForPattern(Scaled(RenderHexText(HexRow(0, bytes)), s), &x, &y, kWaitMs, &shot))
            << "the first text row is the 8 by 16 glyphs, each pixel " << s << " by " << s;
        const std::string row = HexRow(0, bytes);
        const std::u32string asText(row.begin(), row.end());
        int fx = 0, fy = 0;
        EXPECT_TRUE(FindPattern(shot, RenderTerminusDirectly(asText, s), &fx, &fy)) << "as FreeType draws them, scaled";
        EXPECT_GE(x, g.x);
        EXPECT_LT(y, g.y + s * 60) << "in the first row of the page";
        SaveScreen("hidpi-scale" + N(s));

        // The menu bar: the band between the title bar and the page, found
        // up from the page's top in a column right of the text and of the
        // titles.
        const int column = g.x + s * 760;
        int pageTop = -1;
        for (int top = g.y + 1; top < g.y + g.height / 4 && pageTop < 0; ++top) {
            bool white = true;
            for (int k = 0; k < 20 && white; ++k) white = shot.At(column, top + k) == 0xFFFFFFu;
            if (white) pageTop = top;
        }
        ASSERT_GT(pageTop, g.y) << "the page is found";
        int r = pageTop - 1;
        for (const uint32_t separator = shot.At(column, r); r > g.y && shot.At(column, r) == separator;) --r;
        const int bandBottom = r;
        for (const uint32_t band = shot.At(column, r); r > g.y && shot.At(column, r - 1) == band;) --r;
        const int bandTop = r;
        ASSERT_GT(bandBottom - bandTop, s * 12) << "and it is " << s << " times as high as usual";
        // "File" is the first title, from a few of the program's pixels in:
        // a click at its scaled place opens its menu below the band, as
        // large as at any other scale, where "o" is Open...
        const int menus = ShownMenus();  // openbox shows windows of its own beside the desktop's
        ASSERT_TRUE(testsupport::ClickAt(g.x + s * 16, (bandTop + bandBottom) / 2));
        ASSERT_TRUE(WaitUntil([&] { return ShownMenus() == menus + 1; })) << "waited for the click to open a menu";
        int mx = 0, my = 0, mw = 0, mh = 0;
        ASSERT_TRUE(TopMenuRect(&mx, &my, &mw, &mh));
        EXPECT_GE(mx, g.x);
        EXPECT_LT(mx, g.x + s * 16) << "the menu starts at its title";
        EXPECT_GE(my, bandTop);
        EXPECT_LE(my, bandBottom + s * 4) << "the menu hangs from the menu bar";
        EXPECT_EQ(mw % s, 0);
        EXPECT_EQ(mh % s, 0);
        if (menuWidth == 0) {
            menuWidth = mw / s;
            menuHeight = mh / s;
        } else {
            EXPECT_EQ(mw / s, menuWidth) << "the menu is the same in the program's own pixels";
            EXPECT_EQ(mh / s, menuHeight);
        }
        SettledScreenshot();
        SaveScreen("hidpi-menu-scale" + N(s));
        testsupport::PressKeys("o");
        EXPECT_TRUE(WaitForWindow("^Open$")) << "the File menu opened at the click";
        testsupport::PressKeys("Escape");
        ASSERT_TRUE(KeyboardGoesTo(ShowingFile(path))) << "Escape closed the Open dialog";
        EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ViewerOnItsOwnServer, ::testing::Values(false, true), DesktopName);
