// UTF-8, the encoding of the desktop (titles, file names, the clipboard,
// typed text) and of the view's text in code page 1208: the one decoder
// and encoder of the layer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace display {

// The code point of the UTF-8 sequence at the start of bytes, and the
// sequence's length; 0 (and *out untouched) when the bytes there are not
// UTF-8: a byte that cannot begin a sequence, a sequence cut short by the
// end of bytes, a byte that should continue it and does not, an overlong
// form, a surrogate, or a value past U+10FFFF. Plain ASCII is one byte.
size_t DecodeUtf8At(std::string_view bytes, char32_t* out);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace display
