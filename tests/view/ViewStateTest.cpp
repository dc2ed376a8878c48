// Counting lines, finding line starts and stepping the view, in both modes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/PlainBreaks.h"
#include "view/LineScan.h"
#include "view/ViewFixture.h"

using viewtest::Place;
using viewtest::Shown;

namespace {

TEST(CountLines, IsOrderFreeAndCountsLineFeedsOrRows) {
    std::string bytes(100, 'x');
    for (int at : {0, 9, 10, 39, 40, 99}) bytes[at] = '\n';
    Shown shown(bytes);
    struct Case {
        ViewMode mode;
        ULONG from, to, lines;
    };
    const Case cases[] = {
        {ViewMode::Text, 5, 5, 0},  {ViewMode::Text, 0, 100, 6},  {ViewMode::Text, 8, 40, 3},
        {ViewMode::Text, 40, 8, 3}, {ViewMode::Text, 10, 11, 1},  {ViewMode::Text, 11, 39, 0},
        {ViewMode::Text, 0, 1, 1},  {ViewMode::Text, 0, 5000, 6},  // never past the data
        {ViewMode::Hex, 0, 31, 1},  {ViewMode::Hex, 0, 32, 2},    {ViewMode::Hex, 32, 0, 2},
        {ViewMode::Hex, 7, 7, 0},   {ViewMode::Hex, 0, 100, 6},
    };
    for (const Case& c : cases) {
        ViewState.mode = c.mode;
        EXPECT_EQ(CountLines(c.from, c.to), c.lines)
            << (c.mode == ViewMode::Hex ? "hex " : "text ") << c.from << ".." << c.to;
    }
}

TEST(CountLines, CountsEveryLengthAndAlignmentWithEveryKernel) {
    // The counting kernels work in blocks; every tail and every start
    // offset within a block must count alike.
    std::mt19937 random(7);
    std::string bytes(3000, 'a');
    for (char& c : bytes) c = random() % 5 == 0 ? (random() % 2 ? '\n' : '\r') : static_cast<char>(random());
    Shown shown(bytes);
    for (LineScanKernel kernel : {LineScanKernel::Scalar, LineScanKernel::Sse2, LineScanKernel::Best}) {
        ChooseLineScanKernel(kernel);
        for (ULONG from = 0; from < 70; ++from) {
            for (ULONG to = from; to < bytes.size(); to += 1 + to % 97) {
                ULONG expected = static_cast<ULONG>(plainbreaks::EndingIn(bytes, from, to));
                ASSERT_EQ(CountLines(from, to), expected)
                    << "kernel " << static_cast<int>(kernel) << " " << from << ".." << to;
            }
        }
    }
    ChooseLineScanKernel(LineScanKernel::Best);
}

TEST(LineStartOf, ALineFeedBelongsToTheLineItEnds) {
    Shown shown("\n\nab\ncd");
    const std::pair<ULONG, ULONG> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 5}, {7, 5}, {100, 5}};
    for (auto [x, start] : cases) EXPECT_EQ(LineStartOf(x), start) << x;
}

TEST(LineStartOf, EveryBreakAsTheTextViewDrawsItBelongsToTheLineItEnds) {
    struct Case {
        const char* bytes;
        std::vector<std::pair<ULONG, ULONG>> starts;  // (x, start of the line that holds x)
    };
    const Case cases[] = {
        {"a\rb\rc", {{1, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 4}}},
        {"a\r\nb", {{1, 0}, {2, 0}, {3, 3}, {4, 3}}},
        {"a\n\rb", {{1, 0}, {2, 0}, {3, 3}}},
        {"\r\n\r\nb", {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}}},
        {"\n\r\nb", {{1, 0}, {2, 2}, {3, 3}}},
        {"a\r\rb", {{1, 0}, {2, 2}, {3, 3}}},
    };
    for (const Case& c : cases) {
        Shown shown(c.bytes);
        for (auto [x, start] : c.starts)
            EXPECT_EQ(LineStartOf(x), start) << testing::PrintToString(std::string(c.bytes)) << " at " << x;
    }
}

