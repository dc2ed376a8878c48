// Drawing through a presentation space, checked pixel by pixel.
#include <gtest/gtest.h>

#include <thread>

#include "Canvas.h"

namespace {

// Draws on small in-memory surfaces through the Gpi and Win calls, then reads the pixels back with
// At and Count; the colour, extent and handle tests check returned values as well or instead. A
// surface starts out white, and y counts upwards from its bottom row. Text tests that rely on the
// 8 by 16 cell select the monospaced font first, since a new space has a proportional default.
// Counting the same colour in the expected rectangle and again over the whole surface shows that
// nothing was painted outside it.
constexpr uint32_t kRed = 0xFF0000;

// The mask names the four bundle fields that take effect. With the overpaint back mix a character
// paints its whole cell, so both colours matter to the pixel counts.
void Opaque(HPS hps, LONG fore, LONG back) {
    CHARBUNDLE cb{fore, back, FM_OVERPAINT, BM_OVERPAINT};
    GpiSetAttrs(hps, PRIM_CHAR, CBB_COLOR | CBB_BACK_COLOR | CBB_MIX_MODE | CBB_BACK_MIX_MODE, 0, &cb);
}

// Whether the 8 by 16 cell with its pen at (x, baseline) equals the other.
bool SameCell(const Canvas& a, LONG ax, const Canvas& b, LONG bx, LONG baseline) {
    // Sixteen rows, 4 below the baseline and 12 from it upwards: baseline 8 covers rows 4 to 19.
    // Both cells share the baseline; only their x positions may differ.
    for (LONG y = baseline - 4; y < baseline + 12; ++y)
        for (LONG x = 0; x < 8; ++x)
            if (a.At(ax + x, y) != b.At(bx + x, y)) return false;
    return true;
}

TEST(FillRect, IncludesLeftAndBottomEdgesOnly) {
    Canvas c(40, 40);
    const RECTL r{10, 10, 20, 20};
    ASSERT_TRUE(WinFillRect(c.hps, &r, CLR_RED));
    EXPECT_EQ(c.Count(10, 10, 20, 20, kRed), 100);
    EXPECT_EQ(c.Count(0, 0, 40, 40, kRed), 100);
    EXPECT_EQ(c.At(10, 10), kRed);
    EXPECT_EQ(c.At(19, 19), kRed);
    // Column 20 and row 20 are the first ones outside, as right and top edges are exclusive.
    EXPECT_EQ(c.At(20, 15), kWhite);
    EXPECT_EQ(c.At(15, 20), kWhite);
}

TEST(FillRect, WindowOriginAndClipRectangles) {
    // The window's origin at (30, 20) of the surface; only its left half
    // may be drawn on.
    Canvas c(100, 60, {{30, 20, 40, 60}}, {30, 20});
    // Relative to the window: with the origin added it spans -20 to 230 by -30 to 220 on the
    // surface. The clip, given in surface coordinates, cuts that to 10 by 40.
    const RECTL all{-50, -50, 200, 200};
    WinFillRect(c.hps, &all, CLR_BLUE);
    EXPECT_EQ(c.Count(0, 0, 100, 60, 0x0000FF), 10 * 40);
    EXPECT_EQ(c.At(30, 20), 0x0000FFu);
    EXPECT_EQ(c.At(39, 59), 0x0000FFu);
    EXPECT_EQ(c.At(40, 20), kWhite);
    EXPECT_EQ(c.At(29, 20), kWhite);
}

TEST(Clipping, OverlappingClipRectanglesTouchEachPixelOnce) {
    // Inverting is not idempotent: a pixel in both rectangles inverted
    // twice would come back white.
    Canvas c(40, 40, {{0, 0, 30, 30}, {10, 10, 40, 40}});
    const RECTL all{0, 0, 40, 40};
    // Sides 20 wide and 20 high meet in the middle of the 40 by 40 square, so the border covers
    // all of it and each pixel is due for inversion.
    WinDrawBorder(c.hps, &all, 20, 20, CLR_BLACK, CLR_WHITE, DB_DESTINVERT);
    // This pixel lies in both clip rectangles; the next two lie in one each.
    EXPECT_EQ(c.At(15, 15), kBlack);
    EXPECT_EQ(c.At(5, 5), kBlack);
    EXPECT_EQ(c.At(35, 35), kBlack);
    EXPECT_EQ(c.At(35, 5), kWhite);  // in neither
}

TEST(Clipping, TextIsCutAtTheClipAndAnEmptyListDrawsNothing) {
    Canvas c(64, 32, {{0, 0, 20, 32}});
    c.UseFont(SystemMonospaced());
    Opaque(c.hps, CLR_BLACK, CLR_WHITE);
    const POINTL at{0, 8};
    // Eight cells would reach x = 64. The clip ends at 20, in the middle of the third cell (16 to
    // 24), so a glyph has to be cut and not just left out.
    GpiCharStringAt(c.hps, &at, 8, "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB");
    EXPECT_EQ(c.Count(0, 4, 20, 20, kBlack), 20 * 16);
    EXPECT_EQ(c.Count(20, 0, 64, 32, kBlack), 0);

    gpi::Surface s(16, 16);
    // Created directly because Canvas replaces an empty clip list by the whole surface.
    const HPS none = gpi::CreatePresentationSpace(&s, {0, 0}, {}, "");
    const RECTL r{0, 0, 16, 16};
    WinFillRect(none, &r, CLR_BLACK);
    EXPECT_EQ(s.At(8, 8), kWhite);
    gpi::DestroyPresentationSpace(none);
}

TEST(Text, MonospacedCellsLandOnTheEightPixelGrid) {
    Canvas c(120, 40);
    c.UseFont(SystemMonospaced());
    Opaque(c.hps, CLR_BLACK, CLR_WHITE);
    // Full blocks (0xDB) fill their cells exactly: 12 above the baseline, 4 below.
    const POINTL at{8, 20};
    GpiCharStringAt(c.hps, &at, 10, "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB");
    EXPECT_EQ(c.Count(8, 16, 88, 32, kBlack), 80 * 16);
    EXPECT_EQ(c.Count(0, 0, 120, 40, kBlack), 80 * 16);
    POINTL end;
    GpiQueryCurrentPosition(c.hps, &end);
    // Drawing moves the current position by the width drawn, 8 + 10 * 8, and leaves the baseline
    // alone.
    EXPECT_EQ(end.x, 88);
    EXPECT_EQ(end.y, 20);
}

TEST(Text, BytesAreDrawnAsCodePage850Characters) {
    Canvas view(64, 32), utf8(64, 32), plain(64, 32);
    for (Canvas* c : {&view, &utf8, &plain}) {
        c->UseFont(SystemMonospaced());
        Opaque(c->hps, CLR_BLACK, CLR_WHITE);
    }
    struct Case {
        const char* byte;
        const char* character;  // the same character in UTF-8
    };
    const Case cases[] = {
        {"\x8E", "\xC3\x84"},      // A diaeresis
        {"\x81", "\xC3\xBC"},      // u diaeresis
        {"\xE1", "\xC3\x9F"},      // sharp s
        {"\xC9", "\xE2\x95\x94"},  // double box corner
        {"\x9E", "\xC3\x97"},      // multiplication sign
        {"\x01", "\xE2\x98\xBA"},  // the smiling face of 0x01
        {"\x7F", "\xE2\x8C\x82"},  // the house of 0x7F
    };
    for (const Case& k : cases) {
        const RECTL all{0, 0, 64, 32};
        // Both surfaces are wiped for each case, so the comparison sees no remains of the
        // character before.
        WinFillRect(view.hps, &all, CLR_WHITE);
        WinFillRect(utf8.hps, &all, CLR_WHITE);
        const POINTL pen{0, 8};
        GpiCharStringAt(view.hps, &pen, 1, k.byte);
        // The reference side names the character in UTF-8, so equal cells show that the code page
        // byte was mapped to that character.
        gpi::DrawTextUtf8(utf8.hps, 0, 8, k.character, CLR_BLACK);
        // The mask keeps a signed char from printing sign-extended: 0x8E would otherwise appear as
        // ffffff8e.
        EXPECT_TRUE(SameCell(view, 0, utf8, 0, 8)) << "byte 0x" << std::hex << (k.byte[0] & 0xFF);
        // Two blank cells would also be equal, so some ink is required.
        EXPECT_GT(view.Count(0, 4, 8, 20, kBlack), 0);
    }
    // The A diaeresis is not the A, and the full block fills its cell.
    const POINTL pen{0, 8};
    // The literal is split because a hex escape takes every hex digit that follows: "\x8EA" would
    // be read as one escape.
    GpiCharStringAt(view.hps, &pen, 2,
                    "\x8E"
                    "A");
    EXPECT_FALSE(SameCell(view, 0, view, 8, 8));
    const POINTL block{16, 8};
    GpiCharStringAt(view.hps, &block, 1, "\xDB");
    EXPECT_EQ(view.Count(16, 4, 24, 20, kBlack), 128);
}

TEST(Text, OverpaintFillsEachCellWithTheBackColour) {
    Canvas c(64, 32);
    c.UseFont(SystemMonospaced());
    Opaque(c.hps, CLR_BLACK, CLR_RED);
    const POINTL at{4, 10};
    // Blanks have no ink, so any red comes from the cell background alone.
    GpiCharStringAt(c.hps, &at, 3, "   ");
    // Three cells: 24 wide, from 4 below to 12 above the baseline.
    EXPECT_EQ(c.Count(4, 6, 28, 22, kRed), 24 * 16);
    EXPECT_EQ(c.Count(0, 0, 64, 32, kRed), 24 * 16);

    // Leave-alone keeps what is there behind the characters.
    GpiSetBackMix(c.hps, BM_LEAVEALONE);
    // Blue is not on the surface yet, so a single filled background pixel would show up in the
    // count.
    GpiSetBackColor(c.hps, CLR_BLUE);
    const POINTL next{30, 10};
    GpiCharStringAt(c.hps, &next, 3, "   ");
    EXPECT_EQ(c.Count(0, 0, 64, 32, 0x0000FF), 0);
}

TEST(Text, OutlineGlyphsAreAntiAliasedAndBitmapsCrisp) {
    Canvas outline(100, 40), bitmap(100, 40);
    outline.UseFont(Attrs("DejaVu Sans", 30));
    bitmap.UseFont(SystemMonospaced());
    const POINTL at{2, 10};
    GpiCharStringAt(outline.hps, &at, 3, "Oso");
    GpiCharStringAt(bitmap.hps, &at, 3, "Oso");
    int outlineGrey = 0, bitmapGrey = 0;
    for (LONG y = 0; y < 40; ++y) {
        for (LONG x = 0; x < 100; ++x) {
            // Adds 1 for each pixel that is neither white nor black, which is a partly covered one
            // at a glyph's edge.
            outlineGrey += outline.At(x, y) != kWhite && outline.At(x, y) != kBlack;
            bitmapGrey += bitmap.At(x, y) != kWhite && bitmap.At(x, y) != kBlack;
        }
    }
    EXPECT_GT(outlineGrey, 20);
    EXPECT_EQ(bitmapGrey, 0);
    EXPECT_GT(outline.Count(0, 0, 100, 40, kBlack), 0);
}

TEST(Text, CharStringTakesAtMost511Bytes) {
    Canvas c(64, 32);
    const std::string many(512, 'x');
    const POINTL at{0, 10};
    // Sets a known position, so the query after the refused call can tell that the pen did not
    // move.
    GpiSetCurrentPosition(c.hps, &at);
    // One byte too many refuses the whole call: the text is not shortened to 511, and neither the
    // position nor a pixel changes.
    EXPECT_EQ(GpiCharString(c.hps, 512, many.data()), GPI_ERROR);
    POINTL pos;
    GpiQueryCurrentPosition(c.hps, &pos);
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(c.Count(0, 0, 64, 32, kWhite), 64 * 32);
    EXPECT_EQ(GpiCharString(c.hps, 511, many.data()), GPI_OK);
}

TEST(Text, ConcurrentFirstUseOfAFontDrawsTheSameGlyphs) {
    // Several threads rendering the glyphs of a font none has used yet.
    constexpr int kThreads = 4;
    std::string all;
    // All byte values but 0, 255 in all, drawn below in runs of 100, 100 and 55.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::vector<std::unique_ptr<Canvas>> canvases;
    for (int i = 0; i < kThreads; ++i) canvases.push_back(std::make_unique<Canvas>(800, 40));
    std::vector<std::thread> threads;
    for (auto& c : canvases) {
        // The captured references stay valid because the vector no longer grows and the threads
        // are joined before anything goes out of scope.
        threads.emplace_back([&c, &all] {
            // No other test here asks for this face at height 23; a size already in use would have
            // its glyphs ready and leave the threads nothing to compete for.
            c->UseFont(Attrs("DejaVu Serif", 23));
            const POINTL at{0, 10};
            GpiSetCurrentPosition(c->hps, &at);
            // GpiCharString starts at the current position and moves it on, so the runs join into
            // one line.
            for (size_t i = 0; i < all.size(); i += 100)
                GpiCharString(c->hps, static_cast<LONG>(std::min<size_t>(100, all.size() - i)), all.data() + i);
        });
    }
    // The pixels may be read only after the threads that write them have ended.
    for (auto& t : threads) t.join();
    for (int i = 1; i < kThreads; ++i)
        EXPECT_TRUE(std::equal(canvases[0]->surface.Pixels(), canvases[0]->surface.Pixels() + 800 * 40,
                               canvases[i]->surface.Pixels()));
}

TEST(Colours, DefaultTableAndSystemColours) {
    struct Case {
        LONG index;
        uint32_t rgb;
    };
    // The last entry is no index but an RGB value with a top byte, which must be dropped:
    // 0x01123456 gives 0x123456.
    const Case cases[] = {
        {CLR_WHITE, 0xFFFFFF},      {CLR_BLACK, 0x000000},    {CLR_RED, 0xFF0000},      {CLR_BLUE, 0x0000FF},
        {CLR_GREEN, 0x00FF00},      {CLR_DARKGRAY, 0x808080}, {CLR_PALEGRAY, 0xCCCCCC}, {CLR_DARKBLUE, 0x000080},
        {CLR_BACKGROUND, 0xFFFFFF}, {CLR_NEUTRAL, 0x000000},  {0x01123456, 0x123456},
    };
    for (const Case& k : cases) EXPECT_EQ(GpiQueryRGBColor(0, 0, k.index), k.rgb) << k.index;

    // The title colour is held to a range, not to one value: strong blue with little red and
    // green. The shift by 16 also takes in the top byte, so that must be zero.
    const uint32_t title = GpiQueryRGBColor(0, 0, SYSCLR_ACTIVETITLE);
    EXPECT_GE(title & 0xFF, 0x80u);
    EXPECT_LT(title >> 16, 0x40u);
    EXPECT_LT((title >> 8) & 0xFF, 0x40u);
    EXPECT_EQ(GpiQueryRGBColor(0, 0, SYSCLR_DIALOGBACKGROUND), 0xCCCCCCu);
    EXPECT_EQ(GpiQueryRGBColor(0, 0, SYSCLR_WINDOW), 0xFFFFFFu);
    EXPECT_EQ(GpiQueryRGBColor(0, 0, SYSCLR_WINDOWTEXT), 0x000000u);
}

TEST(Colours, IndexRoundTripsAndNearestIndex) {
    // Background and neutral, 0 and 7 in the OS/2 headers, are left out: they share their RGB
    // values with white and black, so the way back could not give both indexes.
    for (LONG index : {CLR_WHITE, CLR_BLACK, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15})
        EXPECT_EQ(GpiQueryColorIndex(0, 0, static_cast<LONG>(GpiQueryRGBColor(0, 0, index))), index) << index;
    struct Case {
        LONG rgb;
        LONG index;
    };
    // None of these is an exact table colour. 0xF0F0F0, for example, is 15 per channel from white
    // and 36 from pale gray, so white wins.
    const Case cases[] = {
        {0xFE0101, CLR_RED},   {0x7F7F7F, CLR_DARKGRAY}, {0xC0C0C0, CLR_PALEGRAY}, {0xF0F0F0, CLR_WHITE},
        {0x101010, CLR_BLACK}, {0x0000A0, CLR_DARKBLUE}, {0x00E000, CLR_GREEN},    {0x8A8A00, CLR_BROWN},
    };
    for (const Case& k : cases) EXPECT_EQ(GpiQueryColorIndex(0, 0, k.rgb), k.index) << std::hex << k.rgb;
}

TEST(DrawText, MnemonicLetterIsUnderlinedAndTheTildeNotDrawn) {
    Canvas c(100, 40);
    c.UseFont(SystemMonospaced());
    RECTL extent{0, 0, 100, 40};
    WinDrawText(c.hps, -1, "~File", &extent, CLR_BLACK, CLR_WHITE, DT_MNEMONIC | DT_QUERYEXTENT);
    // Four cells of 8 pixels: the tilde adds no width.
    EXPECT_EQ(extent.xRight - extent.xLeft, 32);

    RECTL r{0, 0, 100, 40};
    // The result counts the characters used up, tilde included, so it is 5 although four are
    // drawn.
    EXPECT_EQ(WinDrawText(c.hps, -1, "E~xit", &r, CLR_BLACK, CLR_WHITE, DT_MNEMONIC | DT_BOTTOM), 5);
    // Baseline at 4: the underline row is just below the glyphs' baseline.
    auto underlined = [&](LONG cell) {
        // Looks for a row below the baseline that is black over all 8 pixels of the cell. None of
        // the letters E, x, i and t has a descender that could be taken for the underline.
        for (LONG y = 0; y < 4; ++y)
            if (c.Count(cell * 8, y, cell * 8 + 8, y + 1, kBlack) == 8) return true;
        return false;
    };
    EXPECT_FALSE(underlined(0));
    EXPECT_TRUE(underlined(1));
    EXPECT_FALSE(underlined(2));
    EXPECT_EQ(c.Count(32, 0, 100, 40, kBlack), 0);  // four cells, no tilde
}

TEST(DrawText, AlignmentWithinTheRectangle) {
    Canvas c(100, 40);
    c.UseFont(SystemMonospaced());
    struct Case {
        ULONG flags;
        RECTL extent;
    };
    // The text "ab" measures 16 by 16, so in the 100 by 40 rectangle centring starts at (100 - 16)
    // / 2 = 42, right alignment at 84, top at 24 and vertical centring at 12.
    const Case cases[] = {
        {DT_LEFT | DT_TOP, {0, 24, 16, 40}},    {DT_CENTER | DT_TOP, {42, 24, 58, 40}},
        {DT_RIGHT | DT_TOP, {84, 24, 100, 40}}, {DT_LEFT | DT_VCENTER, {0, 12, 16, 28}},
        {DT_LEFT | DT_BOTTOM, {0, 0, 16, 16}},
    };
    for (const Case& k : cases) {
        // Set anew for each case because the query overwrites the rectangle with the extent.
        RECTL r{0, 0, 100, 40};
        WinDrawText(c.hps, 2, "ab", &r, CLR_BLACK, CLR_WHITE, k.flags | DT_QUERYEXTENT);
        EXPECT_EQ(r.xLeft, k.extent.xLeft) << k.flags;
        EXPECT_EQ(r.yBottom, k.extent.yBottom) << k.flags;
        EXPECT_EQ(r.xRight, k.extent.xRight) << k.flags;
        EXPECT_EQ(r.yTop, k.extent.yTop) << k.flags;
    }
    // Drawn where the extent says, and clipped to the rectangle.
    RECTL r{84, 24, 100, 40};
    // Four blocks are 32 wide and the rectangle is 16, so half is cut off. The count over the
    // whole surface also shows that the extent queries above drew nothing.
    WinDrawText(c.hps, 4, "\xDB\xDB\xDB\xDB", &r, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_TOP);
    EXPECT_EQ(c.Count(0, 0, 100, 40, kBlack), 16 * 16);
}

TEST(DrawText, WordBreakFillsLinesAndReportsWhatWasDrawn) {
    Canvas c(100, 60);
    c.UseFont(SystemMonospaced());
    RECTL tall{0, 0, 40, 60};
    EXPECT_EQ(WinDrawText(c.hps, -1, "aa bb cc", &tall, CLR_BLACK, CLR_WHITE, DT_WORDBREAK | DT_QUERYEXTENT), 8);
    EXPECT_EQ(tall.yTop - tall.yBottom, 32);  // "aa bb" fits 40 exactly, then "cc"
    EXPECT_EQ(tall.xRight - tall.xLeft, 40);

    // A rectangle one line high takes the first line and its blank; a
    // caller moves on from there.
    RECTL one{0, 44, 40, 60};
    // Six characters are used up, "aa bb" and the blank at the break, so the rest starts right at
    // "cc".
    EXPECT_EQ(WinDrawText(c.hps, -1, "aa bb cc", &one, CLR_BLACK, CLR_WHITE, DT_WORDBREAK), 6);
    RECTL two{0, 28, 40, 44};
    EXPECT_EQ(WinDrawText(c.hps, 2, "cc", &two, CLR_BLACK, CLR_WHITE, DT_WORDBREAK), 2);

    RECTL lines{0, 0, 100, 60};
    // On one line the text would fit easily into 100 pixels, so the height of two lines comes from
    // the newline.
    WinDrawText(c.hps, -1, "one\ntwo", &lines, CLR_BLACK, CLR_WHITE, DT_WORDBREAK | DT_QUERYEXTENT);
    EXPECT_EQ(lines.yTop - lines.yBottom, 32);
}

TEST(DrawText, EraseRectFillsWithTheBackColour) {
    Canvas c(60, 30);
    c.UseFont(SystemMonospaced());
    RECTL r{10, 5, 50, 25};
    // There is no text to draw, yet the whole 40 by 20 rectangle is filled, not just a text cell.
    WinDrawText(c.hps, 0, "", &r, CLR_BLACK, CLR_RED, DT_ERASERECT);
    EXPECT_EQ(c.Count(0, 0, 60, 30, kRed), 40 * 20);
}

TEST(Borders, FramesAndThreeDimensionalEdges) {
    Canvas c(40, 40);
    const RECTL outer{0, 0, 40, 40};
    // The sides are 3 wide and the top and bottom 2 high, which leaves 34 by 36 inside. Without
    // DB_INTERIOR that part keeps its white and the red is not used.
    WinDrawBorder(c.hps, &outer, 3, 2, CLR_BLUE, CLR_RED, 0);
    EXPECT_EQ(c.Count(0, 0, 40, 40, 0x0000FF), 40 * 40 - 34 * 36);
    EXPECT_EQ(c.At(2, 20), 0x0000FFu);
    EXPECT_EQ(c.At(3, 20), kWhite);
    EXPECT_EQ(c.At(20, 38), 0x0000FFu);
    EXPECT_EQ(c.At(20, 37), kWhite);

    // A sunken one-pixel frame: dark above and left, light below and right.
    const RECTL inner{10, 10, 30, 30};
    // Here the first colour goes to the top and left edges and the second to the bottom and right.
    // DB_INTERIOR also fills the inside with the second.
    WinDrawBorder(c.hps, &inner, 1, 1, CLR_DARKGRAY, CLR_RED, DB_DEPRESSED | DB_INTERIOR);
    EXPECT_EQ(c.At(20, 29), 0x808080u);  // top
    EXPECT_EQ(c.At(10, 20), 0x808080u);  // left
    EXPECT_EQ(c.At(20, 10), kRed);       // bottom
    EXPECT_EQ(c.At(29, 20), kRed);       // right
    EXPECT_EQ(c.At(20, 20), kRed);       // interior
    EXPECT_EQ(c.At(30, 20), kWhite);

    const RECTL raised{10, 10, 30, 30};
    // Raised swaps the two colours: the top becomes white and the bottom gray.
    WinDrawBorder(c.hps, &raised, 1, 1, CLR_DARKGRAY, CLR_WHITE, DB_RAISED);
    EXPECT_EQ(c.At(20, 29), kWhite);
    EXPECT_EQ(c.At(20, 10), 0x808080u);
}

TEST(Lines, LinesAndBoxesIncludeTheirEndPoints) {
    Canvas c(30, 30);
    GpiSetColor(c.hps, CLR_RED);
    const POINTL from{2, 2}, to{12, 2};
    GpiMove(c.hps, &from);
    GpiLine(c.hps, &to);
    // Both end points are drawn: x from 2 to 12 is 11 pixels, not 10.
    EXPECT_EQ(c.Count(0, 0, 30, 30, kRed), 11);
    const POINTL a{5, 10}, b{9, 14};
    GpiMove(c.hps, &a);
    // The box spans the current position and the given corner, both included: 5 by 5 pixels less
    // the 3 by 3 inside leaves 16.
    GpiBox(c.hps, DRO_OUTLINE, &b, 0, 0);
    EXPECT_EQ(c.Count(5, 10, 10, 15, kRed), 16);
    EXPECT_EQ(c.At(7, 12), kWhite);
}

TEST(Handles, AreLargeAndStaleOnesFail) {
    gpi::Surface s(8, 8);
    const HPS a = gpi::CreatePresentationSpace(&s, {0, 0}, {{0, 0, 8, 8}}, "");
    // A handle must not fit into 16 bits.
    EXPECT_GT(a, 0xFFFFu);
    gpi::DestroyPresentationSpace(a);
    const HPS b = gpi::CreatePresentationSpace(&s, {0, 0}, {{0, 0, 8, 8}}, "");
    // The second space is created after the first is destroyed, so the old handle must not be
    // given out again at once; otherwise a stale one would draw on the new space.
    EXPECT_NE(a, b);
    EXPECT_FALSE(gpi::IsPresentationSpace(a));
    EXPECT_FALSE(GpiSetColor(a, CLR_RED));
    const RECTL r{0, 0, 8, 8};
    EXPECT_FALSE(WinFillRect(a, &r, CLR_RED));
    // The refused calls on the stale handle leave the live space usable.
    EXPECT_TRUE(GpiSetColor(b, CLR_RED));
    gpi::DestroyPresentationSpace(b);
}

}  // namespace

namespace {

TEST(SurfaceResize, KeepsContentAnchoredAtTheTopLeft) {
    gpi::Surface s(4, 3);
    s.Pixels()[0] = 0x123456;  // top-left pixel: (0, 2) in API coordinates
    // Pixels are stored from the top row down, while y counts from the bottom. Growing from 3 to 5
    // rows therefore raises the y of each kept pixel by 2: (0, 2) becomes (0, 4).
    s.Resize(6, 5, 0x00FF00);
    EXPECT_EQ(s.At(0, 4), 0x123456u);
    EXPECT_EQ(s.At(0, 2), kWhite);     // kept, formerly the bottom-left
    EXPECT_EQ(s.At(5, 4), 0x00FF00u);  // new columns
    EXPECT_EQ(s.At(0, 0), 0x00FF00u);  // new rows at the bottom
    // Shrinking cuts at the right and bottom, so the top-left pixel survives, now at y = 1.
    s.Resize(2, 2);
    EXPECT_EQ(s.At(0, 1), 0x123456u);
}

}  // namespace
