// The hex-mode rows, character by character.
#include <gtest/gtest.h>

#include "RecordingSurface.h"

namespace {

using Calls = std::vector<std::string>;

// The text of each row drawn.
std::vector<std::string> Rows(Page& page, RECTL client = {0, 0, 640, 480}) {
    std::vector<std::string> rows;
    for (const std::string& d : page.Draws(client)) {
        // A recorded call looks like draw 3 468 "text". The text runs from the first quote to the
        // one that ends the string, so a quote inside a row survives.
        const size_t quote = d.find('"');
        rows.push_back(d.substr(quote + 1, d.size() - quote - 2));
    }
    return rows;
}

// The character columns start at column 66: 13 for the offset and equals sign, 53 for the hex
// digits with their separators. A short row is filled with blanks up to there.
std::string Pad66(std::string s) {
    s.resize(66, ' ');
    return s;
}

TEST(HexPage, WorkedExampleCallByCall) {
    Page page("ABCDEFGHIJKLMNOP", ViewMode::Hex);
    const std::string row = "0000 0000  = 41 42 43 44  45 46 47 48 . 49 4A 4B 4C  4D 4E 4F 50  ABCD EFGH IJKL MNOP";
    // 66 columns, 16 characters and the 3 blanks between their groups make 85. At 8 units each
    // from x = 3 the row ends at 683, the position queried below.
    ASSERT_EQ(row.size(), 85u);
    const Calls expected = {
        "fill 0 0 3 480",     "pos 3 468",
        "attrs -1 -2 2 2",    "draw 3 468 \"" + row + "\"",
        "query 683",          "fill 683 464 640 480",  // the row is wider than the window
        "pos 3 452",          "query 3",
        "fill 3 448 640 464", "fill 0 0 640 448",
    };
    EXPECT_EQ(page.Render(), expected);
    // (640 - 3) / 8 leaves 79 whole columns. The 29 is one less than the 30 rows this height can
    // show.
    EXPECT_EQ(ViewState.pageColumns, 79);
    EXPECT_EQ(ViewState.pageRows, 29);
}

TEST(HexPage, RowsOfTheExamples) {
    {
        // The explicit length keeps the final NUL as the 16th byte; it shows as a tilde like the
        // CR and LF before it.
        Page page(std::string("Hello, world!\r\n\0", 16), ViewMode::Hex);
        EXPECT_EQ(Rows(page),
                  std::vector<std::string>{
                      "0000 0000  = 48 65 6C 6C  6F 2C 20 77 . 6F 72 6C 64  21 0D 0A 00  Hell o, w orld !~~~"});
    }
    {
        Page page(std::string(16, 'a') + "\x7F\xFF", ViewMode::Hex);
        // Skips the full first row, so only the partial row with the bytes 7F and FF is drawn.
        ViewState.topOffset = 0x10;
        const std::string last = Pad66("0000 0010  = 7F FF ") + "\x7F\xFF";
        EXPECT_EQ(last.size(), 68u);
        EXPECT_EQ(Rows(page), std::vector<std::string>{last});
    }
    {
        Page page(std::string(32, 'a') + "VWXYZ", ViewMode::Hex);
        ViewState.topOffset = 0x20;
        const std::string last = Pad66("0000 0020  = 56 57 58 59  5A ") + "VWXY Z";
        EXPECT_EQ(last.size(), 72u);
        EXPECT_EQ(Rows(page), std::vector<std::string>{last});
    }
    {
        Page page(std::string(65552, 'a') + "b", ViewMode::Hex);
        // 65552 is 0x10010, so the upper half of the offset is no longer zero.
        ViewState.topOffset = 65552;
        EXPECT_EQ(Rows(page), std::vector<std::string>{Pad66("0001 0010  = 62 ") + "b"});
    }
}

TEST(HexPage, ControlBytesShowAsTildeInTheCharacterColumns) {
    Page page(std::string("\x00\x1F\x20\x7E\x7F\x80\xFF\x41\x09\x0A\x0D\x1B", 12), ViewMode::Hex);
    const std::vector<std::string> rows = Rows(page);
    ASSERT_EQ(rows.size(), 1u);
    // 0x7E is a tilde itself and not a replacement. The literal is split before the A because
    // \xFFA would be read as one longer escape.
    EXPECT_EQ(rows[0], Pad66("0000 0000  = 00 1F 20 7E  7F 80 FF 41 . 09 0A 0D 1B ") +
                           "~~ ~ \x7F\x80\xFF"
                           "A ~~~~ ");
}

TEST(HexPage, FullAndPartialLastRows) {
    struct Case {
        size_t size;
        ULONG top;
        std::vector<size_t> lengths;
    };
    // Each length is 66 plus the characters plus a blank after every full group of four except the
    // last of a full row: 17 bytes end in a row of 66 + 1 = 67, and 24 in one of 66 + 8 + 2 = 76.
    const Case cases[] = {
        {16, 0, {85}},
        {17, 0, {85, 67}},
        {100, 96, {71}},  // the 4 bytes of the last row and the blank after the 4th
        {24, 0, {85, 66 + 8 + 2}},
        {0, 0, {}},
    };
    for (const Case& k : cases) {
        Page page(std::string(k.size, 'z'), ViewMode::Hex);
        ViewState.topOffset = k.top;
        std::vector<size_t> lengths;
        for (const std::string& r : Rows(page)) lengths.push_back(r.size());
        EXPECT_EQ(lengths, k.lengths) << k.size << " bytes from " << k.top;
    }
}

TEST(HexPage, ColumnOffsetShiftsTheRowsByWholeBytes) {
    std::string data;
    for (int i = 0; i < 40; ++i) data += static_cast<char>('A' + i % 26);
    Page page(data, ViewMode::Hex);
    ViewState.columnOffset = 5;
    const std::vector<std::string> rows = Rows(page);
    // From byte 5 the rows start at 5, 21 and 37, shown as 05, 15 and 25 in hex; the last one has
    // only bytes 37 to 39 left.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, 9), "0000 0005");
    EXPECT_EQ(rows[0].substr(66), "FGHI JKLM NOPQ RSTU");
    EXPECT_EQ(rows[1].substr(0, 9), "0000 0015");
    EXPECT_EQ(rows[2], Pad66("0000 0025  = 4C 4D 4E ") + "LMN");
}

TEST(HexPage, AnOffsetPastTheEndShowsTheLastByte) {
    Page page(std::string(39, 'a') + "Z", ViewMode::Hex);
    ViewState.topOffset = 32;
    ViewState.columnOffset = 10;
    // 32 + 10 = 42 lies past the 40 bytes, so the start falls back to the last one, 39 or 0x27.
    EXPECT_EQ(Rows(page), std::vector<std::string>{Pad66("0000 0027  = 5A ") + "Z"});
}

TEST(HexPage, RowsFitTheWindowHeight) {
    Page page(std::string(16 * 100, 'q'), ViewMode::Hex);
    EXPECT_EQ(Rows(page, {0, 0, 640, 480}).size(), 30u);  // baselines 468 down to 4
    // The first baseline is 12 below the height, and a row is drawn only while its baseline is
    // above 0: height 12 gives 0 and no row, height 13 gives 1 and one row.
    EXPECT_EQ(Rows(page, {0, 0, 640, 12}).size(), 0u);
    EXPECT_EQ(Rows(page, {0, 0, 640, 13}).size(), 1u);
    EXPECT_EQ(Rows(page, {0, 0, 640, 45}).size(), 3u);  // baselines 33, 17, 1
}

TEST(HexDigits, AppendHexDigitsAndPrintableChar) {
    char out[16] = {};
    // Only the lowest bytes count: two bytes of 0xABCD1234 give 1234 and a blank, and the result
    // is the number of characters written.
    EXPECT_EQ(AppendHexDigits(out, 0xABCD1234, 2), 5);
    EXPECT_EQ(std::string(out, 5), "1234 ");
    EXPECT_EQ(AppendHexDigits(out, 0x1FE, 1), 3);
    EXPECT_EQ(std::string(out, 3), "FE ");
    EXPECT_EQ(PrintableChar(0x1F), '~');
    EXPECT_EQ(PrintableChar(0x20), ' ');
    EXPECT_EQ(PrintableChar(0x7F), '\x7F');
    EXPECT_EQ(PrintableChar(0xFF), '\xFF');
}

}  // namespace