// One walk: from a place, a sequence of steps, and the places visited.
struct Walk {
    const char* name;
    std::string bytes;
    ViewMode mode;
    ULONG offset, line;                           // where the walk starts
    int step;                                     // +n forward, -n back
    std::vector<std::pair<ULONG, ULONG>> visits;  // (topOffset, topLine) after each step
};

TEST(Stepping, VisitsTheLinesInOrderAndStopsAtTheEnds) {
    const Walk walks[] = {
        {"a LF b", "a\nb", ViewMode::Text, 0, 1, 1, {{2, 2}, {2, 2}}},
        {"to the empty page", "a\nbc", ViewMode::Text, 2, 2, 1, {{4, 3}, {4, 3}}},
        {"back from the empty page", "a\nbc", ViewMode::Text, 4, 3, -1, {{2, 2}, {0, 1}, {0, 1}}},
        {"no line feed", "abcdef", ViewMode::Text, 0, 1, 1, {{6, 2}, {6, 2}}},
        {"one byte", "a", ViewMode::Text, 0, 1, 1, {{0, 1}}},
        {"leading line feeds", "\n\nx", ViewMode::Text, 0, 1, 1, {{1, 2}, {2, 3}, {2, 3}}},
        {"leading line feeds back", "\n\nx", ViewMode::Text, 2, 3, -1, {{1, 2}, {0, 1}, {0, 1}}},
        {"final line feed", "ab\n", ViewMode::Text, 0, 1, 1, {{3, 2}, {3, 2}}},
        {"empty last line", "ab\n\n", ViewMode::Text, 0, 1, 1, {{3, 2}, {3, 2}}},
        {"five with two left", "a\nb\nc", ViewMode::Text, 0, 1, 5, {{4, 3}, {4, 3}}},
        {"carriage returns alone", "a\rb\rc", ViewMode::Text, 0, 1, 1, {{2, 2}, {4, 3}, {4, 3}}},
        {"carriage returns back", "a\rb\rc", ViewMode::Text, 4, 3, -1, {{2, 2}, {0, 1}, {0, 1}}},
        {"CR LF one break", "a\r\nb\r\nc", ViewMode::Text, 0, 1, 1, {{3, 2}, {6, 3}, {6, 3}}},
        {"CR LF back", "a\r\nb\r\nc", ViewMode::Text, 6, 3, -1, {{3, 2}, {0, 1}}},
        {"LF CR one break", "a\n\rb\n\rc", ViewMode::Text, 0, 1, 1, {{3, 2}, {6, 3}, {6, 3}}},
        {"LF CR back", "a\n\rb\n\rc", ViewMode::Text, 6, 3, -1, {{3, 2}, {0, 1}}},
        {"CR LF CR LF: two", "a\r\n\r\nb", ViewMode::Text, 0, 1, 1, {{3, 2}, {5, 3}, {5, 3}}},
        {"CR LF CR LF back", "a\r\n\r\nb", ViewMode::Text, 5, 3, -1, {{3, 2}, {0, 1}}},
        {"LF CR LF: two", "a\n\r\nb", ViewMode::Text, 0, 1, 1, {{3, 2}, {4, 3}, {4, 3}}},
        {"LF CR LF back", "a\n\r\nb", ViewMode::Text, 4, 3, -1, {{3, 2}, {0, 1}}},
        {"CR CR: two", "a\r\rb", ViewMode::Text, 0, 1, 1, {{2, 2}, {3, 3}, {3, 3}}},
        {"hex 100",
         std::string(100, 'h'),
         ViewMode::Hex,
         0,
         1,
         1,
         {{16, 2}, {32, 3}, {48, 4}, {64, 5}, {80, 6}, {96, 7}, {96, 7}}},
        {"hex 96", std::string(96, 'h'), ViewMode::Hex, 64, 5, 1, {{80, 6}, {80, 6}}},
        {"hex 97", std::string(97, 'h'), ViewMode::Hex, 64, 5, 1, {{80, 6}, {80, 6}}},
        {"hex 98", std::string(98, 'h'), ViewMode::Hex, 80, 6, 1, {{96, 7}, {96, 7}}},
        {"hex 10", std::string(10, 'h'), ViewMode::Hex, 0, 1, 1, {{0, 1}}},
        {"hex many", std::string(100, 'h'), ViewMode::Hex, 0, 1, 1000, {{96, 7}}},
        {"hex back", std::string(100, 'h'), ViewMode::Hex, 48, 4, -2, {{16, 2}, {0, 1}, {0, 1}}},
    };
    for (const Walk& walk : walks) {
        Shown shown(walk.bytes, walk.mode);
        Place(walk.offset, walk.line);
        for (auto [offset, line] : walk.visits) {
            ULONG result =
                walk.step > 0 ? StepForward(static_cast<ULONG>(walk.step)) : StepBack(static_cast<ULONG>(-walk.step));
            EXPECT_EQ(result, offset) << walk.name;
            EXPECT_EQ(ViewState.topOffset, offset) << walk.name;
            EXPECT_EQ(ViewState.topLine, line) << walk.name;
        }
    }
}

