/*
 * Maps code points to code page 850 bytes by binary search in a reversed table built on first use,
 * and splits UTF-8 text into code points with the shared single-character decoder. Text that
 * cannot be decoded or mapped yields a marker value, not an error.
 */
#include "display/sdl/KeyCharset.h"

#include "display/Cp850Table.h"
#include "display/Utf8.h"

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
    if (cp < 0xA0) return 0;
    static const ReverseTable reverse = BuildReverse();
    auto it = std::lower_bound(reverse.begin(), reverse.end(), std::pair<char32_t, unsigned char>{cp, 0});
    return (it != reverse.end() && it->first == cp) ? it->second : 0;
}

std::vector<char32_t> DecodeUtf8(std::string_view utf8) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::vector<char32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = kReplacement;
        const size_t length = DecodeUtf8At(utf8.substr(i), &cp);
        // A length of 0 means nothing could be decoded here; one U+FFFD stands for one skipped
        // byte, which also keeps the loop moving to its end.
        out.push_back(length ? cp : kReplacement);
        i += length ? length : 1;
    }
    return out;
}

}  // namespace display::sdl
