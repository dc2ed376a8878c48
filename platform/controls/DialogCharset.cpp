// Code page 850 and UTF-8 for the texts of entry fields where they meet
// the desktop: the clipboard speaks UTF-8 and so do file names, while the
// keyboard and the resources give code page 850 bytes.
#include <string>

#include "controls/Controls.h"
#include "display/Cp850Table.h"
#include "display/Utf8.h"

namespace controls {

std::string Cp850ToUtf8(const std::string& cp850) {
    std::string out;
    out.reserve(cp850.size() * 2);
    for (char ch : cp850) {
        auto b = static_cast<unsigned char>(ch);
        display::AppendUtf8(out, b < 0x80 ? b : display::kCp850UpperHalf[b - 0x80]);
    }
    return out;
}

bool Utf8ToCp850(const std::string& utf8, std::string* out) {
    std::string result;
    bool exact = true;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c;
        size_t n = display::DecodeUtf8At(std::string_view(utf8).substr(i), &c);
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
