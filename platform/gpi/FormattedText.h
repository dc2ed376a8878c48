// The formatted text of WinDrawText in three steps before it is drawn:
// decode (the characters, mnemonic marks taken out, each mapped back to
// its source byte), break (lines, at line breaks and, with DT_WORDBREAK,
// at blanks), place (how many lines fit, where the block and each line
// stand in the rectangle). None of them draws or needs a presentation
// space; a character's advance comes from the caller.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "api/base.h"

namespace gpi {

// One character of a formatted text.
struct TextChar {
    char32_t ch;    // the character
    bool mnemonic;  // underlined: it followed a "~"
    size_t source;  // index of the byte after it in the source text
};

// A line of a formatted text.
struct TextLine {
    size_t begin = 0;     // first character
    size_t end = 0;       // one past the last drawn character
    size_t consumed = 0;  // source bytes used up to and including the line break
    LONG width = 0;       // advance of the drawn characters
};

// The characters of a window text: UTF-8 when it is valid UTF-8 (file
// names), else code page 850, control bytes kept. With mnemonics (DT_MNEMONIC)
// "~x" is an underlined x, "~~" a plain tilde, and a "~" before a line
// break or at the end is dropped.
std::vector<TextChar> DecodeFormatted(std::string_view source, bool mnemonics);

// The lines of the characters: one unless wordBreak (DT_WORDBREAK); with
// it, as many as the text needs, broken at blanks where the next word
// would pass boxWidth (a word wider than that stands alone), and blanks at
// the end of a line take no room. CR, LF and CR LF each end a line.
// advance gives the width of a character as it is drawn.
std::vector<TextLine> BreakLines(const std::vector<TextChar>& chars, const std::function<LONG(char32_t)>& advance,
                                 LONG boxWidth, bool wordBreak);

// Where the lines stand in the rectangle.
struct TextBlock {
    size_t shown = 0;     // lines drawn: as many as fit, and always the first
    LONG top = 0;         // top of the first line
    LONG lineHeight = 0;  // ascender + descender (+ external leading with DT_EXTERNALLEADING)
    LONG height = 0;      // shown lines times the line height
    LONG drawn = 0;       // source bytes used by the shown lines (WinDrawText's result)
};
// Vertical placement by DT_TOP (the default), DT_VCENTER or DT_BOTTOM.
TextBlock PlaceLines(const std::vector<TextLine>& lines, LONG lineHeight, const RECTL& rect, ULONG flags);
// Left edge of a line by DT_LEFT (the default), DT_CENTER or DT_RIGHT.
LONG LineLeft(const TextLine& line, const RECTL& rect, ULONG flags);
// The rectangle the shown lines cover (DT_QUERYEXTENT).
RECTL TextExtent(const std::vector<TextLine>& lines, const TextBlock& block, const RECTL& rect, ULONG flags);

}  // namespace gpi
