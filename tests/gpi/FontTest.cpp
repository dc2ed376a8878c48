// Logical fonts: matching of face names, metrics from the real faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Canvas.h"
#include "display/Utf8.h"
#include "gpi/FontCache.h"
#include "gpi/TextCodePage.h"

namespace {

std::string Family(const FONTMETRICS& fm) { return fm.szFamilyname; }

TEST(LogicalFont, SystemMonospacedIsTheTerminusStrikeOf16By8) {
    Canvas c(64, 32);
    EXPECT_EQ(c.UseFont(SystemMonospaced()), FONT_MATCH);
    const FONTMETRICS fm = c.Metrics();
    EXPECT_EQ(Family(fm), "Terminus");
    EXPECT_EQ(fm.lAveCharWidth, 8);
    EXPECT_EQ(fm.lMaxCharInc, 8);  // the strike's cell, not the widest glyph
    EXPECT_EQ(fm.lMaxBaselineExt, 16);
    EXPECT_EQ(fm.lMaxAscender, 12);
    EXPECT_EQ(fm.lMaxDescender, 4);
    EXPECT_EQ(fm.lExternalLeading, 0);
    EXPECT_EQ(fm.lEmHeight, 16);
    EXPECT_EQ(fm.fsType & 1, 1);  // fixed pitch

    // Every byte, controls and 0x00 included, is one 8-pixel cell.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(GpiQueryTextWidth(c.hps, 256, all.data()), 256 * 8);
}

TEST(LogicalFont, QueryFontMetricsCopiesOnlyTheSizeAsked) {
    Canvas c(64, 32);
    c.UseFont(SystemMonospaced());
    FONTMETRICS fm;
    std::memset(&fm, 0x5A, sizeof fm);
    ASSERT_TRUE(GpiQueryFontMetrics(c.hps, FACESIZE, &fm));
    EXPECT_STREQ(fm.szFamilyname, "Terminus");
    EXPECT_EQ(fm.szFacename[0], 0x5A);  // beyond the 32 bytes asked for
}

TEST(LogicalFont, AllZeroAttributesGiveTheSpaceDefaultFont) {
    const FATTRS zero{};
    {
        Canvas c(64, 32);
        EXPECT_EQ(c.UseFont(zero), FONT_DEFAULT);
        const FONTMETRICS fm = c.Metrics();
        EXPECT_EQ(Family(fm), "DejaVu Sans");
        EXPECT_EQ(fm.sNominalPointSize, 100);  // 10 points
        EXPECT_EQ(fm.fsType & 1, 0);
        // The same font as no logical font at all.
        GpiSetCharSet(c.hps, LCID_DEFAULT);
        EXPECT_EQ(c.Metrics().lMatch, fm.lMatch);
    }
    {
        Canvas c(64, 32, {}, {0, 0}, "8.Helvetica");
        c.UseFont(zero);
        const FONTMETRICS fm = c.Metrics();
        EXPECT_EQ(fm.sNominalPointSize, 80);
        EXPECT_TRUE(Family(fm) == "Nimbus Sans" || Family(fm) == "Liberation Sans" || Family(fm) == "DejaVu Sans")
            << Family(fm);
    }
}

TEST(LogicalFont, LegacyFaceNamesMapToInstalledFamilies) {
    const std::set<std::string> sans{"Nimbus Sans", "Liberation Sans", "DejaVu Sans"};
    const std::set<std::string> serif{"Nimbus Roman", "Liberation Serif", "DejaVu Serif"};
    const std::set<std::string> mono{"Nimbus Mono PS", "Liberation Mono", "DejaVu Sans Mono"};
    struct Case {
        const char* face;
        const std::set<std::string>* families;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"Helvetica", &sans, false, false},        {"Helv", &sans, false, false},
        {"Tms Rmn", &serif, false, false},         {"Tms Rmn Bold Italic", &serif, true, true},
        {"Times New Roman", &serif, false, false}, {"Times New Roman Bold", &serif, true, false},
        {"Courier", &mono, false, false},
    };
    for (const Case& k : cases) {
        Canvas c(64, 32);
        EXPECT_EQ(c.UseFont(Attrs(k.face, 20)), FONT_MATCH) << k.face;
        const FONTMETRICS fm = c.Metrics();
        EXPECT_TRUE(k.families->count(Family(fm))) << k.face << " -> " << Family(fm);
        EXPECT_EQ((fm.fsSelection & FATTR_SEL_BOLD) != 0, k.bold) << k.face;
        EXPECT_EQ((fm.fsSelection & FATTR_SEL_ITALIC) != 0, k.italic) << k.face;
    }
    Canvas c(64, 32);
    c.UseFont(Attrs("System Proportional", 20));
    EXPECT_EQ(Family(c.Metrics()), "DejaVu Sans");
    c.UseFont(Attrs("Courier", 20));
    EXPECT_EQ(c.Metrics().fsType & 1, 1);
}

