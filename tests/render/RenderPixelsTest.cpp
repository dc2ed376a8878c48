// Pages rendered through a real presentation space with the real fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "RecordingSurface.h"
#include "gpi/Gpi.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGreen = 0x00FF00;

struct Window {
    Window(LONG w, LONG h) : surface(w, h), client{0, 0, w, h} {
        hps = gpi::CreatePresentationSpace(&surface, {0, 0}, {client}, "");
        // Something the page must cover everywhere.
        WinFillRect(hps, &client, CLR_GREEN);
    }
    ~Window() { gpi::DestroyPresentationSpace(hps); }
    FONTMETRICS Paint() {
        FillHexFontAttrs();
        const FONTMETRICS fm = SelectViewFont(hps, ViewState.mode);
        RenderPage(hps, client, fm);
        GpiDeleteSetId(hps, VIEW_FONT_ID);
        return fm;
    }
    int Count(LONG x0, LONG y0, LONG x1, LONG y1, uint32_t rgb) const {
        int n = 0;
        for (LONG y = y0; y < y1; ++y)
            for (LONG x = x0; x < x1; ++x) n += surface.At(x, y) == rgb;
        return n;
    }
    int Everywhere(uint32_t rgb) const { return Count(0, 0, client.xRight, client.yTop, rgb); }

    gpi::Surface surface;
    RECTL client;
    HPS hps;
};

std::string Png(const char* name) { return std::string(MOXTII_BINARY_DIR) + "/" + name; }

TEST(PagePixels, HexRowsSitOnTheEightPixelGrid) {
    std::string data;
    for (int i = 0; i < 256; ++i) data += static_cast<char>(i);
    Page page(data, ViewMode::Hex);
    Window w(720, 300);
    const FONTMETRICS fm = w.Paint();
    EXPECT_EQ(fm.lAveCharWidth, 8);
    EXPECT_EQ(fm.lMaxBaselineExt, 16);
    gpi::WritePng(w.surface, Png("render_hex.png"));

    EXPECT_EQ(w.Everywhere(kGreen), 0);
    // Crisp black on white: no other colour anywhere.
    EXPECT_EQ(w.Everywhere(kWhite) + w.Everywhere(kBlack), 720 * 300);
    // The first row, cell by cell: ink exactly where the row has a character.
    const std::string row = "0000 0000  = 00 01 02 03  04 05 06 07 . 08 09 0A 0B  0C 0D 0E 0F  ";
    for (size_t c = 0; c < row.size(); ++c) {
        const LONG x = 3 + 8 * static_cast<LONG>(c);
        const int ink = w.Count(x, 284, x + 8, 300, kBlack);
        if (row[c] == ' ') {
            EXPECT_EQ(ink, 0) << "column " << c;
        } else {
            EXPECT_GT(ink, 0) << "column " << c;
        }
    }
    EXPECT_EQ(w.Count(0, 0, 3, 300, kBlack), 0);              // the margin
    EXPECT_EQ(w.Count(0, 0, 720, 300 - 16 * 16, kBlack), 0);  // below the sixteen rows
}

TEST(PagePixels, TextPageIsBlackOnWhiteInTheDefaultFont) {
    Page page("Hello, world!\n\tindented line\nThe third line, somewhat longer than the others.\n");
    Window w(400, 120);
    const FONTMETRICS fm = w.Paint();
    EXPECT_STREQ(fm.szFamilyname, "DejaVu Sans");
    gpi::WritePng(w.surface, Png("render_text.png"));

    EXPECT_EQ(w.Everywhere(kGreen), 0);
    const LONG lh = fm.lMaxBaselineExt + fm.lExternalLeading;
    EXPECT_GT(w.Count(3, 120 - lh, 400, 120, kBlack), 20);  // the first row has text
    EXPECT_EQ(w.Count(0, 0, 3, 120, kBlack), 0);            // the margin (a glyph may lean into it, faintly)
    EXPECT_EQ(w.Count(0, 0, 400, 120 - 3 * lh, kWhite), 400 * (120 - 3 * lh));  // below the last row
    // The tab leaves the start of the second row blank: seven columns.
    EXPECT_EQ(w.Count(3, 120 - 2 * lh, 3 + 7 * fm.lAveCharWidth, 120 - lh, kWhite), 7 * fm.lAveCharWidth * lh);
    // Anti-aliased shades of grey and nothing else.
    for (LONG y = 0; y < 120; ++y)
        for (LONG x = 0; x < 400; ++x) {
            const uint32_t p = w.surface.At(x, y);
            ASSERT_TRUE((p >> 16) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 8) & 0xFF)) << x << "," << y;
        }
}

