// The view's bytes in code page 1208: the UTF-8 decoder of the layer, the
// split of a run into characters, and what a UTF-8 logical font draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Canvas.h"
#include "display/Utf8.h"
#include "gpi/TextCodePage.h"

namespace {

// One input for DecodeUtf8At. The length is both the expected return value and the switch that
// decides which code the test expects, so rows with length 0 leave code at 0 and that 0 is not
// compared.
struct DecodeCase {
    const char* name;
    std::string bytes;
    size_t length;  // 0: not UTF-8 at the start
    char32_t code;  // when length > 0
};

// The decoder looks only at the start of the string and reports how many bytes the sequence took.
// The rows come in pairs around each limit: F4 8F BF BF is the last code point and passes, F4 90
// 80 80 is one past it and gives 0.
TEST(Utf8Decoder, OneSequenceAtTheStartOrNone) {
    const DecodeCase cases[] = {
        {"ascii", "A", 1, U'A'},
        {"two bytes", "\xC3\xB6", 2, U'ö'},
        {"three bytes", "\xE2\x82\xAC", 3, U'€'},
        {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"only the first sequence",
         "\xC3\xB6"
         "ller",
         2, U'ö'},
        {"the last code point", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
        {"past the last code point", "\xF4\x90\x80\x80", 0, 0},
        {"overlong two bytes (a slash)", "\xC0\xAF", 0, 0},
        {"overlong two bytes (a space)", "\xC1\xA0", 0, 0},
        {"overlong three bytes", "\xE0\x80\xAF", 0, 0},
        {"overlong four bytes", "\xF0\x80\x80\xAF", 0, 0},
        {"high surrogate", "\xED\xA0\x80", 0, 0},
        {"low surrogate", "\xED\xBF\xBF", 0, 0},
        {"just below the surrogates", "\xED\x9F\xBF", 3, U'\uD7FF'},
        {"invalid continuation", "\xC3\x41", 0, 0},
        {"invalid third byte", "\xE2\x82\x41", 0, 0},
        {"cut after the lead", "\xC3", 0, 0},
        {"cut after two of three", "\xE2\x82", 0, 0},
        {"cut after three of four", "\xF0\x9F\x98", 0, 0},
        {"a continuation byte first", "\xB6", 0, 0},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", 0, 0},
        {"never a lead", "\xFF", 0, 0},
        {"nothing", "", 0, 0},
    };
    for (const DecodeCase& c : cases) {
        // A value that no row expects, set afresh for each row, so that a decoder writing to its
        // output before it has accepted the whole sequence is noticed.
        char32_t code = 0x12345;
        EXPECT_EQ(display::DecodeUtf8At(c.bytes, &code), c.length) << c.name;
        EXPECT_EQ(code, c.length ? c.code : 0x12345) << c.name << ": untouched when not UTF-8";
    }
}

// The characters cover encoded lengths of one to four bytes, among them U+D7FF just below the
// surrogates and the last code point. Since bytes starts empty, its size after AppendUtf8 is the
// length the decoder must return.
TEST(Utf8Decoder, EncodesWhatItDecodes) {
    for (char32_t c : {U'A', U'ö', U'€', U'\uD7FF', U'\uFFFD', U'\U0001F600', U'\U0010FFFF'}) {
        std::string bytes;
        display::AppendUtf8(bytes, c);
        char32_t back = 0;
        EXPECT_EQ(display::DecodeUtf8At(bytes, &back), bytes.size());
        EXPECT_EQ(back, c);
    }
}

// A run and the characters expected from it. A byte outside a valid sequence appears with its own
// value as code and length 1, so {0xC3, 1} is a lone lead byte while {U'ö', 2} is a decoded pair.
struct RunCase {
    const char* name;
    std::string bytes;
    std::vector<gpi::RunChar> chars;
};

// Text for a failure message, as code and byte length with the code in decimal: ö of two bytes
// gives "U+246/2 ".
std::string Show(const std::vector<gpi::RunChar>& chars) {
    std::string s;
    for (const gpi::RunChar& c : chars) s += "U+" + std::to_string(c.code) + "/" + std::to_string(c.length) + " ";
    return s;
}

TEST(Utf8Run, EachValidSequenceIsOneCharacterAndEveryOtherByteItsOwn) {
    const RunCase cases[] = {
        {"a name", "M\xC3\xB6ller", {{'M', 1}, {U'ö', 2}, {'l', 1}, {'l', 1}, {'e', 1}, {'r', 1}}},
        {"three and four bytes", "\xE2\x82\xAC\xF0\x9F\x98\x80", {{U'€', 3}, {U'\U0001F600', 4}}},
        // The view cuts a line into runs of 511 bytes: a sequence across the
        // edge ends one run with its lead and starts the next with the rest.
        {"cut by the end of the run", "ab\xC3", {{'a', 1}, {'b', 1}, {0xC3, 1}}},
        {"cut by the end of the run, three bytes", "a\xE2\x82", {{'a', 1}, {0xE2, 1}, {0x82, 1}}},
        // The horizontal offset counts bytes and may start inside a sequence.
        {"cut by the start of the run", "\xB6ller", {{0xB6, 1}, {'l', 1}, {'l', 1}, {'e', 1}, {'r', 1}}},
        {"cut by the start, three bytes", "\x82\xAC!", {{0x82, 1}, {0xAC, 1}, {'!', 1}}},
        {"invalid continuation",
         "\xC3"
         "A\xC3\xB6",
         {{0xC3, 1}, {'A', 1}, {U'ö', 2}}},
        {"overlong", "\xC0\xAF", {{0xC0, 1}, {0xAF, 1}}},
        {"surrogate", "\xED\xA0\x80", {{0xED, 1}, {0xA0, 1}, {0x80, 1}}},
        {"control bytes stay bytes", std::string("\t\0\x1B", 3), {{'\t', 1}, {0, 1}, {0x1B, 1}}},
    };
    // Shared by all rows on purpose: DecodeUtf8Run has to replace what the vector holds, or the
    // second row would still carry the six characters of the first.
    std::vector<gpi::RunChar> chars;
    for (const RunCase& c : cases) {
        gpi::DecodeUtf8Run(c.bytes, chars);
        EXPECT_EQ(chars, c.chars) << c.name << ": got " << Show(chars);
        // The lengths must add up to the run, here 1+2+1+1+1+1 = 7 for the first row, so that no
        // byte is skipped or taken twice.
        size_t bytes = 0;
        for (const gpi::RunChar& rc : chars) bytes += rc.length;
        EXPECT_EQ(bytes, c.bytes.size()) << c.name << ": every byte counted once";
    }
}

// The pixels of one 8 by 16 cell at column x.
std::vector<uint32_t> Cell(const Canvas& c, LONG x) {
    // Collected row by row, 128 values in a fixed order, so two cells can be compared with a plain
    // vector comparison.
    std::vector<uint32_t> pixels;
    for (LONG y = 0; y < 16; ++y)
        for (LONG i = 0; i < 8; ++i) pixels.push_back(c.At(x + i, y));
    return pixels;
}

// Draws bytes in System Monospaced of a code page, black on white, with
// the baseline 4 pixels up (the strike's descender); returns the advance.
LONG Draw(Canvas& c, USHORT codePage, const std::string& bytes, LONG x = 0) {
    FATTRS attrs = SystemMonospaced();
    attrs.usCodePage = codePage;
    c.UseFont(attrs);
    // With the background mix on overpaint the cell's background is painted as well as its
    // strokes, so cells can be compared even on a canvas that was not filled first.
    const CHARBUNDLE cb{CLR_BLACK, CLR_WHITE, FM_OVERPAINT, BM_OVERPAINT};
    GpiSetAttrs(c.hps, PRIM_CHAR, CBB_COLOR | CBB_BACK_COLOR | CBB_MIX_MODE | CBB_BACK_MIX_MODE, 0, &cb);
    POINTL at{x, 4};
    GpiCharStringAt(c.hps, &at, static_cast<LONG>(bytes.size()), bytes.data());
    POINTL end;
    // GpiCharStringAt leaves the current position at the end of the string, so the difference from
    // x is the advance.
    GpiQueryCurrentPosition(c.hps, &end);
    return end.x - x;
}

TEST(Utf8Font, SixCharactersOfSevenBytesInTheTerminusStrike) {
    Canvas utf8(128, 16), cp850(128, 16);
    RECTL all{0, 0, 128, 16};
    WinFillRect(utf8.hps, &all, CLR_WHITE);
    WinFillRect(cp850.hps, &all, CLR_WHITE);
    const std::string name = "M\xC3\xB6ller";
    EXPECT_EQ(Draw(utf8, 1208, name), 6 * 8) << "one cell per character";
    // The count passed is in bytes, 7, while the width comes from the 6 characters.
    EXPECT_EQ(GpiQueryTextWidth(utf8.hps, 7, name.data()), 6 * 8);
    EXPECT_EQ(utf8.Metrics().usCodePage, 1208);
    // The same name in code page 850, where ö is the byte 0x94.
    EXPECT_EQ(Draw(cp850, 850, "M\x94ller"), 6 * 8);
    EXPECT_EQ(cp850.Metrics().usCodePage, 850);
    for (LONG x = 0; x < 48; x += 8) EXPECT_EQ(Cell(utf8, x), Cell(cp850, x)) << "cell at " << x;
    // Equal cells alone would also pass if both canvases stayed blank. The range from 8 to 16 is
    // the second cell, the ö.
    EXPECT_GT(utf8.Count(8, 0, 16, 16, kBlack), 10) << "the o and its two dots are drawn from the strike";
}

// The same seven bytes that make six cells in 1208 take seven here, 56 units, because C3 and B6
// are each drawn as a character.
TEST(Utf8Font, CodePageZeroAnd850DrawEveryByte) {
    for (USHORT codePage : {USHORT{0}, USHORT{850}, USHORT{437}}) {
        Canvas c(128, 16);
        EXPECT_EQ(Draw(c, codePage, "M\xC3\xB6ller"), 7 * 8) << "code page " << codePage;
    }
}

// Each row is drawn in 1208 run by run and compared with its bytes drawn in 850 by a single call.
TEST(Utf8Font, ABrokenOrCutSequenceShowsItsBytesInCodePage850) {
    struct Case {
        const char* name;
        std::vector<std::string> runs;  // drawn one after the other, as the view cuts a line
        std::string cp850;              // what the same cells show in code page 850
    };
    const Case cases[] = {
        {"cut at the edge of a run",
         {"ab\xC3",
          "\xB6"
          "c"},
         "ab\xC3\xB6"
         "c"},
        {"started inside a sequence", {"\xB6ller"}, "\xB6ller"},
        {"invalid continuation",
         {"\xC3"
          "A"},
         "\xC3"
         "A"},
        {"overlong", {"\xC0\xAF"}, "\xC0\xAF"},
        {"surrogate", {"\xED\xA0\x80"}, "\xED\xA0\x80"},
    };
    for (const Case& k : cases) {
        Canvas utf8(128, 16), cp850(128, 16);
        LONG x = 0;
        // Draw returns an advance, not a position, so the sum is where the next run starts: "ab"
        // and C3 end at 24, B6 and "c" go on from there to 40. Joined in one run, C3 B6 would be a
        // single ö.
        for (const std::string& run : k.runs) x += Draw(utf8, 1208, run, x);
        EXPECT_EQ(x, static_cast<LONG>(k.cp850.size()) * 8) << k.name << ": one cell per byte";
        Draw(cp850, 850, k.cp850);
        for (LONG at = 0; at < x; at += 8) EXPECT_EQ(Cell(utf8, at), Cell(cp850, at)) << k.name << ", cell at " << at;
    }
}

// The "a" after the missing character makes the advance 16, which shows that three source bytes
// took up one cell and not three.
TEST(Utf8Font, ACharacterTheFaceLacksIsItsReplacementCharacterInOneCell) {
    Canvas lacking(64, 16), replacement(64, 16);
    EXPECT_EQ(Draw(lacking, 1208,
                   "\xE4\xB8\xAD"
                   "a"),
              2 * 8)
        << "U+4E2D, which Terminus has no glyph for";
    // EF BF BD is U+FFFD itself, drawn as the reference for the first cell.
    EXPECT_EQ(Draw(replacement, 1208,
                   "\xEF\xBF\xBD"
                   "a"),
              2 * 8);
    EXPECT_EQ(Cell(lacking, 0), Cell(replacement, 0));
    EXPECT_GT(lacking.Count(0, 0, 8, 16, kBlack), 10) << "the cell shows that something was there";
}

}  // namespace
