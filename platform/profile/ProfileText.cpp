/*
 * Converts between the map of applications, keys and byte values and the line-based text of the
 * profile. Format writes names through EscapeName and values as hex pairs; Parse walks the text
 * line by line, undoes both with UnescapeName and ParseHex, and files each entry under the latest
 * heading. A line that cannot be used clears the sound flag and parsing goes on. Nothing is kept
 * between calls.
 */
#include "profile/ProfileText.h"

namespace profile {

namespace {

// Parse skips these lines as comments, but ProfileStore::Update compares the whole formatted text
// with the old file, so a changed wording makes existing files count as not reproducible and get a
// backup at their next change.
const char kHeader[] =
    "# Moxt II user profile. Each value is its bytes in hexadecimal;\n"
    "# in application and key names \\xHH stands for the byte HH.\n";

const char kHexDigits[] = "0123456789abcdef";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Bytes that change a line's meaning, or that an editor might mangle.
bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c >= 0x7F || c == '\\' || c == '[' || c == ']' || c == '=' || c == '#' || c == ';';
}

// Blanks may stand anywhere, even between the two digits of a byte: "4 1" gives 0x41. An odd
// number of digits fails, while no digits at all give a valid empty value.
bool ParseHex(std::string_view text, ProfileValue& value) {
    value.clear();
    value.reserve(text.size() / 3 + 1);
    int high = -1;
    for (char c : text) {
        if (IsBlank(c)) continue;
        int d = HexDigit(c);
        if (d < 0) return false;
        if (high < 0) {
            high = d;
        } else {
            value.push_back(static_cast<uint8_t>(high << 4 | d));
            high = -1;
        }
    }
    return high < 0;
}

}  // namespace

std::string ProfileText::EscapeName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        // Unsigned, because a negative char would index outside kHexDigits below.
        auto c = static_cast<unsigned char>(name[i]);
        // Spaces inside a name stay readable; at either end the line's
        // trimming would eat them.
        bool edgeSpace = c == ' ' && (i == 0 || i + 1 == name.size());
        // The name " a=b" becomes "\x20a\x3db".
        if (NeedsEscape(c) || edgeSpace) {
            out += "\\x";
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool ProfileText::UnescapeName(std::string_view text, std::string& name) {
    name.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            // An escape takes four characters, i to i + 3, so "\x4" at the end of the text is
            // refused.
            if (i + 3 >= text.size()) return false;
            if (text[i + 1] != 'x') return false;
            int high = HexDigit(text[i + 2]);
            int low = HexDigit(text[i + 3]);
            if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
            name += static_cast<char>(high << 4 | low);
            i += 3;
            continue;
        }
        // Bytes above 0x7F are taken as they stand: a person may type a
        // name in UTF-8.
        if (c < 0x20 || c == 0x7F || c == '[' || c == ']' || c == '=') return false;
        name += static_cast<char>(c);
    }
    return !name.empty();
}

ProfileText::Parsed ProfileText::Parse(std::string_view text) {
    Parsed result;
    ProfileKeys* section = nullptr;
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            result.sound = false;
            break;
        }
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // Accepts CR LF line ends; a carriage return left in place would make ParseHex refuse the
        // value.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Trim(line);
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            if (line.find('\0') != std::string_view::npos) result.sound = false;
            continue;
        }
        if (line.front() == '[') {
            std::string name;
            if (line.size() >= 2 && line.back() == ']' && UnescapeName(line.substr(1, line.size() - 2), name)) {
                // A repeated heading continues the same section. The pointer stays valid because
                // inserting into a std::map does not move its elements.
                section = &result.entries[name];
            } else {
                // Entries under a damaged heading belong to an unknown
                // application; none of them is guessed at.
                section = nullptr;
                result.sound = false;
            }
            continue;
        }
        // The first equals sign is the separator, since one inside a name is written \x3d.
        size_t eq = line.find('=');
        std::string key;
        ProfileValue value;
        if (eq == std::string_view::npos || !section || !UnescapeName(Trim(line.substr(0, eq)), key) ||
            !ParseHex(line.substr(eq + 1), value)) {
            result.sound = false;
            continue;
        }
        (*section)[key] = std::move(value);
    }
    // A heading creates its application before any key is read, so those left without a sound key
    // go here.
    std::erase_if(result.entries, [](const auto& app) { return app.second.empty(); });
    return result;
}

std::string ProfileText::Format(const ProfileEntries& entries) {
    std::string out = kHeader;
    for (const auto& [application, keys] : entries) {
        if (keys.empty()) continue;
        out += "\n[";
        out += EscapeName(application);
        out += "]\n";
        for (const auto& [key, value] : keys) {
            // Key "a" with bytes 0A FF gives "a = 0a ff"; an empty value gives "a =", which Parse
            // reads back as empty.
            out += EscapeName(key);
            out += " =";
            for (uint8_t b : value) {
                out += ' ';
                out += kHexDigits[b >> 4];
                out += kHexDigits[b & 15];
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace profile