TEST(PagePixels, ColoursOfTheSettingsAndAWindowLowerThanOneRow) {
    Page page("abc\n");
    DisplaySettings.backgroundColor = CLR_PALEGRAY;
    DisplaySettings.foregroundColor = CLR_RED;
    {
        Window w(200, 40);
        w.Paint();
        EXPECT_EQ(w.Everywhere(kGreen), 0);
        EXPECT_GT(w.Everywhere(0xFF0000), 0);
        EXPECT_EQ(w.Everywhere(kWhite), 0);
    }
    {
        Window w(200, 12);
        w.Paint();
        EXPECT_EQ(w.Everywhere(0xCCCCCC), 200 * 12);
    }
}

TEST(PagePixels, HexModeKeepsItsFontWhateverTheTextFont) {
    Page page("0123456789abcdef", ViewMode::Hex);
    std::strncpy(DisplaySettings.textFont.szFacename, "Tms Rmn", FACESIZE);
    DisplaySettings.textFont.lMaxBaselineExt = 30;
    std::strncpy(DisplaySettings.fontFamilyName, "Nimbus Roman", sizeof DisplaySettings.fontFamilyName);
    Window w(720, 40);
    EXPECT_STREQ(w.Paint().szFamilyname, "Terminus");
    ViewState.mode = ViewMode::Text;
    const FONTMETRICS text = w.Paint();
    EXPECT_EQ(text.lMaxBaselineExt, 30);
    EXPECT_STRNE(text.szFamilyname, "Terminus");
}

// Every row's band is painted to its full height, the font's external
// leading above the character cells included: a text page covers what was
// there, and one drawn over a hex page is the page drawn afresh.
TEST(PagePixels, TextRowsCoverTheirWholeBandInEveryFont) {
    struct Case {
        const char* face;
        LONG height;      // the font's max baseline extent asked for
        bool hasLeading;  // the font reports external leading at that size
    };
    const Case cases[] = {
        {"Courier", 12, true}, {"Courier", 20, true}, {"Courier", 28, true},
        {"Tms Rmn", 14, true}, {"Tms Rmn", 28, true}, {"DejaVu Sans", 16, false},
    };
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + " of the page, with gjpqy and \xC4\xD6\xDC\tand a tab\n";
    for (const Case& c : cases) {
        const std::string name = std::string(c.face) + " " + std::to_string(c.height);
        Page page(text, ViewMode::Hex);
        std::snprintf(DisplaySettings.textFont.szFacename, FACESIZE, "%s", c.face);
        DisplaySettings.textFont.lMaxBaselineExt = c.height;
        std::snprintf(DisplaySettings.fontFamilyName, sizeof DisplaySettings.fontFamilyName, "%s", c.face);

        Window switched(500, 300);
        switched.Paint();  // the hex page first, as after HEX
        ViewState.mode = ViewMode::Text;
        const FONTMETRICS fm = switched.Paint();
        EXPECT_EQ(fm.lExternalLeading > 0, c.hasLeading) << name << ": leading " << fm.lExternalLeading;

        Window direct(500, 300);  // green until painted
        direct.Paint();
        EXPECT_EQ(direct.Everywhere(kGreen), 0) << name << ": pixels the page left unpainted";
        int differing = 0;
        for (LONG y = 0; y < 300; ++y)
            for (LONG x = 0; x < 500; ++x) differing += switched.surface.At(x, y) != direct.surface.At(x, y);
        EXPECT_EQ(differing, 0) << name << ": pixels of the hex page left between the text rows";
        if (differing != 0)
            gpi::WritePng(switched.surface, Png(("render_switched_" + std::to_string(c.height) + ".png").c_str()));
    }
}

}  // namespace
