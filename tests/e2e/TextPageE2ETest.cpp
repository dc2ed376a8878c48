// The text page of the real program on a real desktop, each case without a
// window manager and under openbox: HEX then ASCII gives back the screen the
// program started with (the page, with fonts that have leading too, and the
// vertical slider the start sized), and the Down key walks a file whose lines
// end in a carriage return alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "api.h"
#include "e2e/Desktop.h"
#include "e2e/ViewerProcess.h"
#include "gpi/Gpi.h"
#include "support/Xvfb.h"

using namespace e2e;

namespace {

class TextPage : public DesktopTest {
protected:
    TextPage() : DesktopTest("page") {}
};

// A text-mode font in the profile: its face and its max baseline extent.
struct FontCase {
    const char* name;
    const char* face;  // null: the program's default font
    LONG height;
};

// The metrics of the font as the layer opens it.
FONTMETRICS MetricsOf(const FATTRS& font) {
    gpi::Surface surface(16, 16);
    HPS hps = gpi::CreatePresentationSpace(&surface, POINTL{0, 0}, {RECTL{0, 0, 16, 16}}, "");
    GpiCreateLogFont(hps, nullptr, 10, &font);
    GpiSetCharSet(hps, 10);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    gpi::DestroyPresentationSpace(hps);
    return fm;
}

}  // namespace

// HEX then ASCII puts back exactly the screen the program started with: the
// same text page (nothing of the hex page left between the rows, with a font
// that has leading too) and the same vertical slider, which the start sizes
// for the page shown as a mode switch does.
TEST_P(TextPage, HexThenAsciiGivesBackTheScreenOfTheStart) {
    const FontCase cases[] = {{"DefaultFont", nullptr, 0}, {"Courier", "Courier", 20}, {"TmsRmn", "Tms Rmn", 24}};
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + " gjpqy |||| the quick brown fox\n";
    const std::string firstLine = text.substr(0, text.find('\n'));
    for (const FontCase& c : cases) {
        StartCase(c.name);
        SCOPED_TRACE(c.name);
        std::string path = Fixture(std::string("switch-") + c.name + ".txt", text);
        std::string config = Folder(std::string("switch-config-") + c.name);
        Pattern first = RenderDefaultText(firstLine);
        if (c.face) {
            FATTRS font{};
            font.usRecordLength = sizeof(FATTRS);
            std::snprintf(font.szFacename, sizeof font.szFacename, "%s", c.face);
            font.lMaxBaselineExt = c.height;
            // The font must be one whose rows have leading above the character cells.
            const FONTMETRICS fm = MetricsOf(font);
            ASSERT_GT(fm.lExternalLeading, 0) << c.face << " " << c.height;
            // Down to the baseline: the ink of tall glyphs on the next row
            // (the bars) reaches up into the descent of the first.
            first = RenderText(firstLine, font);
            first.height -= fm.lMaxDescender;
            first.pixels.resize(static_cast<size_t>(first.width) * first.height);
            // The profile's layout is the record's, little-endian.
            ASSERT_TRUE(WriteProfileEntryIn(config, "MOXT ViewerII", "Font", &font, sizeof font));
        }
        ViewerProcess viewer({path}, config, ShowingFile(path));
        ASSERT_TRUE(viewer.Started());
        // The start's screen once its first page is drawn (the slider is
        // sized in the same paint) and the screen no longer changes.
        int x = 0, y = 0;
        ASSERT_TRUE(WaitForPattern(first, &x, &y)) << "waited for the first page in the profile's font";
        const testsupport::Screenshot start = SettledScreenshot();
        SaveScreen(std::string("switch-") + c.name + "-start");
        testsupport::PressKeys("alt+x");
        const Pattern hexRow = RenderHexText(HexRow(0, text.substr(0, 16)));
        ASSERT_TRUE(WaitForPattern(hexRow, &x, &y)) << "waited for the hex page";
        testsupport::PressKeys("alt+a");
        testsupport::Screenshot back;
        WaitUntil([&] { return (back = SettledScreenshot()).pixels == start.pixels; });
        SaveScreen(std::string("switch-") + c.name + "-back");
        ASSERT_EQ(back.pixels.size(), start.pixels.size());
        int differing = 0, firstX = -1, firstY = -1;
        for (size_t i = 0; i < back.pixels.size(); ++i)
            if (back.pixels[i] != start.pixels[i] && differing++ == 0) {
                firstX = static_cast<int>(i % back.width);
                firstY = static_cast<int>(i / back.width);
            }
        EXPECT_EQ(differing, 0) << "pixels that differ from the start, the first at " << firstX << "," << firstY;
        EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
    }
}

TEST_P(TextPage, TwentyDownKeysInAFileOfCarriageReturnsBringLineFortyOnScreen) {
    // Lines ended by a carriage return alone, as classic Mac text has them.
    auto lineText = [](int n) {
        char line[32];
        std::snprintf(line, sizeof line, "cr line %04d", n);
        return std::string(line);
    };
    std::string text;
    for (int n = 1; n <= 300; ++n) text += lineText(n) + "\r";
    std::string path = Fixture("returns.txt", text);
    ViewerProcess viewer({path}, Config(), ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    int x = 0, y = 0, topY = 0;
    testsupport::Screenshot shot;
    ASSERT_TRUE(WaitForPattern(RenderDefaultText(lineText(1)), &x, &y, kWaitMs, &shot)) << "waited for the first page";
    shot = SettledScreenshot();
    // One key at a time: a key that comes while a repaint is pending is
    // dropped, so each waits for the page it moved to.
    for (int i = 1; i <= 20; ++i) {
        testsupport::PressKeys("Down");
        ASSERT_TRUE(ScreenChangesFrom(shot, "the page after Down " + std::to_string(i), &shot));
    }
    SaveScreen("returns");
    ASSERT_TRUE(FindPattern(shot, RenderDefaultText(lineText(21)), &x, &topY)) << "line 21 is on screen";
    EXPECT_TRUE(FindPattern(shot, RenderDefaultText(lineText(40)), &x, &y)) << "line 40 is on screen";
    EXPECT_GT(y, topY);
    EXPECT_FALSE(FindPattern(shot, RenderDefaultText(lineText(20)), &x, &y)) << "line 21 is the top line";
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Desktops, TextPage, ::testing::Values(false, true), DesktopName);
