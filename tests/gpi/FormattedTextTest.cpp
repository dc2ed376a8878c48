// The steps of a formatted text before it is drawn: which characters a
// text has, where its lines break and how many source bytes each line
// uses up (a caller drawing a long text moves on by that count).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpi/FormattedText.h"

namespace {

struct BreakCase {
    const char* name;
    std::string text;
    bool mnemonics;
    bool wordBreak;
    LONG width;                         // of the box, every character one unit wide
    std::vector<std::u32string> lines;  // drawn characters; a mnemonic letter follows a '_'
    std::vector<size_t> consumed;       // source bytes used up to the end of each line
};

TEST(FormattedText, LinesAndTheSourceBytesTheyUse) {
    const BreakCase cases[] = {
        {"one line without word break", "aa bb cc", false, false, 3, {U"aa bb cc"}, {8}},
        {"broken at the blank before the word that passes", "aa bb cc", false, true, 5, {U"aa bb", U"cc"}, {6, 8}},
        {"a word wider than the box stands alone", "abcdefgh ij", false, true, 4, {U"abcdefgh", U"ij"}, {9, 11}},
        {"blanks at the end of a line take no room", "ab   \ncd", false, true, 10, {U"ab", U"cd"}, {6, 8}},
        {"CR LF is one break", "one\r\ntwo", false, true, 10, {U"one", U"two"}, {5, 8}},
        {"CR and LF each break", "a\rb\nc", false, true, 10, {U"a", U"b", U"c"}, {2, 4, 5}},
        {"without word break the first line only", "one\ntwo", false, false, 10, {U"one"}, {4}},
        {"UTF-8 counts bytes", "\xC3\xB6\xC3\xB6 cc", false, true, 2, {U"öö", U"cc"}, {5, 7}},
        {"code page 850 when not UTF-8", "\x94\xFF", false, false, 10, {U"ö\u00A0"}, {2}},
        {"a mnemonic letter", "E~xit", true, false, 10, {U"E_xit"}, {5}},
        {"a doubled tilde is a tilde", "a~~b", true, false, 10, {U"a~b"}, {4}},
        {"a tilde at the end or before a break is dropped", "a~\nb~", true, true, 10, {U"a", U"b"}, {3, 4}},
        {"tildes are text without mnemonics", "~x", false, false, 10, {U"~x"}, {2}},
    };
    for (const BreakCase& k : cases) {
        const std::vector<gpi::TextChar> chars = gpi::DecodeFormatted(k.text, k.mnemonics);
        const std::vector<gpi::TextLine> lines = gpi::BreakLines(
            chars, [](char32_t) { return LONG{1}; }, k.width, k.wordBreak);
        std::vector<std::u32string> drawn;
        std::vector<size_t> consumed;
        for (const gpi::TextLine& line : lines) {
            std::u32string s;
            for (size_t c = line.begin; c < line.end; ++c) {
                if (chars[c].mnemonic) s += U'_';
                s += chars[c].ch;
            }
            EXPECT_EQ(line.width, static_cast<LONG>(line.end - line.begin)) << k.name;
            drawn.push_back(s);
            consumed.push_back(line.consumed);
        }
        EXPECT_EQ(drawn, k.lines) << k.name;
        EXPECT_EQ(consumed, k.consumed) << k.name;
    }
}

}  // namespace
