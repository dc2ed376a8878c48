// Code page 850 and UTF-8: how the bytes of the view and of window texts
// become Unicode characters for the fonts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gpi {

// The character a byte stands for in code page 850. The control bytes
// 0x01-0x1F and 0x7F are the classic screen symbols (smileys, arrows,
// the house), not controls, because the view draws every byte; 0x00 is
// drawn blank.
char32_t Cp850ToUnicode(uint8_t byte);

// True when text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). Plain ASCII is valid.
bool IsValidUtf8(std::string_view text);

// The characters of a window text: UTF-8 when it is valid and utf8 is
// asked for, else one code page 850 character per byte. Unlike the view,
// window texts keep their control bytes (0x00-0x1F, 0x7F) as controls:
// a line feed in a title breaks a line, it is not a symbol.
std::vector<char32_t> DecodeText(std::string_view text, bool utf8);

// The code page of a logical font whose bytes are UTF-8; every other code
// page (0 included) draws the bytes as code page 850.
constexpr uint16_t kCodePageUtf8 = 1208;

// A character of the view's bytes in code page 1208.
struct RunChar {
    char32_t code;   // the code point of a sequence of two or more bytes; else the byte itself
    uint8_t length;  // the bytes it takes; 1: one byte, drawn as its code page 850 character
    bool operator==(const RunChar&) const = default;
};

// Splits a run of the view's bytes into characters: each valid UTF-8
// sequence is one; a byte of an invalid sequence, or of one that the run
// cuts short at either end, is a character of its own. Every byte is in
// exactly one character, so the run's byte count is unchanged.
void DecodeUtf8Run(std::string_view bytes, std::vector<RunChar>& out);

}  // namespace gpi
