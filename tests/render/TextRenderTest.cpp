// The text-mode page, call by call on a recording surface.
#include <gtest/gtest.h>

#include <cstring>

#include "RecordingSurface.h"

namespace {

using Calls = std::vector<std::string>;

// The metrics put the first band at 464 to 480 and its baseline at 480 - 16 + 4 = 468. Text starts
// at x 3, so "ab" ends at 3 + 2 * 8 = 19; the tab is five cells or 40 pixels wide, which puts "c"
// at 59. The calls are compared in order, so a changed sequence fails even when the pixels would
// be the same.
TEST(TextPage, WorkedExample) {
    Page page("ab\tc\n");
    const Calls expected = {
        "fill 0 0 3 480",     "pos 3 468",         "attrs -1 -2 2 2", "draw 3 468 \"ab\"",   "query 19",
        "fill 19 464 59 480",  // the tab in column 2 fills to column 7
        "pos 59 468",         "draw 59 468 \"c\"", "query 67",        "fill 67 464 640 480", "pos 3 452", "query 3",
        "fill 3 448 640 464", "fill 0 0 640 448",
    };
    EXPECT_EQ(page.Render(), expected);
    EXPECT_EQ(ViewState.pageColumns, 79);
    // 480 / 16 - 1: one less than the 30 bands that fit the client.
    EXPECT_EQ(ViewState.pageRows, 29);
}

// The prefix has nine characters, so the text starts at 3 + 9 * 8 = 75. Tab columns are counted
// from the text, not from the prefix: the tab still covers five cells, 91 to 131.
TEST(TextPage, WorkedExampleWithLineNumbersAndColours) {
    Page page("ab\tc\n");
    // The Page constructor resets the view and the settings, so changes to them must come after it
    // and before the page is rendered.
    ViewState.showLineNumbers = true;
    DisplaySettings.foregroundColor = CLR_RED;
    DisplaySettings.backgroundColor = CLR_PALEGRAY;
    const Calls expected = {
        "fill 0 0 3 480 colour 15",
        "pos 3 468",
        "attrs 2 15 2 2",
        "draw 3 468 \"      1: \"",
        "draw 75 468 \"ab\"",
        "query 91",
        "fill 91 464 131 480 colour 15",
        "pos 131 468",
        "draw 131 468 \"c\"",
        "query 139",
        "fill 139 464 640 480 colour 15",
        "pos 3 452",
        "query 3",
        "fill 3 448 640 464 colour 15",
        "fill 0 0 640 448 colour 15",
    };
    EXPECT_EQ(page.Render(), expected);
}

// Where the X after the tabs is drawn, in columns from the row start.
LONG ColumnOfX(const std::string& line) {
    Page page(line);
    for (const std::string& d : page.Draws()) {
        if (d.size() >= 3 && d.compare(d.size() - 2, 2, "X\"") == 0) {
            // The record reads draw, x, y and the quoted run; stol stops at the blank after x.
            const LONG x = std::stol(d.substr(5));
            const size_t quote = d.find('"');
            // The run's start column plus the characters before X. For a run "abX" the size less
            // the quote's index is 5, and 5 - 3 leaves 2. This relies on the margin of 3, the
            // width of 8 and a page without line numbers.
            return (x - 3) / 8 + static_cast<LONG>(d.size() - quote - 3);
        }
    }
    // No run ended in X; -1 equals none of the expected columns, so the check fails.
    return -1;
}

// A tab in column c moves to 8 * ((c + 1) / 8) + 7 in whole numbers: 6 gives 7, and 7 gives 15. In
// the last case the tabs reach 7 and 15, "cd" takes columns 15 and 16, and the third tab reaches
// 23.
TEST(TextPage, TabsAdvanceToColumns7And15And23) {
    struct Case {
        const char* line;
        LONG column;
    };
    const Case cases[] = {
        {"\tX", 7},          {"abcdef\tX", 7},  // a tab in column 6 fills one column
        {"abcdefg\tX", 15},                     // a tab in column 7 fills eight
        {"abcdefgh\tX", 15}, {"a\tb\tX", 15},  {"a\tb\tc\tX", 23},
        {"\t\tX", 15},       {"\t\t\tX", 23},  // a tab right after a tab moves on to the next stop
        {"ab\t\tcd\tX", 23},
    };
    for (const Case& k : cases) EXPECT_EQ(ColumnOfX(k.line), k.column) << k.line;
}

// The 89 characters past the cut are dropped, not drawn by a second call. At this width 511
// characters already reach far past the right edge at 640.
TEST(TextPage, ARunIsCutAt511Characters) {
    Page page(std::string(600, 'x') + "\nnext");
    const Calls draws = page.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0], "draw 3 468 \"" + std::string(511, 'x') + "\"");
    EXPECT_EQ(draws[1], "draw 3 452 \"next\"");
}

