// The installed program: `cmake --install` into a temporary prefix, then
// PREFIX/bin/moxtii (not the build folder's) started on a private X server
// from a folder that holds a decoy help library. It shows the file, and F1
// shows help from PREFIX/share/moxtii, the installed library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "api.h"
#include "e2e/ViewerProcess.h"
#include "gpi/Gpi.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

// Panel 60 is what F1 in the main window shows first. Giving it another
// title in a library makes the title above the help window's text tell
// which library it shows.
bool RetitleF1Panel(const fs::path& library, const std::string& title) {
    std::string text = testsupport::ReadFile(library);
    size_t at = text.find("\n.panel 60 ");
    if (at == std::string::npos) return false;
    size_t end = text.find('\n', at + 1);
    text.replace(at, end - at, "\n.panel 60 " + title);
    std::ofstream(library, std::ios::binary | std::ios::trunc) << text;
    return true;
}

// A panel's title as the help window draws it above the text: bold, in
// the help text colour, on white.
Pattern RenderPanelTitle(const std::string& title) {
    const std::string font = "13.DejaVu Sans Bold";
    const gpi::FontInfo fi = gpi::QueryFontInfo(font);
    const LONG width = gpi::TextWidth(font, title, true) + 8, height = fi.ascender + fi.descender;
    gpi::Surface surface(width, height);
    HPS hps = gpi::CreatePresentationSpace(&surface, POINTL{0, 0}, {RECTL{0, 0, width, height}}, font);
    RECTL all{0, 0, width, height};
    WinFillRect(hps, &all, CLR_WHITE);
    gpi::DrawTextUtf8(hps, 0, fi.descender, title, SYSCLR_HELPTEXT);
    gpi::DestroyPresentationSpace(hps);
    Pattern p;
    p.width = width;
    p.height = height;
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) p.pixels.push_back(surface.Pixels()[y * width + x] & 0xFFFFFF);
    return p;
}

class InstalledViewer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start(1280, 1024)) << server_.error();
        folder_.Folder("config");
        folder_.Folder("cwd");
        std::string output;
        ASSERT_EQ(
            testsupport::RunProgram({"cmake", "--install", MOXTII_BINARY_DIR, "--prefix", prefix_.string()}, &output),
            0)
            << output;
        ASSERT_TRUE(fs::is_regular_file(prefix_ / "bin/moxtii"));
        ASSERT_TRUE(RetitleF1Panel(prefix_ / "share/moxtii/moxtii.hlp", "Help menu, installed"));
        // A library in the current folder must never be the one shown.
        fs::copy_file(MOXTII_BINARY_DIR "/moxtii.hlp", root_ / "cwd/moxtii.hlp");
        ASSERT_TRUE(RetitleF1Panel(root_ / "cwd/moxtii.hlp", "Help menu, current folder"));
    }
    void TearDown() override { server_.Stop(); }

    // The installed program, started in the decoy's folder, with data
    // folders that hold nothing (a moxtii package installed on this machine
    // must not answer for the prefix).
    Launch Installed() const {
        Launch launch;
        launch.program = (prefix_ / "bin/moxtii").string();
        launch.workingDir = (root_ / "cwd").string();
        launch.environment = {"XDG_DATA_HOME=" + (root_ / "nodata").string(),
                              "XDG_DATA_DIRS=" + (root_ / "nodata").string()};
        return launch;
    }

    testsupport::TempFolder folder_{"installed"};
    const fs::path& root_ = folder_.path();
    const fs::path prefix_ = root_ / "prefix";
    testsupport::Xvfb server_;
};

}  // namespace

TEST_F(InstalledViewer, ShowsTheFileAndF1ShowsTheInstalledHelp) {
    std::string path = folder_.Write("installed.txt", "installed line 1\ninstalled line 2\n");
    ViewerProcess viewer({path}, (root_ / "config").string(), ShowingFile(path), Installed());
    ASSERT_TRUE(viewer.Started()) << viewer.ErrorOutput();
    int x = 0, y = 0;
    const Pattern line = RenderDefaultText("installed line 1");
    EXPECT_TRUE(WaitUntil([&] { return FindPattern(SettledScreenshot(), line, &x, &y); })) << "the file is shown";
    testsupport::PressKeys("F1");
    ASSERT_TRUE(WaitForWindow("^MOXT II Help$")) << "the help window is \"" << ShownName("^MOXT II Help") << "\"";
    const testsupport::Screenshot shot = SettledScreenshot();
    EXPECT_TRUE(FindPattern(shot, RenderPanelTitle("Help menu, installed"), &x, &y))
        << "F1 shows panel 60 of PREFIX/share/moxtii/moxtii.hlp";
    EXPECT_FALSE(FindPattern(shot, RenderPanelTitle("Help menu, current folder"), &x, &y))
        << "the current folder's library is not used";
    testsupport::PressKeys("Escape");
    ASSERT_TRUE(KeyboardGoesTo(ShowingFile(path))) << "Escape closed the help window";
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

TEST_F(InstalledViewer, WithoutItsShareFolderHelpIsMissingThoughTheCurrentFolderHasALibrary) {
    fs::remove_all(prefix_ / "share/moxtii");
    std::string path = folder_.Write("nohelp.txt", "no help here\n");
    ViewerProcess viewer({path}, (root_ / "config").string(), ShowingFile(path), Installed());
    ASSERT_TRUE(viewer.Started()) << viewer.ErrorOutput();
    testsupport::PressKeys("F1");
    EXPECT_TRUE(WaitForWindow("^moxtii.hlp$")) << "error 12, with the library's name as its caption";
    EXPECT_TRUE(testsupport::FindWindowsByName("^MOXT II Help").empty()) << "no help window";
    testsupport::PressKeys("Return");
    ASSERT_TRUE(KeyboardGoesTo(ShowingFile(path))) << "Enter closed the box";
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}
