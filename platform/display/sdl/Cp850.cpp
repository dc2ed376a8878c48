/*
 * Turns UTF-8 text into code points and a code point into its code page 850 byte. The byte lookup
 * inverts the table of the upper half once and then searches it by code point. Both directions
 * report failure in the result: U+FFFD for broken input, 0 for a character without a byte.
 */
#include "display/sdl/Cp850.h"

#include "display/Cp850Table.h"

#include <algorithm>
#include <array>
#include <utility>

namespace display::sdl {

namespace {

// (code point, byte) of the upper half, sorted by code point.
using ReverseTable = std::array<std::pair<char32_t, unsigned char>, 128>;

ReverseTable BuildReverse() {
    ReverseTable table{};
    for (int i = 0; i < 128; ++i) table[i] = {display::kCp850UpperHalf[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(table.begin(), table.end());
    return table;
}

}  // namespace

unsigned char Cp850FromUnicode(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return static_cast<unsigned char>(cp);
    // What is left below 0xA0 are control characters and DEL, so they skip the search.
    if (cp < 0xA0) return 0;
    static const ReverseTable reverse = BuildReverse();
    // Byte 0 sorts before every real entry of the same code point, so the search lands on that
    // entry if there is one, else on a larger one or the end.
    auto it = std::lower_bound(reverse.begin(), reverse.end(), std::pair<char32_t, unsigned char>{cp, 0});
    return (it != reverse.end() && it->first == cp) ? it->second : 0;
}

std::vector<char32_t> DecodeUtf8(std::string_view utf8) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: E2 82 AC starts as 2, then grows to 0x82 and
        // 0x20AC.
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            unsigned char cont = static_cast<unsigned char>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cont & 0x3F);
        }
        // Overlong forms and surrogates are refused like any other broken
        // sequence, so "\xC0\xA0" never becomes a space.
        static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            // Only the lead is skipped, so C3 followed by 'A' gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

}  // namespace display::sdl