// Two different break characters side by side are one break, two equal ones are two. LF LF
// therefore leaves row 6 with its number alone.
TEST(TextPage, CarriageReturnsAndLineFeedsBreakRowsAndCountLines) {
    // CR, LF, CR LF, LF CR, LF LF: six breaks, one of them an empty line.
    Page page("a\rb\nc\r\nd\n\re\n\nf");
    ViewState.showLineNumbers = true;
    const Calls expected = {
        "draw 3 468 \"      1: \"", "draw 75 468 \"a\"", "draw 3 452 \"      2: \"", "draw 75 452 \"b\"",
        "draw 3 436 \"      3: \"", "draw 75 436 \"c\"", "draw 3 420 \"      4: \"", "draw 75 420 \"d\"",
        "draw 3 404 \"      5: \"", "draw 75 404 \"e\"", "draw 3 388 \"      6: \"", "draw 3 372 \"      7: \"",
        "draw 75 372 \"f\"",
    };
    EXPECT_EQ(page.Draws(), expected);
}

// A number is drawn when the first byte of a line is reached, so the row after a final line feed
// gets none.
TEST(TextPage, LineNumbersStopAtAFinalLineFeed) {
    {
        Page page("one\ntwo\n");
        ViewState.showLineNumbers = true;
        const Calls expected = {"draw 3 468 \"      1: \"", "draw 75 468 \"one\"", "draw 3 452 \"      2: \"",
                                "draw 75 452 \"two\""};
        EXPECT_EQ(page.Draws(), expected);
    }
    {
        Page page("one\ntwo");
        ViewState.showLineNumbers = true;
        // This sets the first number shown and nothing else; the text still starts at topOffset 0.
        ViewState.topLine = 41;
        const Calls expected = {"draw 3 468 \"     41: \"", "draw 75 468 \"one\"", "draw 3 452 \"     42: \"",
                                "draw 75 452 \"two\""};
        EXPECT_EQ(page.Draws(), expected);
    }
}

// Numbers are padded to seven places before the colon and blank. Eight digits make a prefix of ten
// characters and move the text from 75 to 3 + 10 * 8 = 83; ten digits move it to 99.
TEST(TextPage, LongLineNumbersWidenThePrefix) {
    struct Case {
        ULONG line;
        const char* prefix;
    };
    const Case cases[] = {
        {1, "      1: "},
        {1234567, "1234567: "},
        {12345678, "12345678: "},
        {4294967295u, "4294967295: "},
    };
    for (const Case& k : cases) {
        Page page("x\n");
        ViewState.showLineNumbers = true;
        ViewState.topLine = k.line;
        const Calls draws = page.Draws();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0], "draw 3 468 \"" + std::string(k.prefix) + "\"");
        EXPECT_EQ(draws[1], "draw " + std::to_string(3 + 8 * std::string(k.prefix).size()) + " 468 \"x\"");
    }
}

