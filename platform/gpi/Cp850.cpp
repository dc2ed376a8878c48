/*
 * Turns text bytes into Unicode code points, reading them as UTF-8 or as code page 850. One strict
 * UTF-8 decoder serves both the validity check and the conversion, so the two agree on where each
 * sequence ends. The check runs over the whole text first: a single malformed sequence sends all
 * of it down the code page path, never a mixture.
 */
#include "gpi/Cp850.h"

#include "display/Cp850Table.h"

namespace gpi {

namespace {

// 0x00-0x1F: the screen symbols of the IBM PC character set.
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Length of the UTF-8 sequence at text[i] and its value, or 0 when the
// sequence is malformed.
size_t DecodeOne(std::string_view text, size_t i, char32_t& out) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    size_t len;
    char32_t value;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        // min is the smallest value that needs this length; the check after the loop uses it to
        // refuse overlong forms. C3 A9 gives (3 << 6) | 0x29 = 0xE9, while C0 80 gives 0, below
        // 0x80, and is refused.
        len = 2, value = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, value = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, value = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Tested before the loop reads on, so a sequence cut off by the end of the text counts as
    // malformed.
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        value = (value << 6) | (b & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    out = value;
    return len;
}

}  // namespace

char32_t Cp850ToUnicode(uint8_t byte) {
    if (byte < 0x20) return kLow[byte];
    if (byte == 0x7F) return 0x2302;
    if (byte < 0x80) return byte;
    return display::kCp850UpperHalf[byte - 0x80];
}

bool IsValidUtf8(std::string_view text) {
    char32_t c;
    for (size_t i = 0; i < text.size();) {
        const size_t n = DecodeOne(text, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::vector<char32_t> DecodeText(std::string_view text, bool utf8) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    if (utf8 && IsValidUtf8(text)) {
        char32_t c;
        for (size_t i = 0; i < text.size();) {
            // A length of 0 would keep this loop from ever ending; the check above has ruled it
            // out.
            i += DecodeOne(text, i, c);
            out.push_back(c);
        }
    } else {
        for (char ch : text) {
            const auto b = static_cast<uint8_t>(ch);
            // Control bytes keep their own value here, unlike in Cp850ToUnicode: a line feed
            // (0x0A) stays 0x0A instead of becoming the symbol 0x25D9.
            out.push_back(b < 0x20 || b == 0x7F ? char32_t{b} : Cp850ToUnicode(b));
        }
    }
    return out;
}

}  // namespace gpi