TEST(LogicalFont, SelectionBitsAskForBoldAndItalic) {
    Canvas c(64, 32);
    c.UseFont(Attrs("DejaVu Sans", 20, 0, FATTR_SEL_BOLD | FATTR_SEL_ITALIC));
    const FONTMETRICS fm = c.Metrics();
    EXPECT_EQ(Family(fm), "DejaVu Sans");
    EXPECT_EQ(fm.fsSelection & (FATTR_SEL_BOLD | FATTR_SEL_ITALIC), FATTR_SEL_BOLD | FATTR_SEL_ITALIC);
    EXPECT_NE(std::string(fm.szFacename).find("Bold"), std::string::npos);
}

TEST(LogicalFont, AFaceThatIsNotInstalledIsSubstitutedAndSaysSo) {
    // Fontconfig answers every query with some font; the family is checked.
    Canvas c(64, 32);
    EXPECT_EQ(c.UseFont(Attrs("No Such Face At All", 20)), FONT_DEFAULT);
    EXPECT_EQ(Family(c.Metrics()), "DejaVu Sans");
    EXPECT_EQ(c.Metrics().lMaxBaselineExt, 20);
}

TEST(LogicalFont, LineHeightIsTheRequestedPixelHeight) {
    for (const char* face : {"DejaVu Sans", "Helvetica", "Tms Rmn", "Courier"}) {
        for (LONG h : {9, 13, 17, 24, 40}) {
            Canvas c(64, 32);
            c.UseFont(Attrs(face, h));
            const FONTMETRICS fm = c.Metrics();
            EXPECT_EQ(fm.lMaxBaselineExt, h) << face << " " << h;
            EXPECT_EQ(fm.lMaxAscender + fm.lMaxDescender, h) << face << " " << h;
            EXPECT_GT(fm.lMaxAscender, fm.lMaxDescender);
            EXPECT_GT(fm.lAveCharWidth, 0);
        }
    }
}

TEST(LogicalFont, SizesBeyondWhatAScreenShowsAreOpenedAtTheLargestSize) {
    // Sizes as a damaged profile or a careless program gives them: each is
    // opened at the largest size, its metrics fit a LONG and its text draws.
    const char* const faces[] = {"DejaVu Sans", "", "Courier", "Tms Rmn Bold", "No Such Face At All"};
    const LONG heights[] = {gpi::kMaxFontPixels + 1, 20000, 55000, 60000, 70000, 0x7FFFFFFF};
    for (const char* face : faces) {
        for (LONG h : heights) {
            Canvas c(2 * gpi::kMaxFontPixels, gpi::kMaxFontPixels + 64);
            ASSERT_NE(c.UseFont(Attrs(face, h, h)), GPI_ERROR) << face << " " << h;
            const FONTMETRICS fm = c.Metrics();
            EXPECT_EQ(fm.lMaxBaselineExt, gpi::kMaxFontPixels) << face << " " << h;
            EXPECT_GT(fm.lAveCharWidth, 0);
            EXPECT_LE(fm.lMaxCharInc, 4 * gpi::kMaxFontPixels);
            POINTL at{0, fm.lMaxDescender}, end;
            GpiCharStringAt(c.hps, &at, 2, "Ag");
            GpiQueryCurrentPosition(c.hps, &end);
            EXPECT_EQ(end.x, GpiQueryTextWidth(c.hps, 2, "Ag")) << face << " " << h;
            EXPECT_GT(c.Count(0, 0, 2 * gpi::kMaxFontPixels, gpi::kMaxFontPixels + 64, 0x000000), 1000)
                << face << " " << h << ": the text is drawn";
        }
    }
    // The bitmap strike's nearest size, whatever the height asked for.
    for (LONG h : {LONG{20000}, LONG{0x7FFFFFFF}}) {
        Canvas c(64, 32);
        c.UseFont(Attrs("System Monospaced", h, 0x7FFFFFFF));
        EXPECT_EQ(Family(c.Metrics()), "Terminus");
        EXPECT_LE(c.Metrics().lMaxBaselineExt, gpi::kMaxFontPixels);
    }
    // Point sizes of presentation parameters: an em beyond the largest is
    // the largest (384 points at 96 dpi are 512 pixels).
    EXPECT_EQ(gpi::QueryFontInfo("999.Helvetica").lineHeight, gpi::QueryFontInfo("384.Helvetica").lineHeight);
    EXPECT_GT(gpi::QueryFontInfo("384.Helvetica").lineHeight, gpi::QueryFontInfo("300.Helvetica").lineHeight);
}