// A line no longer than the offset draws no text but keeps its row, which is why the third line is
// at 436 and not at 452.
TEST(TextPage, ColumnOffsetSkipsTheStartOfEveryLine) {
    {
        Page page("abcdefgh\nabcde\nabcdef\tX\n");
        ViewState.columnOffset = 5;
        // "abcdef\tX": f is drawn in the first column, the tab still
        // expands on the line's own columns (6 -> 7).
        const Calls expected = {"draw 3 468 \"fgh\"", "draw 3 436 \"f\"", "draw 19 436 \"X\""};
        EXPECT_EQ(page.Draws(), expected);
    }
    {
        Page page("abcdefgh\nabcde\n");
        ViewState.columnOffset = 5;
        // The prefix is not shifted by the offset: it stays at 3 and the text begins at 75 with
        // the sixth character.
        ViewState.showLineNumbers = true;
        const Calls expected = {"draw 3 468 \"      1: \"", "draw 75 468 \"fgh\"", "draw 3 452 \"      2: \""};
        EXPECT_EQ(page.Draws(), expected);
    }
}

// Offset 4 equals the size, so there is no byte to draw, yet the first band is still closed and
// the area below it filled.
TEST(TextPage, TopOffsetAtTheEndGivesOnlyBackground) {
    Page page("abc\n");
    ViewState.topOffset = 4;
    const Calls expected = {"fill 0 0 3 480", "pos 3 468",          "attrs -1 -2 2 2",
                            "query 3",        "fill 3 464 640 480", "fill 0 0 640 464"};
    EXPECT_EQ(page.Render(), expected);
}

// A row is drawn while its baseline is above 0, even if its band does not fit: height 12 gives 12
// - 16 + 4 = 0, height 15 gives 3. The row count is -1 in both cases, so users of pageRows must
// expect a negative value.
TEST(TextPage, WindowsLowerThanOneRow) {
    // The first baseline at 0: nothing is drawn.
    Page page("abc\ndef\n");
    EXPECT_TRUE(page.Draws({0, 0, 640, 12}).empty());
    EXPECT_EQ(ViewState.pageRows, -1);
    EXPECT_TRUE(page.Draws({0, 0, 640, 15}).size() == 1);  // baseline 3: the first row, descenders cut
    EXPECT_EQ(ViewState.pageRows, -1);
    EXPECT_EQ(page.Draws({0, 0, 640, 15})[0], "draw 3 3 \"abc\"");
    page.Render({0, 0, 640, 16});
    EXPECT_EQ(ViewState.pageRows, 0);
}

// The line height becomes 18 with the leading above the cells, so the baselines are 480 - 18 + 4 =
// 466 and then 448.
TEST(TextPage, ExternalLeadingAddsToTheLineHeight) {
    Page page("a\nb\n");
    const Calls draws = page.Draws({0, 0, 640, 480}, Metrics(16, 4, 8, 2));
    const Calls expected = {"draw 3 466 \"a\"", "draw 3 448 \"b\""};
    EXPECT_EQ(draws, expected);
    EXPECT_EQ(ViewState.pageRows, 480 / 18 - 1);
}

TEST(TextPage, EmptyBufferAndUnusableMetricsGiveOnlyBackground) {
    Page page("");
    EXPECT_TRUE(page.Draws().empty());
    // The second page takes over the shared buffer and resets the view while the first is still in
    // scope.
    Page other("text");
    const Calls calls = other.Render({0, 0, 640, 480}, Metrics(0, 0, 0));
    EXPECT_EQ(calls, Calls{"fill 0 0 640 480"});
    EXPECT_EQ(ViewState.pageRows, 0);
}

// Ten digits and the two characters after them fill the storage exactly. No null follows, so the
// text must be used with the returned length.
TEST(LineNumberPrefix, NeverWritesOutsideItsStorage) {
    char buffer[kLineNumberPrefixMax + 4];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(FormatLineNumberPrefix(buffer, 4294967295u), kLineNumberPrefixMax);
    EXPECT_EQ(std::string(buffer, kLineNumberPrefixMax), "4294967295: ");
    EXPECT_EQ(buffer[kLineNumberPrefixMax], '#');
}

}  // namespace
