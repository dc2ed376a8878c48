// Line breaks by their definition, one byte at a time, for tests to hold
// the fast counts, walks and scans against: LF, CR, CR LF and LF CR each
// end a line; pairs form left to right from the start of the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plainbreaks {

struct Break {
    uint64_t start;  // its first byte
    uint64_t end;    // its last byte (start + 1 for a pair)
};

inline bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// Every break of b, in order, pairs formed from offset from.
inline std::vector<Break> BreaksOf(const std::string& b, uint64_t from = 0) {
    std::vector<Break> breaks;
    for (uint64_t i = from; i < b.size(); ++i) {
        if (!IsBreak(b[i])) continue;
        if (i + 1 < b.size() && IsBreak(b[i + 1]) && b[i + 1] != b[i]) {
            breaks.push_back({i, i + 1});
            ++i;
        } else {
            breaks.push_back({i, i});
        }
    }
    return breaks;
}

// The breaks that end in [from, to), pairs formed from from.
inline uint64_t EndingIn(const std::string& b, uint64_t from, uint64_t to) {
    uint64_t count = 0;
    for (const Break& br : BreaksOf(b, from)) count += br.end < to;
    return count;
}

// The breaks that begin in [from, to), pairs formed from from: what a
// count of the piece alone gives.
inline uint64_t BeginningIn(const std::string& b, uint64_t from, uint64_t to) {
    uint64_t count = 0;
    for (const Break& br : BreaksOf(b.substr(0, to), from)) count += br.start < to;
    return count;
}

// The start of the line that holds x: one past the last break ending below x.
inline uint64_t LineStart(const std::vector<Break>& breaks, uint64_t x) {
    uint64_t start = 0;
    for (const Break& br : breaks) {
        if (br.end < x) start = br.end + 1;
    }
    return start;
}

// The number, from 1, of the line that holds x: one more than the breaks
// ending below x.
inline uint64_t LineOf(const std::vector<Break>& breaks, uint64_t x) {
    uint64_t line = 1;
    for (const Break& br : breaks) line += br.end < x;
    return line;
}

}  // namespace plainbreaks
