// Hex pattern parsing and the search of all three kinds, with every scan
// kernel and with blocks and chunks split anywhere, against a plain
// byte-by-byte scan; and the line each hit puts at the top of the view
// against the line model.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/FileBuffer.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/LineModel.h"
#include "fuzz/MessageStub.h"
#include "search/SearchEngine.h"
#include "view/ViewState.h"

namespace {

// Turns each fuzz input into a search kind, a scan setup, a pattern text, a start offset and the
// data to search, then compares the engine's answers with the reference code here. Hex text goes
// through both ParseHexPattern and ReferenceParse, which must agree on the bytes; for the other
// kinds the text itself is the pattern. FindNext and ReferenceFind then step from hit to hit
// together over the same data. The engine takes its data and position from the globals FileBuffer
// and SearchState and leaves its result in SearchState and ViewState, so these are set up before
// the first FindNext.
int Digit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The hex pattern rules: groups separated by blanks or commas; in a group
// the digits pair up from the left, a last single digit is dropped; any
// other character refuses the whole pattern. At most 255 bytes are kept.
bool ReferenceParse(const std::string& text, std::vector<uint8_t>* bytes) {
    bytes->clear();
    int pending = -1;
    for (unsigned char c : text) {
        // A separator discards a waiting digit: "4 1" gives no bytes, and "41 5" gives only 0x41.
        if (c == ' ' || c == ',') {
            pending = -1;
            continue;
        }
        const int d = Digit(c);
        if (d < 0) {
            bytes->clear();
            return false;
        }
        if (pending < 0) {
            pending = d;
        } else {
            // Pairs after the 255th are dropped but still read, so a bad character behind them
            // still refuses the whole text.
            if (bytes->size() < 255) bytes->push_back(static_cast<uint8_t>(pending * 16 + d));
            pending = -1;
        }
    }
    return true;
}

// Folds ASCII letters only, 'A' (65) to 'a' (97); bytes from 0x80 up stay as they are.
uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

long ReferenceFind(const std::vector<uint8_t>& data, size_t start, const std::vector<uint8_t>& pattern, bool fold) {
    const size_t n = pattern.size();
    // The length test must come before the subtraction, which would wrap for 3 bytes of data and a
    // pattern of 4. A start of exactly size - n is still allowed: in 10 bytes a 3-byte pattern can
    // match at 7.
    if (n == 0 || n > data.size() || start > data.size() - n) return -1;
    for (size_t p = start; p + n <= data.size(); ++p) {
        size_t i = 0;
        while (i < n && (fold ? Lower(data[p + i]) == Lower(pattern[i]) : data[p + i] == pattern[i])) ++i;
        if (i == n) return static_cast<long>(p);
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
    FuzzedDataProvider in(input, inputSize);
    const auto kind = static_cast<SearchKind>(in.ConsumeIntegralInRange<int>(0, 2));
    ChooseScanKernel(static_cast<ScanKernel>(in.ConsumeIntegralInRange<int>(0, 2)));
    const size_t block = in.ConsumeBool() ? in.ConsumeIntegralInRange<size_t>(1, 300) : 0;
    const size_t parallelFrom = in.ConsumeBool() ? in.ConsumeIntegralInRange<size_t>(1, 400) : 0;
    ChooseScanSplit(block, parallelFrom, in.ConsumeIntegralInRange<unsigned>(1, 3));
    const bool hexView = in.ConsumeIntegralInRange<int>(0, 3) == 0;
    std::string text = in.ConsumeRandomLengthString(300);
    const size_t firstStart = in.ConsumeIntegral<uint16_t>();
    const std::vector<uint8_t> data = in.ConsumeRemainingBytes<uint8_t>();

    std::vector<uint8_t> pattern;
    if (kind == SearchKind::Hex) {
        SearchState = SearchStateRecord{};
        // The copy stops at a zero byte in the text or at the field's size, and the zeroed record
        // keeps it terminated. The reference therefore parses the field's content, not the text.
        std::strncpy(SearchState.patternText, text.c_str(), sizeof SearchState.patternText - 1);
        const std::string shown = SearchState.patternText;  // what the entry field holds
        std::vector<uint8_t> expected;
        const bool valid = ReferenceParse(shown, &expected);
        // Cleared so that a message left by an earlier input in the same process cannot satisfy
        // the check for message 19.
        fuzzstub::lastMessageId = 0;
        const bool parsed = ParseHexPattern() != 0;
        CHECK(parsed == valid, "\"%s\" parsed %d", shown.c_str(), parsed);
        CHECK(static_cast<size_t>(SearchState.patternLength) == expected.size(), "\"%s\": %ld bytes, expected %zu",
              shown.c_str(), static_cast<long>(SearchState.patternLength), expected.size());
        CHECK(std::equal(expected.begin(), expected.end(), SearchState.patternBytes), "\"%s\": other bytes",
              shown.c_str());
        CHECK(SearchState.patternBytes[expected.size()] == 0, "no zero byte after the pattern");
        CHECK(valid || (fuzzstub::lastMessageId == 19 && fuzzstub::lastCaption == shown), "no message 19 for \"%s\"",
              shown.c_str());
        pattern = expected;
    } else {
        pattern.assign(text.begin(), text.end());
        if (pattern.size() > 254) pattern.resize(254);
    }
    if (pattern.empty()) return 0;
    const bool fold = kind == SearchKind::AsciiNoCase;

    FileBuffer = FileBufferRecord{};
    // The global only borrows the memory of data, which therefore must not change or go away while
    // FindNext is in use.
    FileBuffer.base = const_cast<BYTE*>(data.data());
    FileBuffer.dataSize = static_cast<ULONG>(data.size());
    FileBuffer.loadCount = 1;
    ViewState = ViewStateRecord{};
    ViewState.mode = hexView ? ViewMode::Hex : ViewMode::Text;
    const fuzzmodel::LineModel lines(data.data(), data.size());

    size_t start = firstStart;
    SearchState.startOffset = static_cast<ULONG>(start);
    // The limit bounds the work on data full of hits, such as one repeated byte with a one-byte
    // pattern.
    for (int round = 0; round < 64; ++round) {
        const long expected = ReferenceFind(data, start, pattern, fold);
        const bool found = FindNext(pattern.data(), static_cast<LONG>(pattern.size()), fold) != 0;
        CHECK(found == (expected >= 0), "from %zu: found %d, expected %ld", start, found, expected);
        if (!found) {
            CHECK(SearchState.startOffset == 0, "after a miss the next scan starts at 0, not %lu",
                  static_cast<unsigned long>(SearchState.startOffset));
            break;
        }
        // The engine stores the hit plus one, so a hit at 0 leaves 1 and stays distinct from the 0
        // left by a miss.
        const size_t hit = SearchState.startOffset - 1;
        CHECK(hit == static_cast<size_t>(expected), "from %zu: hit %zu, expected %ld", start, hit, expected);
        if (hexView) {
            CHECK(ViewState.topLine == hit / 16 + 1 && ViewState.topOffset == hit / 16 * 16, "hex row of hit %zu", hit);
        } else {
            CHECK(ViewState.topOffset == lines.StartOf(hit), "hit %zu: top %lu, its line starts at %zu", hit,
                  static_cast<unsigned long>(ViewState.topOffset), lines.StartOf(hit));
            CHECK(ViewState.topLine == lines.LineOf(hit), "hit %zu: line %lu, expected %zu", hit,
                  static_cast<unsigned long>(ViewState.topLine), lines.LineOf(hit));
        }
        // Only the reference needs this; the engine goes on from its own startOffset. Moving by
        // one byte keeps overlapping hits: "aa" in "aaaa" is found at 0, 1 and 2.
        start = hit + 1;
    }
    // The vector is freed on return, so the global must let go of its pointer first.
    FileBuffer = FileBufferRecord{};
    return 0;
}