TEST(Stepping, NoFileNoMovement) {
    Shown shown("");
    EXPECT_EQ(StepForward(10), 0u);
    EXPECT_EQ(StepBack(10), 0u);
    EXPECT_EQ(ViewState.topLine, 1u);
    EXPECT_EQ(CountLines(0, 10), 0u);
}

// The steps as defined one at a time, to hold the fast walks against.
struct Reference {
    const std::string& b;
    ViewMode mode;
    ULONG top, line;

    std::vector<plainbreaks::Break> breaks = plainbreaks::BreaksOf(b);  // every break, pairs formed from the start

    ULONG Size() const { return static_cast<ULONG>(b.size()); }
    ULONG LineStart(ULONG x) const { return static_cast<ULONG>(plainbreaks::LineStart(breaks, x)); }
    // One past the first break that begins at or after p; the size when none does.
    ULONG PastNextBreak(ULONG p) const {
        for (const plainbreaks::Break& br : breaks) {
            if (br.start >= p) return static_cast<ULONG>(br.end + 1);
        }
        return Size();
    }
    void Forward(ULONG n) {
        if (n == 0 || Size() == 0 || top >= Size() - 1) return;
        for (ULONG i = 0; i < n && top < Size() - 1; ++i) {
            ULONG before = top;
            if (mode == ViewMode::Hex) {
                if (top + 17 < Size()) top += 16;
            } else {
                top = PastNextBreak(top);
            }
            if (top == before) break;
            ++line;
        }
    }
    void Back(ULONG n) {
        for (ULONG i = 0; i < n; ++i) {
            if (mode == ViewMode::Hex) {
                if (top >= 16) top -= 16;
            } else if (top != 0) {
                top = LineStart(top - 1);
            }
            if (line > 1) --line;
            if (top == 0 && line == 1) break;
        }
    }
    void MoveTo(ULONG target) {
        if (target < top) {
            while (top > target) {
                ULONG before = top;
                Back(1);
                if (top == before) break;
            }
        } else if (top < target && target < Size() && top != Size()) {
            for (;;) {
                ULONG before = top;
                Forward(1);
                if (top >= target || top == before) break;
            }
        }
    }
};

