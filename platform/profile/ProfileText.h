// The profile file's text: "[application]" section lines and
// "key = hex bytes" lines, so that a person can read and edit it while every
// value keeps its bytes exactly. Names may hold any byte but NUL; the bytes
// that would break a line's shape appear as \xHH.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

using ProfileValue = std::vector<uint8_t>;
using ProfileKeys = std::map<std::string, ProfileValue>;
// Application name -> key name -> value. An application without keys does
// not exist.
using ProfileEntries = std::map<std::string, ProfileKeys>;

class ProfileText {
public:
    struct Parsed {
        ProfileEntries entries;  // every sound entry, the last of duplicates winning
        bool sound = true;       // false when any line was damaged or foreign
    };

    // Reads as far as the text is sound. A damaged line costs only itself
    // (a damaged section line also the entries under it); a last line
    // without its line feed is taken as cut off and dropped, because a value
    // cut between two bytes would otherwise load silently shortened.
    static Parsed Parse(std::string_view text);
    // The file's text for the entries, sorted; Parse(Format(e)) gives e back.
    static std::string Format(const ProfileEntries& entries);

    static std::string EscapeName(std::string_view name);
    // False when the text is not a name EscapeName could have written (an
    // unknown escape, a NUL, a bare bracket, equals sign or control byte).
    static bool UnescapeName(std::string_view text, std::string& name);
};

}  // namespace profile