TEST(FontCacheBound, FontsNobodyHoldsGoWhenTheCacheIsFull) {
    gpi::FontCache& cache = gpi::FontCache::Instance();
    // A font a space holds stays open through it all.
    Canvas held(400, 64);
    held.UseFont(Attrs("DejaVu Sans", 41));
    const LONG heldMatch = held.Metrics().lMatch;
    Canvas first(64, 32);
    first.UseFont(Attrs("DejaVu Serif", 42));
    const LONG firstMatch = first.Metrics().lMatch;
    first.UseFont(SystemMonospaced());  // let go of it

    // Every size once, each with its glyphs drawn: far more than the budget.
    std::string all;
    for (int b = 32; b < 256; ++b) all += static_cast<char>(b);
    size_t most = 0;
    for (LONG h = 60; h <= gpi::kMaxFontPixels; h += 8) {
        for (const char* face : {"DejaVu Sans", "DejaVu Serif"}) {
            Canvas c(64, 32);
            c.UseFont(Attrs(face, h));
            for (size_t i = 0; i < all.size(); i += 64) {
                POINTL at{0, 0};
                GpiCharStringAt(c.hps, &at, static_cast<LONG>(std::min<size_t>(64, all.size() - i)), all.data() + i);
            }
        }
        most = std::max(most, cache.CachedBytes());
    }
    // One font's worth beyond the budget at most: the one just opened.
    EXPECT_LT(most, gpi::kCacheBytes + (size_t{48} << 20));
    EXPECT_LE(cache.CachedBytes(), gpi::kCacheBytes + (size_t{48} << 20));

    Canvas again(64, 32);
    again.UseFont(Attrs("DejaVu Serif", 42));
    EXPECT_NE(again.Metrics().lMatch, firstMatch) << "the font let go of was closed and is opened anew";
    EXPECT_EQ(held.Metrics().lMatch, heldMatch);
    POINTL at{0, 10};
    GpiCharStringAt(held.hps, &at, 5, "Hello");
    EXPECT_GT(held.Count(0, 0, 400, 64, 0x000000), 20) << "the held font still draws";
}

