// Code page 850 and UTF-8 for the texts of entry fields where they meet
// the desktop: the clipboard speaks UTF-8 and so do file names, while the
// keyboard and the resources give code page 850 bytes.
#include <string>

#include "controls/Controls.h"
#include "display/Cp850Table.h"

namespace controls {

namespace {

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point at text[i] and the length of its sequence; 0 when the
// bytes there are not UTF-8.
size_t DecodeUtf8(const std::string& text, size_t i, char32_t* out) {
    auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        *out = b0;
        return 1;
    }
    size_t len = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > text.size()) return 0;
    char32_t c = b0 & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *out = c;
    return len;
}

}  // namespace

std::string Cp850ToUtf8(const std::string& cp850) {
    std::string out;
    out.reserve(cp850.size() * 2);
    for (char ch : cp850) {
        auto b = static_cast<unsigned char>(ch);
        AppendUtf8(out, b < 0x80 ? b : display::kCp850UpperHalf[b - 0x80]);
    }
    return out;
}

bool Utf8ToCp850(const std::string& utf8, std::string* out) {
    std::string result;
    bool exact = true;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c;
        size_t n = DecodeUtf8(utf8, i, &c);
        if (n == 0) {
            // Not UTF-8 after all: the bytes are code page 850 already.
            if (out) *out = utf8;
            return false;
        }
        i += n;
        if (c < 0x80) {
            result += static_cast<char>(c);
            continue;
        }
        int found = -1;
        for (int k = 0; k < 128; ++k)
            if (display::kCp850UpperHalf[k] == c) {
                found = k;
                break;
            }
        if (found < 0) {
            exact = false;
            result += '?';
        } else {
            result += static_cast<char>(0x80 + found);
        }
    }
    if (out) *out = std::move(result);
    return exact;
}

}  // namespace controls
