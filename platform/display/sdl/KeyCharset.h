// Characters typed on the desktop arrive as UTF-8; the layer's keyboard
// input carries code page 850 bytes. These helpers make the one from the
// other.
#pragma once

#include <string_view>
#include <vector>

namespace display::sdl {

// The code page 850 byte of a Unicode code point, or 0 when it has none.
// Control characters have none either: a typed character is printable.
unsigned char Cp850FromUnicode(char32_t cp);

// The code points of a UTF-8 text; a malformed sequence gives U+FFFD (which
// has no code page 850 form), so a broken byte never turns into a character.
std::vector<char32_t> DecodeUtf8(std::string_view utf8);

}  // namespace display::sdl