TEST(Stepping, LargeCountsLandWhereSingleStepsWould) {
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        // Dense and sparse breaks, long lines across the walk's blocks, with
        // and without a final break; line feeds only, carriage returns
        // only, or any of LF, CR, CR LF and LF CR with chains of them.
        size_t size = random() % 3 == 0 ? random() % 64 : random() % 40000;
        unsigned density = 1 + random() % 400;
        int kinds = random() % 3;
        auto pick = [&] { return kinds == 0 ? '\n' : kinds == 1 ? '\r' : random() % 2 ? '\n' : '\r'; };
        std::string bytes(size, 'x');
        for (char& c : bytes) c = random() % density == 0 ? pick() : 'x';
        if (kinds == 2 && size > 0) {
            // Chains such as CR LF CR LF astride the walk's block edges.
            for (size_t edge = 4096; edge + 8 < size; edge += 4096) {
                for (size_t i = edge - 4 + random() % 4; i < edge + 4; ++i) bytes[i] = pick();
            }
        }
        if (size > 0 && random() % 4 == 0) bytes.back() = pick();
        ViewMode mode = random() % 4 == 0 ? ViewMode::Hex : ViewMode::Text;
        Shown shown(bytes, mode);
        Reference ref{bytes, mode, 0, 1};
        for (int move = 0; move < 12; ++move) {
            ULONG n;
            switch (random() % 4) {
            case 0: n = random() % 4; break;
            case 1: n = random() % 100; break;
            case 2: n = random() % 5000; break;
            default: n = 0xFFFFFFFFu - random() % 3; break;
            }
            int what = random() % 3;
            ULONG target = size > 0 ? random() % (size + 1) : 0;
            if (what == 0) {
                StepForward(n);
                ref.Forward(n);
            } else if (what == 1) {
                StepBack(n);
                ref.Back(n);
            } else {
                MoveToOffset(target);
                ref.MoveTo(target);
            }
            ASSERT_EQ(ViewState.topOffset, ref.top)
                << "round " << round << " move " << move << " kind " << what << " n " << n;
            ASSERT_EQ(ViewState.topLine, ref.line)
                << "round " << round << " move " << move << " kind " << what << " n " << n;
        }
        MoveToOffset(0);
        EXPECT_EQ(ViewState.topOffset, 0u);
        EXPECT_EQ(ViewState.topLine, 1u);
    }
}

// Stepping back inside a long chain of alternating breaks (blank lines of
// CR LF or LF CR, begun on either byte) lands where the plain model does:
// one step at a time from the end, many at once, and from a line across a
// block edge. The chains span several of the walk's blocks.
TEST(Stepping, BackThroughLongChainsOfBlankLinesLandsWhereThePlainModelDoes) {
    // Each text is its parts in turn, a part (bytes, times) repeated; built
    // by appending, which g++ 12 does not mistake for an overlapping copy.
    using Parts = std::vector<std::pair<const char*, size_t>>;
    const Parts layouts[] = {
        {{"\r\n", 9000}},
        {{"\n\r", 9000}},
        {{"\n", 1}, {"\r\n", 9000}},
        {{"\r", 1}, {"\n\r", 9000}, {"end", 1}},
        {{"text", 1}, {"\r\n", 6000}, {"\r", 1}, {"\n\r", 5000}, {"x\n", 1}},
        {{"\r\n", 4097}, {"\r", 1}, {"\r\n", 4097}, {"tail", 1}},
        {{"\r\n", 3000}, {"line\n", 1}, {"\r\n", 3000}, {"line\n", 1}, {"\r\n", 3000}},
    };
    std::vector<std::string> texts;
    for (const Parts& parts : layouts) {
        std::string text;
        for (auto [unit, times] : parts)
            for (size_t i = 0; i < times; ++i) text.append(unit);
        texts.push_back(text);
    }
    for (const std::string& bytes : texts) {
        const std::string name = testing::PrintToString(bytes.substr(0, 6)) + " of " + std::to_string(bytes.size());
        Shown shown(bytes);
        Reference ref{bytes, ViewMode::Text, 0, 1};
        StepForward(0xFFFFFFFFu);
        ref.Forward(0xFFFFFFFFu);
        ASSERT_EQ(ViewState.topOffset, ref.top) << name;
        for (ULONG n : {1u, 1u, 1u, 2u, 3u, 1u, 2047u, 1u, 2048u, 2049u, 1u, 4096u, 5u, 0xFFFFFFFFu}) {
            StepBack(n);
            ref.Back(n);
            ASSERT_EQ(ViewState.topOffset, ref.top) << name << " back " << n;
            ASSERT_EQ(ViewState.topLine, ref.line) << name << " back " << n;
            if (n == 2047u) {
                // A step forward and back again from inside the chain.
                StepForward(1);
                ref.Forward(1);
                ASSERT_EQ(ViewState.topOffset, ref.top) << name << " forward";
            }
        }
    }
}

