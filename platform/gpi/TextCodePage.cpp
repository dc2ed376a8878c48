/*
 * Maps bytes to Unicode through code page 850 tables or UTF-8 decoding. DecodeText settles on one
 * encoding for a whole text, while DecodeUtf8Run decides afresh at each position and leaves single
 * bytes unmapped for its caller.
 */
#include "gpi/TextCodePage.h"

#include "display/Cp850Table.h"
#include "display/Utf8.h"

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
size_t DecodeOne(std::string_view text, size_t i, char32_t& out) { return display::DecodeUtf8At(text.substr(i), &out); }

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
    // One malformed sequence sends the whole text to code page 850. Checking first also means
    // DecodeOne cannot return 0 below, which would stall the loop.
    if (utf8 && IsValidUtf8(text)) {
        char32_t c;
        for (size_t i = 0; i < text.size();) {
            i += DecodeOne(text, i, c);
            out.push_back(c);
        }
    } else {
        for (char ch : text) {
            const auto b = static_cast<uint8_t>(ch);
            // Control bytes bypass the symbol table: 0x0A stays U+000A instead of becoming U+25D9.
            out.push_back(b < 0x20 || b == 0x7F ? char32_t{b} : Cp850ToUnicode(b));
        }
    }
    return out;
}

void DecodeUtf8Run(std::string_view bytes, std::vector<RunChar>& out) {
    out.clear();
    for (size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const size_t n = DecodeOne(bytes, i, c);
        // ASCII (1) and malformed input (0) share the other branch. C3 A9 41 gives {U+00E9, 2} and
        // {0x41, 1}; a lone C3 gives {0xC3, 1}.
        if (n >= 2) {
            out.push_back({c, static_cast<uint8_t>(n)});
            i += n;
        } else {
            out.push_back({static_cast<uint8_t>(bytes[i]), 1});
            ++i;
        }
    }
}

}  // namespace gpi
