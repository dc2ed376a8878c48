// The line breaks of a buffer as the text view defines them, found one
// byte at a time from offset 0: a line feed, a carriage return, or the
// pairs CR LF and LF CR, each one break, pairs formed left to right. A
// break belongs to the line it ends; the next line starts after it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzmodel {

inline bool IsBreak(uint8_t b) { return b == 0x0A || b == 0x0D; }

struct LineModel {
    explicit LineModel(const uint8_t* data, size_t size) : size(size) {
        starts.push_back(0);
        for (size_t p = 0; p < size;) {
            if (!IsBreak(data[p])) {
                ++p;
                continue;
            }
            const size_t length = p + 1 < size && IsBreak(data[p + 1]) && data[p + 1] != data[p] ? 2 : 1;
            breakBegins.push_back(p);
            p += length;
            starts.push_back(p);  // may be size: the empty line after a last break
        }
    }

    // The start of the line that holds offset x (x <= size): the last line
    // start at or before it.
    size_t StartOf(size_t x) const { return *(std::upper_bound(starts.begin(), starts.end(), x) - 1); }
    // The 1-based number of that line.
    size_t LineOf(size_t x) const {
        return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), x) - starts.begin());
    }
    // The first line start after x, or size when none.
    size_t NextStart(size_t x) const {
        auto it = std::upper_bound(starts.begin(), starts.end(), x);
        return it == starts.end() ? size : *it;
    }
    // Breaks that begin in [from, to).
    size_t BreaksBeginningIn(size_t from, size_t to) const {
        return static_cast<size_t>(std::lower_bound(breakBegins.begin(), breakBegins.end(), to) -
                                   std::lower_bound(breakBegins.begin(), breakBegins.end(), from));
    }
    bool IsStart(size_t x) const { return std::binary_search(starts.begin(), starts.end(), x); }

    size_t size;                      // bytes in the buffer
    std::vector<size_t> starts;       // every line start, 0 first, ascending
    std::vector<size_t> breakBegins;  // the first byte of every break, ascending
};

}  // namespace fuzzmodel
