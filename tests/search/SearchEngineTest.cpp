// Hex pattern parsing, the scan against a plain reference, the view after
// a hit and the Found-field text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "api.h"
#include "document/FileBuffer.h"
#include "search/SearchEngine.h"
#include "support/PlainBreaks.h"
#include "view/Scrolling.h"
#include "view/ViewState.h"

namespace {

// The data at the very end of committed memory, with an inaccessible page
// right after it: a scan that reads one byte too far faults.
class GuardedBuffer {
public:
    GuardedBuffer() {
        PVOID base = nullptr;
        EXPECT_EQ(DosAllocMem(&base, kSize + 4096, PAG_READ | PAG_WRITE), NO_ERROR);
        EXPECT_EQ(DosSetMem(base, kSize, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
        block_ = static_cast<BYTE*>(base);
    }
    ~GuardedBuffer() {
        FileBuffer = FileBufferRecord{};
        DosFreeMem(block_);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    // Shows the bytes from a fresh view in the given mode.
    void Show(const std::string& bytes, ViewMode mode = ViewMode::Text) {
        ASSERT_LE(bytes.size(), kSize);
        BYTE* start = block_ + kSize - bytes.size();
        std::memcpy(start, bytes.data(), bytes.size());
        FileBuffer = FileBufferRecord{start, 0, 0, static_cast<ULONG>(bytes.size())};
        ViewState = ViewStateRecord{};
        ViewState.mode = mode;
        ViewState.lineCount = CountLines(0, FileBuffer.dataSize);
        ScrollMapping = ScrollMappingRecord{};
        ViewState.pageRows = 20;
        RescaleVerticalScroll();
        SearchState.startOffset = 0;
    }

    static constexpr size_t kSize = 1 << 20;  // the largest data a test shows

private:
    BYTE* block_ = nullptr;  // the reservation
};

// A split of the scan for one test; the default split again when the test
// ends, however it ends, so that no later test runs with it.
class ScanSplit {
public:
    ScanSplit() = default;
    ~ScanSplit() { ChooseScanSplit(0, 0, 0); }
    ScanSplit(const ScanSplit&) = delete;
    ScanSplit& operator=(const ScanSplit&) = delete;
    void Choose(size_t blockBytes, size_t parallelFrom, unsigned threads) {
        ChooseScanSplit(blockBytes, parallelFrom, threads);
    }
};

bool Find(const std::string& pattern, bool fold = false) {
    return FindNext(reinterpret_cast<const BYTE*>(pattern.data()), static_cast<LONG>(pattern.size()), fold) != 0;
}

// The scan as defined: every position in order, byte by byte.
long ReferenceFind(const std::string& data, size_t start, const std::string& pattern, bool fold) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    size_t n = pattern.size();
    if (n > data.size() || start > data.size() - n) return -1;
    for (size_t p = start; p <= data.size() - n; ++p) {
        size_t i = 0;
        while (i < n && (fold ? lower(data[p + i]) == lower(pattern[i]) : data[p + i] == pattern[i])) ++i;
        if (i == n) return static_cast<long>(p);
    }
    return -1;
}

TEST(ParseHexPattern, PairsDigitsWithinGroups) {
    struct Case {
        const char* text;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {"41 42,43", {0x41, 0x42, 0x43}},
        {"414243", {0x41, 0x42, 0x43}},
        {"4142 3", {0x41, 0x42}},
        {"4 1", {}},
        {"4", {}},
        {" , ,", {}},
        {"", {}},
        {"00", {0x00}},
        {"aBcD", {0xAB, 0xCD}},
        {"fF,0a  1", {0xFF, 0x0A}},
        {"123", {0x12}},
    };
    for (const Case& c : cases) {
        std::snprintf(SearchState.patternText, sizeof SearchState.patternText, "%s", c.text);
        std::memset(SearchState.patternBytes, 0x77, sizeof SearchState.patternBytes);
        EXPECT_TRUE(ParseHexPattern()) << c.text;
        ASSERT_EQ(SearchState.patternLength, static_cast<LONG>(c.bytes.size())) << c.text;
        EXPECT_EQ(std::vector<BYTE>(SearchState.patternBytes, SearchState.patternBytes + c.bytes.size()), c.bytes)
            << c.text;
        EXPECT_EQ(SearchState.patternBytes[c.bytes.size()], 0) << c.text;
    }
}

TEST(ParseHexPattern, AnyOtherCharacterMakesTheWholePatternEmpty) {
    for (const char* text : {"0x41", "41\t42", "4g", "41 42 zz",
                             "\xC4"
                             "1",
                             "41;"}) {
        std::snprintf(SearchState.patternText, sizeof SearchState.patternText, "%s", text);
        SearchState.patternLength = 5;
        SearchState.patternBytes[0] = 0x41;
        EXPECT_FALSE(ParseHexPattern()) << text;
        EXPECT_EQ(SearchState.patternLength, 0) << text;
        EXPECT_EQ(SearchState.patternBytes[0], 0) << text;
        EXPECT_STREQ(SearchState.patternText, text);
    }
}

TEST(FindNext, FindsUpToTheLastByteAndNoFurther) {
    GuardedBuffer buffer;
    buffer.Show("0123456789");
    // Ending exactly at the last byte is found.
    EXPECT_TRUE(Find("789"));
    EXPECT_EQ(SearchState.startOffset, 8u);
    // One byte longer than what is left after the start is not.
    SearchState.startOffset = 3;
    EXPECT_FALSE(Find("3456789x"));
    EXPECT_EQ(SearchState.startOffset, 0u);
    // Longer than the whole file, and a start beyond the end.
    EXPECT_FALSE(Find("0123456789A"));
    SearchState.startOffset = 500;
    EXPECT_FALSE(Find("9"));
    EXPECT_EQ(SearchState.startOffset, 0u);
}

TEST(FindNext, SuccessiveFindsVisitOverlappingHitsThenWrap) {
    GuardedBuffer buffer;
    buffer.Show("aaaa");
    for (ULONG expected : {0u, 1u, 2u}) {
        EXPECT_TRUE(Find("aa"));
        EXPECT_EQ(SearchState.startOffset, expected + 1);
    }
    EXPECT_FALSE(Find("aa"));
    EXPECT_TRUE(Find("aa"));
    EXPECT_EQ(SearchState.startOffset, 1u);
}

TEST(FindNext, FoldsOnlyTheAsciiLetters) {
    GuardedBuffer buffer;
    struct Case {
        std::string data, pattern;
        bool fold, found;
    };
    const Case cases[] = {
        {"xx mixed", "MiXeD", true, true},
        {"xx MIXED", "MiXeD", true, true},
        {"xx MIXED", "MiXeD", false, false},
        {"xx \x84pfel",
         "\x8E"
         "PFEL",
         true, false},                  // accented letters compare exactly
        {"[@`{", "{`@[", true, false},  // neighbours of the letters do not fold
        {"a[b", "A{B", true, false},
        {"A[B", "a[b", true, true},
    };
    for (const Case& c : cases) {
        buffer.Show(c.data);
        EXPECT_EQ(Find(c.pattern, c.fold), c.found) << c.data << " / " << c.pattern;
    }
}

TEST(FindNext, AgreesWithThePlainScanEverywhereWithEveryKernel) {
    GuardedBuffer buffer;
    const std::string alphabets[] = {"ab", "aAbB\n", std::string("xyzXYZ\n\0\xff", 9), "The quick brown fox\n"};
    for (ScanKernel kernel : {ScanKernel::Scalar, ScanKernel::Sse2, ScanKernel::Best}) {
        ChooseScanKernel(kernel);
        std::mt19937 random(99);
        for (int round = 0; round < 300; ++round) {
            const std::string& alphabet = alphabets[round % 4];
            size_t size = random() % 5 == 0 ? random() % 40 : random() % 3000;
            std::string data(size, ' ');
            for (char& c : data) c = alphabet[random() % alphabet.size()];
            buffer.Show(data, round % 3 == 0 ? ViewMode::Hex : ViewMode::Text);
            for (int query = 0; query < 8; ++query) {
                size_t n = 1 + random() % (query < 4 ? 4 : 40);
                std::string pattern(n, ' ');
                if (size >= n && random() % 2 == 0) {
                    pattern = data.substr(random() % (size - n + 1), n);
                    if (random() % 2 == 0) pattern[random() % n] ^= 0x20;  // a case variant, or a near miss
                } else {
                    for (char& c : pattern) c = alphabet[random() % alphabet.size()];
                }
                bool fold = random() % 2 == 0;
                ULONG start = size > 0 ? static_cast<ULONG>(random() % (size + 2)) : 0;
                SearchState.startOffset = start;
                long expected = ReferenceFind(data, start, pattern, fold);
                ASSERT_EQ(Find(pattern, fold), expected >= 0)
                    << "kernel " << static_cast<int>(kernel) << " round " << round;
                ASSERT_EQ(SearchState.startOffset, expected >= 0 ? static_cast<ULONG>(expected) + 1 : 0u)
                    << "kernel " << static_cast<int>(kernel) << " round " << round;
            }
        }
    }
    ChooseScanKernel(ScanKernel::Best);
}

TEST(FindNext, TheOnePassLineAndHitAreThoseOfThePlainScanAndCountAtEveryEdge) {
    // Scans split into small blocks and chunks on several threads, so that
    // hits, line breaks and CR LF chains fall on every block and chunk
    // edge; each result is held against the byte-by-byte scan and the
    // line count by definition.
    GuardedBuffer buffer;
    ScanSplit chosen;
    struct Split {
        size_t block, parallelFrom;
        unsigned threads;
    };
    const Split splits[] = {{0, 0, 0}, {64, 1, 3}, {100, 256, 4}, {4096, 1, 2}, {1, 1, 5}, {777, 1000, 8}, {33, 1, 1}};
    const std::string alphabets[] = {"ab\r\n", "aaaa\r", "xyz\n\r", "\r\n", "Needle\n"};
    std::mt19937 random(5);
    for (const Split& split : splits) {
        chosen.Choose(split.block, split.parallelFrom, split.threads);
        for (int round = 0; round < 60; ++round) {
            const std::string& alphabet = alphabets[round % 5];
            size_t size = random() % 4 == 0 ? random() % 50 : random() % 20000;
            std::string data(size, ' ');
            for (char& c : data) c = alphabet[random() % alphabet.size()];
            if (round % 5 == 4) {
                // Sparse hits: a needle astride the edges of the blocks.
                size_t block = split.block >= 8 ? split.block : 4096;
                for (size_t edge = block; edge + 8 < size; edge += block * (1 + random() % 3))
                    data.replace(edge - random() % 7, 6, "NEEDLE");
            }
            ViewMode mode = round % 7 == 3 ? ViewMode::Hex : ViewMode::Text;
            buffer.Show(data, mode);
            const std::vector<plainbreaks::Break> breaks = plainbreaks::BreaksOf(data);
            auto lineOf = [&](size_t x) { return static_cast<ULONG>(plainbreaks::LineOf(breaks, x)); };
            for (int query = 0; query < 6; ++query) {
                std::string pattern;
                size_t n = 1 + random() % 4;
                if (round % 5 == 4 && query % 2 == 0) {
                    pattern = "NEEDLE";
                } else if (size >= n && random() % 2 == 0) {
                    pattern = data.substr(random() % (size - n + 1), n);
                } else {
                    pattern.assign(n, ' ');
                    for (char& c : pattern) c = alphabet[random() % alphabet.size()];
                }
                bool fold = random() % 2 == 0;
                ULONG start = static_cast<ULONG>(random() % (size + 2));
                // The view's top, at or before the start or beyond it.
                ULONG x = static_cast<ULONG>(random() % (size + 1));
                if (mode == ViewMode::Text) {
                    ViewState.topOffset = static_cast<ULONG>(plainbreaks::LineStart(breaks, x));
                    ViewState.topLine = lineOf(ViewState.topOffset);
                } else {
                    ViewState.topOffset = x / 16 * 16;
                    ViewState.topLine = x / 16 + 1;
                }
                SearchState.startOffset = start;
                long expected = ReferenceFind(data, start, pattern, fold);
                std::string where = "split " + std::to_string(split.block) + "/" + std::to_string(split.threads) +
                                    " round " + std::to_string(round) + " query " + std::to_string(query);
                ASSERT_EQ(Find(pattern, fold), expected >= 0) << where;
                if (expected < 0) continue;
                ULONG hit = static_cast<ULONG>(expected);
                ASSERT_EQ(SearchState.startOffset, hit + 1) << where;
                char found[32];
                if (mode == ViewMode::Text) {
                    ULONG lineStart = static_cast<ULONG>(plainbreaks::LineStart(breaks, hit));
                    ASSERT_EQ(ViewState.topLine, lineOf(hit)) << where;
                    ASSERT_EQ(ViewState.topOffset, lineStart) << where;
                    std::snprintf(found, sizeof found, "@%u:%u", static_cast<unsigned>(lineOf(hit)),
                                  static_cast<unsigned>(hit - lineStart));
                } else {
                    ASSERT_EQ(ViewState.topLine, hit / 16 + 1) << where;
                    ASSERT_EQ(ViewState.topOffset, hit / 16 * 16) << where;
                    std::snprintf(found, sizeof found, "%#.4x %.4x", hit >> 16, hit & 0xFFFF);
                }
                ASSERT_STREQ(FormatSearchResult(), found) << where;
            }
        }
    }
}

TEST(FindNext, AHitAtEveryPositionAcrossBlockAndChunkEdgesGivesThePlainResult) {
    // The hit takes every position of a short text in turn, the scan split
    // into blocks of a few bytes and chunks on several threads, so that the
    // hit begins on, straddles and ends at every block and chunk edge. The
    // text around it is a run of CR, LF and their pairs whose phase moves
    // with the hit, so that every edge the scan passes has, in some case,
    // a CR LF, an LF CR or an unbroken CR LF chain astride it. A near miss
    // lies before the hit and a second hit after it, often in a later
    // chunk: only the first hit in offset order is the answer. Each kind
    // of pattern as the Seek dialog makes it, from the start of the file
    // and from mid-file, with the top line before the start or beyond it.
    GuardedBuffer buffer;
    struct Kind {
        SearchKind kind;
        const char* entry;  // what the entry field holds
        std::string bytes;  // the hit as it is planted
        std::string miss;   // a near miss
    };
    const Kind kinds[] = {
        // Begins with an LF: where a CR is before it, the hit is the second
        // byte of a pair, on the line that pair ends.
        {SearchKind::Hex, "0a 4E 65 45 64", "\nNeEd", "\nNeEe"},
        {SearchKind::AsciiCaseSensitive, "NeEdLe", "NeEdLe", "NeedLe"},
        {SearchKind::AsciiNoCase, "needle", "nEEdLE", "nEEdLx"},
    };
    struct Split {
        size_t block, parallelFrom;
        unsigned threads;
    };
    const Split splits[] = {{16, 1, 3}, {5, 1, 8}, {64, 1, 1}, {16, 250, 4}};
    ScanSplit chosen;
    const std::string runs[] = {"\r\na", "\n\ra", "\r\n", "\r\r\n\n a"};
    const size_t size = 320;
    for (const Split& split : splits) {
        chosen.Choose(split.block, split.parallelFrom, split.threads);
        for (const Kind& kind : kinds) {
            const size_t n = kind.bytes.size();
            for (ULONG start : {0u, 131u}) {
                for (size_t hit = start; hit + n <= size; ++hit) {
                    const std::string& run = runs[hit % 4];
                    std::string data(size, ' ');
                    for (size_t i = 0; i < size; ++i) data[i] = run[(i + hit / 4) % run.size()];
                    if (hit >= 7) data.replace(hit - 7, n, kind.miss);
                    data.replace(hit, n, kind.bytes);
                    const size_t second = hit + n + 1 + hit % 23 * 9;
                    if (second + n <= size) data.replace(second, n, kind.bytes);
                    const ViewMode mode = hit % 11 == 5 ? ViewMode::Hex : ViewMode::Text;
                    buffer.Show(data, mode);

                    const std::vector<plainbreaks::Break> breaks = plainbreaks::BreaksOf(data);
                    auto lineOf = [&](size_t x) { return static_cast<ULONG>(plainbreaks::LineOf(breaks, x)); };
                    if (mode == ViewMode::Text) {
                        const size_t top = hit % 3 == 0 ? start : hit % 3 == 1 ? start / 2 : hit + 20;
                        ViewState.topOffset = static_cast<ULONG>(plainbreaks::LineStart(breaks, top));
                        ViewState.topLine = lineOf(ViewState.topOffset);
                    }
                    SearchState.startOffset = start;
                    std::snprintf(SearchState.patternText, sizeof SearchState.patternText, "%s", kind.entry);
                    SearchState.kind = kind.kind;
                    if (kind.kind == SearchKind::Hex) {
                        ASSERT_TRUE(ParseHexPattern());
                    } else {
                        SearchState.patternLength = static_cast<LONG>(std::strlen(kind.entry));
                        std::memcpy(SearchState.patternBytes, kind.entry, std::strlen(kind.entry) + 1);
                    }
                    const std::string pattern(reinterpret_cast<const char*>(SearchState.patternBytes),
                                              static_cast<size_t>(SearchState.patternLength));
                    const long expected = ReferenceFind(data, start, pattern, kind.kind == SearchKind::AsciiNoCase);
                    const std::string where = std::string(kind.entry) + " block " + std::to_string(split.block) +
                                              " threads " + std::to_string(split.threads) + " from " +
                                              std::to_string(start) + " hit " + std::to_string(hit);
                    ASSERT_EQ(expected, static_cast<long>(hit)) << where;  // the case is what it says
                    ASSERT_TRUE(FindNext(SearchState.patternBytes, SearchState.patternLength,
                                         kind.kind == SearchKind::AsciiNoCase))
                        << where;
                    ASSERT_EQ(SearchState.startOffset, hit + 1) << where;
                    char found[32];
                    if (mode == ViewMode::Text) {
                        const ULONG lineStart = static_cast<ULONG>(plainbreaks::LineStart(breaks, hit));
                        ASSERT_EQ(ViewState.topLine, lineOf(hit)) << where;
                        ASSERT_EQ(ViewState.topOffset, lineStart) << where;
                        std::snprintf(found, sizeof found, "@%u:%u", static_cast<unsigned>(lineOf(hit)),
                                      static_cast<unsigned>(hit - lineStart));
                    } else {
                        ASSERT_EQ(ViewState.topLine, hit / 16 + 1) << where;
                        std::snprintf(found, sizeof found, "%#.4x %.4x", static_cast<unsigned>(hit >> 16),
                                      static_cast<unsigned>(hit & 0xFFFF));
                    }
                    ASSERT_STREQ(FormatSearchResult(), found) << where;
                }
            }
        }
    }
}

TEST(FindNext, PutsTheLineOrRowOfTheHitOnTop) {
    GuardedBuffer buffer;
    std::string hexPattern = "\n";
    struct Case {
        const char* name;
        std::string data;
        ViewMode mode;
        std::string pattern;
        ULONG topOffset, topLine;
        const char* found;
    };
    const Case cases[] = {
        {"after a leading line feed", "\nabc\n", ViewMode::Text, "bc", 1, 2, "@2:1"},
        {"first byte", "abc", ViewMode::Text, "a", 0, 1, "@1:0"},
        // A hit on a line feed belongs to the line it ends.
        {"a line feed", "one\ntwo\nthree", ViewMode::Text, "\n", 0, 1, "@1:3"},
        {"a line feed at 0", "\nxy", ViewMode::Text, "\n", 0, 1, "@1:0"},
        {"hex row", std::string(0x25, '.') + "needle", ViewMode::Hex, "needle", 0x20, 3, "0000 0025"},
        {"hex upper half", std::string(65573, '.') + "X", ViewMode::Hex, "X", 65568, 4099, "0x0001 0025"},
        {"hex just below", std::string(65535, '.') + "X", ViewMode::Hex, "X", 65520, 4096, "0000 ffff"},
    };
    for (const Case& c : cases) {
        buffer.Show(c.data, c.mode);
        ViewState.columnOffset = 3;
        ASSERT_TRUE(Find(c.pattern)) << c.name;
        EXPECT_EQ(ViewState.topOffset, c.topOffset) << c.name;
        EXPECT_EQ(ViewState.topLine, c.topLine) << c.name;
        EXPECT_STREQ(FormatSearchResult(), c.found) << c.name;
        EXPECT_EQ(ScrollMapping.position, static_cast<LONG>(c.topLine) - 1) << c.name;
        EXPECT_EQ(ViewState.columnOffset, 3u) << c.name;
    }
}

TEST(FindNext, TheFoundTextIsTheHitsEvenIfTheViewMovesOn) {
    GuardedBuffer buffer;
    buffer.Show("first\nsecond line\nthird\n");
    ASSERT_TRUE(Find("line"));
    // Scrolling between the Find and the Found field changes the start
    // of the next search, not the position of this hit.
    VerticalScroll(SB_LINEDOWN, 0);
    EXPECT_STREQ(FormatSearchResult(), "@2:7");
}

TEST(FindNext, AfterAScrollTheNextFindStartsAtTheTop) {
    GuardedBuffer buffer;
    buffer.Show("key\nfiller\nkey again\nmore\n");
    ViewState.pageRows = 10;
    VerticalScroll(SB_LINEDOWN, 0);
    VerticalScroll(SB_LINEDOWN, 0);
    ASSERT_EQ(SearchState.startOffset, 11u);
    ASSERT_TRUE(Find("key"));
    EXPECT_EQ(SearchState.startOffset, 12u);
    // The hit above the view is found only after the miss wraps to 0.
    EXPECT_FALSE(Find("key"));
    EXPECT_TRUE(Find("key"));
    EXPECT_EQ(SearchState.startOffset, 1u);
}

TEST(FindNext, AMissLeavesTheView) {
    GuardedBuffer buffer;
    buffer.Show("abc\ndef\nghi\n");
    ViewState.topOffset = 4;
    ViewState.topLine = 2;
    SyncScrollPosition();
    SearchState.startOffset = 4;
    EXPECT_FALSE(Find("zzz"));
    EXPECT_EQ(ViewState.topOffset, 4u);
    EXPECT_EQ(ViewState.topLine, 2u);
    EXPECT_EQ(ScrollMapping.position, 1);
}

}  // namespace