TEST(Stepping, AManyLineStepOverWholeBlocksToTheEndLandsWhereSingleStepsDo) {
    // Buffers of whole walk blocks (4 KiB), fewer lines than the step asks
    // for: the counted walk may count blocks only as far as a step could
    // go, and the buffer's last break, in its last byte, is one step like
    // any other.
    struct Case {
        size_t size;
        size_t lineLength;   // bytes of each line, its line feed included
        const char* ending;  // what the last bytes are
    };
    const Case cases[] = {
        {8192, 273, "\n"},    // 30 lines, the last byte a line feed
        {8192, 273, "\r\n"},  // the last two bytes a pair
        {8192, 273, "x"},     // a last line without a break
        {12288, 400, "\n"},  {4096, 200, "\n"},
    };
    for (const Case& c : cases) {
        std::string bytes(c.size, 'x');
        for (size_t i = c.lineLength - 1; i < c.size; i += c.lineLength) bytes[i] = '\n';
        const std::string ending = c.ending;
        bytes.replace(c.size - ending.size(), ending.size(), ending);
        Shown shown(bytes);
        ULONG singleTop = 0, singleLine = 0;
        for (int i = 0; i < 40; ++i) StepForward(1);
        singleTop = ViewState.topOffset;
        singleLine = ViewState.topLine;
        Place(0, 1);
        StepForward(40);
        EXPECT_EQ(ViewState.topOffset, singleTop) << c.size << " bytes, lines of " << c.lineLength;
        EXPECT_EQ(ViewState.topLine, singleLine) << c.size << " bytes, lines of " << c.lineLength;
    }
}

TEST(ModeSwitch, KeepsThePlace) {
    // Line 5 starts at 29; offset 32 lies inside it.
    std::string bytes = "aaaaaaa\nbbbbbbb\ncccccccc\nddd\nefghijklmnopqrstuvwxyz\nlast";
    ASSERT_EQ(bytes.find('e'), 29u);
    Shown shown(bytes);
    Place(37, 5);
    EnterHexMode();
    EXPECT_EQ(ViewState.mode, ViewMode::Hex);
    EXPECT_EQ(ViewState.topOffset, 32u);
    EXPECT_EQ(ViewState.topLine, 3u);
    EXPECT_EQ(ViewState.lineCount, bytes.size() / 16);
    EnterTextMode();
    EXPECT_EQ(ViewState.mode, ViewMode::Text);
    EXPECT_EQ(ViewState.topOffset, 29u);
    EXPECT_EQ(ViewState.topLine, 5u);
    EXPECT_EQ(ViewState.lineCount, 5u);

    // A line feed at 32 ends line 5: the same line stays on top.
    bytes[32] = '\n';
    Shown withFeed(bytes, ViewMode::Hex);
    Place(32, 3);
    EnterTextMode();
    EXPECT_EQ(ViewState.topOffset, 29u);
    EXPECT_EQ(ViewState.topLine, 5u);
}

TEST(ModeSwitch, ResetKeepsTheModeAndClearsThePlace) {
    Shown shown(std::string(64, '\0'), ViewMode::Hex);
    Place(48, 4);
    ViewState.columnOffset = 9;
    ResetView();
    EXPECT_EQ(ViewState.mode, ViewMode::Hex);
    EXPECT_EQ(FileBuffer.dataSize, 0u);
    EXPECT_EQ(ViewState.topOffset, 0u);
    EXPECT_EQ(ViewState.topLine, 1u);
    EXPECT_EQ(ViewState.columnOffset, 0u);
}

}  // namespace
