// Line counting and stepping against a one-step walk over the line model,
// with every kind of line break: the counting kernels and counts joined
// from pieces, CountLines, LineStartOf, and the view's steps forward and
// back by any number of lines, moves to an offset, in text and hex mode.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "document/FileBuffer.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/LineModel.h"
#include "view/LineScan.h"
#include "view/ViewState.h"

namespace {

// The view as the one-step rules move it.
struct ModelView {
    const fuzzmodel::LineModel& lines;
    bool hex;
    size_t top = 0;
    size_t line = 1;

    void Forward(size_t n) {
        const size_t size = lines.size;
        if (n == 0 || size == 0 || top >= size - 1) return;
        for (size_t i = 0; i < n; ++i) {
            if (hex) {
                // A row is entered only if it holds at least two bytes: from top 0, size 18 moves
                // to 16 and size 17 stays.
                if (top + 17 >= size) break;
                top += 16;
            } else {
                if (top >= size - 1) break;
                top = lines.NextStart(top);
            }
            ++line;
        }
    }
    bool BackOne() {
        if (top == 0) return false;
        // The byte before a line start belongs to the previous line, break included, so
        // StartOf(top - 1) is that line's start.
        top = hex ? (top >= 16 ? top - 16 : top) : lines.StartOf(top - 1);
        return true;
    }
    void Back(size_t n) {
        if (n == 0) return;
        for (size_t i = 0; i < n; ++i)
            if (!BackOne()) break;
        // The number falls by the n asked for, not by the steps made, and stops at 1.
        line = line > n ? line - n : 1;
    }
    // The two directions end differently. With line starts 0, 4 and 8 in 10 bytes and target 6,
    // moving back from 8 ends at 4, at or before the target, while moving forward from 0 ends at
    // 8, at or after it. A target equal to size moves nothing forward.
    void MoveTo(size_t target) {
        const size_t size = lines.size;
        if (target < top) {
            size_t steps = 0;
            while (top > target) {
                const size_t before = top;
                BackOne();
                if (top == before) break;
                ++steps;
            }
            line = line > steps ? line - steps : 1;
        } else if (top < target && target < size && top != size) {
            for (;;) {
                const size_t before = top;
                Forward(1);
                if (top >= target || top == before) break;
            }
        }
    }
};

void CheckCounts(FuzzedDataProvider& in, const std::vector<uint8_t>& data, const fuzzmodel::LineModel& lines) {
    const size_t size = data.size();
    // One count, and the counts of pieces passed each other's carry.
    BreakCarry carry;
    CHECK(CountLineBreaks(data.data(), size, carry) == lines.breakBegins.size(), "whole count");
    BreakCarry plainCarry;
    CHECK(CountLineBreaksPlain(data.data(), size, plainCarry) == lines.breakBegins.size(), "plain count");
    std::vector<size_t> cuts{0, size};
    for (int i = in.ConsumeIntegralInRange<int>(0, 6); i > 0; --i)
        cuts.push_back(size ? in.ConsumeIntegralInRange<size_t>(0, size) : 0);
    std::sort(cuts.begin(), cuts.end());
    // Carried from piece to piece, so that a CR ending one piece and an LF starting the next count
    // as one break. Equal cuts give empty pieces, which must leave the carry intact.
    BreakCarry running;
    uint64_t total = 0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        total += CountLineBreaks(data.data() + cuts[i], cuts[i + 1] - cuts[i], running);
    CHECK(total == lines.breakBegins.size(), "pieces counted in turn: %llu, expected %zu",
          static_cast<unsigned long long>(total), lines.breakBegins.size());
    // The same pieces counted apart, in any order, and joined.
    PieceBreakCount pieces(data.data());
    std::vector<size_t> order;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        if (in.ConsumeBool()) order.push_back(i);  // the others are left for Total
    // A shuffle from the back. The pieces are the gaps between neighbouring cuts, so they don't
    // overlap whatever their order.
    for (size_t k = order.size(); k > 1; --k)
        std::swap(order[k - 1], order[in.ConsumeIntegralInRange<size_t>(0, k - 1)]);
    for (size_t i : order) pieces.Add(cuts[i], cuts[i + 1] - cuts[i]);
    CHECK(pieces.Total(size) == lines.breakBegins.size(), "pieces joined");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
    FuzzedDataProvider in(input, inputSize);
    ChooseLineScanKernel(static_cast<LineScanKernel>(in.ConsumeIntegralInRange<int>(0, 2)));
    const bool hex = in.ConsumeIntegralInRange<int>(0, 4) == 0;
    // Mostly breaks and letters, repeated up to a few blocks of the walk
    // so that block edges fall everywhere.
    const int repeat = in.ConsumeIntegralInRange<int>(1, 12);
    const bool raw = in.ConsumeBool();
    const std::vector<uint8_t> unit = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 2000));
    std::vector<uint8_t> data;
    // Unless raw, 0 to 89 become LF, 90 to 179 CR and the rest letters: 200 gives 's', as 200 % 26
    // is 18. The seam between two repeats can itself form a pair, so the model is built from the
    // whole of data.
    for (int r = 0; r < repeat; ++r)
        for (uint8_t b : unit)
            data.push_back(raw ? b : b < 90 ? 0x0A : b < 180 ? 0x0D : static_cast<uint8_t>('a' + b % 26));
    const fuzzmodel::LineModel lines(data.data(), data.size());
    CheckCounts(in, data, lines);

    // The viewer's state is global and outlives a run, so both records are reset. data must not
    // grow from here on, as base points into it.
    FileBuffer = FileBufferRecord{};
    FileBuffer.base = data.data();
    FileBuffer.dataSize = static_cast<ULONG>(data.size());
    FileBuffer.loadCount = 1;
    ViewState = ViewStateRecord{};
    ViewState.mode = hex ? ViewMode::Hex : ViewMode::Text;
    ModelView model{lines, hex};
    const size_t size = data.size();
    for (int op = 0; op < 24 && in.remaining_bytes() > 0; ++op) {
        const int what = in.ConsumeIntegralInRange<int>(0, 6);
        const size_t small = in.ConsumeIntegralInRange<size_t>(0, 48);
        const size_t n = in.ConsumeBool() ? small : in.ConsumeIntegralInRange<size_t>(0, 20000);
        const size_t x = size ? in.ConsumeIntegralInRange<size_t>(0, size) : 0;
        switch (what) {
        case 0:
            StepForward(static_cast<ULONG>(n));
            model.Forward(n);
            break;
        case 1:
            StepBack(static_cast<ULONG>(n));
            model.Back(n);
            break;
        case 2:
            MoveToOffset(static_cast<ULONG>(x));
            model.MoveTo(x);
            break;
        case 3:
            if (!hex) {
                CHECK(LineStartOf(static_cast<ULONG>(x)) == lines.StartOf(x), "LineStartOf(%zu) = %lu, expected %zu", x,
                      static_cast<unsigned long>(LineStartOf(static_cast<ULONG>(x))), lines.StartOf(x));
            }
            break;
        case 4: {
            // In text mode this counts the line starts after 0 and up to x. With CR LF at 4 and 5,
            // x = 5 gives 0 and x = 6 gives 1: a pair counts once it is passed whole.
            const size_t expected = hex ? x / 16 : lines.LineOf(x) - 1;
            CHECK(CountLines(0, static_cast<ULONG>(x)) == expected, "CountLines(0, %zu) = %lu, expected %zu", x,
                  static_cast<unsigned long>(CountLines(0, static_cast<ULONG>(x))), expected);
            break;
        }
        case 5:
            // From a line start the count is that of the lines between.
            if (!hex && lines.starts.size() > 0) {
                // starts holds at least the 0, so the modulus is never by zero. from has to be a
                // line start because a count begun between CR and LF could take the LF for a break
                // of its own.
                const size_t from = lines.starts[n % lines.starts.size()];
                const size_t to = std::max(from, x);
                const size_t expected = lines.LineOf(to) - lines.LineOf(from);
                CHECK(CountLines(static_cast<ULONG>(from), static_cast<ULONG>(to)) == expected, "CountLines(%zu, %zu)",
                      from, to);
            }
            break;
        default:
            // The view put on any line, as a search hit or a load puts it.
            if (!hex) {
                const size_t k = n % lines.starts.size();
                model.top = lines.starts[k];
                model.line = k + 1;
            } else {
                model.top = size ? (n % size) / 16 * 16 : 0;
                model.line = model.top / 16 + 1;
            }
            ViewState.topOffset = static_cast<ULONG>(model.top);
            ViewState.topLine = static_cast<ULONG>(model.line);
            break;
        }
        // Runs after the queries too, which must leave the view where it was.
        CHECK(ViewState.topOffset == model.top && ViewState.topLine == model.line,
              "after op %d (n %zu, x %zu): top %lu line %lu, expected top %zu line %zu", what, n, x,
              static_cast<unsigned long>(ViewState.topOffset), static_cast<unsigned long>(ViewState.topLine), model.top,
              model.line);
    }
    // data is freed on return, so the global must not keep pointing at it.
    FileBuffer = FileBufferRecord{};
    return 0;
}
