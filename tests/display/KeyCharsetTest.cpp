#include <gtest/gtest.h>

#include "display/sdl/KeyCharset.h"

using display::sdl::Cp850FromUnicode;
using display::sdl::DecodeUtf8;

TEST(Cp850, TypedCharactersBecomeTheirCodePageByte) {
    struct Case {
        char32_t cp;
        unsigned char byte;
    } cases[] = {
        {U'A', 0x41},
        {U'~', 0x7E},
        {U'Ç', 0x80},
        {U'é', 0x82},
        {U'ÿ', 0x98},
        {U'ƒ', 0x9F},
        {U'░', 0xB0},
        {U'©', 0xB8},
        {U'ı', 0xD5},
        {U'█', 0xDB},
        {U'ß', 0xE1},
        {U'‗', 0xF2},
        {U'■', 0xFE},
        {0x00A0, 0xFF},
        // Nothing for what code page 850 lacks, nor for control characters.
        {U'€', 0},
        {U'Ω', 0},
        {0x07, 0},
        {0x7F, 0},
        {0x85, 0},
        {0x1F600, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Cp850FromUnicode(c.cp), c.byte) << "U+" << std::hex << int(c.cp);
}

TEST(Cp850, Utf8DecodesAndBrokenSequencesTypeNothing) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x96\x88"), (std::vector<char32_t>{U'a', U'é', U'█'}));
    // Overlong, truncated, stray continuation and surrogate forms: none may
    // come out as a character (an overlong blank must not type a blank).
    for (const char* broken : {"\xC0\xA0", "\xE2\x96", "\x80", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80"}) {
        for (char32_t cp : DecodeUtf8(broken)) EXPECT_EQ(Cp850FromUnicode(cp), 0) << "from " << broken;
        EXPECT_FALSE(DecodeUtf8(broken).empty());
    }
}