TEST(FontCacheBound, AFontInUseKeepsItsGlyphsWithinItsBudget) {
    // A UTF-8 text of thousands of different characters drawn at the
    // largest size, as a long look through such a file draws it: most of
    // them are not in the face, and each such glyph is a large box.
    FATTRS attrs = Attrs("DejaVu Sans", gpi::kMaxFontPixels);
    attrs.usCodePage = gpi::kCodePageUtf8;
    Canvas c(2 * gpi::kMaxFontPixels, gpi::kMaxFontPixels + 64);
    ASSERT_NE(c.UseFont(attrs), GPI_ERROR);
    gpi::FontRequest request;
    request.face = "DejaVu Sans";
    request.size.lineHeight = gpi::kMaxFontPixels;
    const std::shared_ptr<gpi::Font> font = gpi::FontCache::Instance().Find(request).font;
    ASSERT_TRUE(font);
    auto draw = [&](char32_t first, char32_t last) {
        for (char32_t ch = first; ch <= last; ++ch) {
            std::string bytes;
            display::AppendUtf8(bytes, ch);
            POINTL at{0, 64};
            GpiCharStringAt(c.hps, &at, static_cast<LONG>(bytes.size()), bytes.data());
        }
    };
    size_t most = 0;
    for (char32_t from = 0x400; from < 0x4400; from += 0x200) {
        draw(from, from + 0x1FF);
        most = std::max(most, font->Bytes());
    }
    // The code page 850 glyphs, drawn in the largest size, and what the
    // font keeps beyond them, with one drawing's glyphs on top.
    EXPECT_LT(most, size_t{64} << 20) << "bytes the font took at most";
    // What went is drawn again as it was.
    RECTL all{0, 0, 2 * gpi::kMaxFontPixels, gpi::kMaxFontPixels + 64};
    for (const char* text : {"\xD0\x96", "\xE4\xB8\xAD", "A"}) {
        WinFillRect(c.hps, &all, CLR_WHITE);
        POINTL at{0, 64};
        GpiCharStringAt(c.hps, &at, static_cast<LONG>(std::strlen(text)), text);
        EXPECT_GT(c.Count(0, 0, 2 * gpi::kMaxFontPixels, gpi::kMaxFontPixels + 64, kBlack), 1000) << text;
    }
}

TEST(LogicalFont, ProportionalAdvancesComeFromTheFace) {
    Canvas c(200, 40);
    c.UseFont(Attrs("DejaVu Sans", 20));
    EXPECT_LT(GpiQueryTextWidth(c.hps, 4, "iiii"), GpiQueryTextWidth(c.hps, 4, "WWWW"));
    // The position moves by exactly the width of what was drawn.
    POINTL start{5, 10}, end;
    GpiCharStringAt(c.hps, &start, 5, "Hello");
    GpiQueryCurrentPosition(c.hps, &end);
    EXPECT_EQ(end.x, 5 + GpiQueryTextWidth(c.hps, 5, "Hello"));
    EXPECT_EQ(end.y, 10);
}

TEST(LogicalFont, SetIdsAreLocalAndDeletingTheSelectedOneFallsBackToTheDefault) {
    Canvas c(64, 32);
    const FATTRS mono = SystemMonospaced();
    EXPECT_EQ(GpiCreateLogFont(c.hps, nullptr, 0, &mono), GPI_ERROR);
    EXPECT_EQ(GpiCreateLogFont(c.hps, nullptr, 255, &mono), GPI_ERROR);
    EXPECT_FALSE(GpiSetCharSet(c.hps, 10));
    ASSERT_EQ(GpiCreateLogFont(c.hps, nullptr, 10, &mono), FONT_MATCH);
    EXPECT_TRUE(GpiSetCharSet(c.hps, 10));
    EXPECT_EQ(GpiQueryCharSet(c.hps), 10);
    EXPECT_EQ(Family(c.Metrics()), "Terminus");
    EXPECT_TRUE(GpiDeleteSetId(c.hps, 10));
    EXPECT_FALSE(GpiDeleteSetId(c.hps, 10));
    EXPECT_EQ(GpiQueryCharSet(c.hps), LCID_DEFAULT);
    EXPECT_EQ(Family(c.Metrics()), "DejaVu Sans");
}

TEST(ControlFonts, PointSizesAndFacesOfPresentationParameters) {
    const gpi::FontInfo small = gpi::QueryFontInfo("8.Helvetica");
    const gpi::FontInfo large = gpi::QueryFontInfo("12.Times New Roman Bold");
    const gpi::FontInfo plain = gpi::QueryFontInfo("");
    EXPECT_GT(small.lineHeight, 0);
    EXPECT_LT(small.lineHeight, plain.lineHeight);  // 8 points against the default 10
    EXPECT_GT(large.lineHeight, plain.lineHeight);
    EXPECT_GE(small.lineHeight, small.ascender + small.descender);  // plus the face's line gap
    EXPECT_GT(gpi::TextWidth("12.Tms Rmn Bold Italic", "Version 2.00"), gpi::TextWidth("8.Helvetica", "Version 2.00"));
    // A valid UTF-8 text is measured as its characters, not its bytes.
    EXPECT_EQ(gpi::TextWidth("", "\xC3\x84", true), gpi::TextWidth("", "\x8E", false));
}

}  // namespace
