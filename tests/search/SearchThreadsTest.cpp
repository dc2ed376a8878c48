// The scan split over threads and the count of a read's pieces made on
// several threads, held against the plain scan and count; also run under
// ThreadSanitizer (label threads).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "document/FileBuffer.h"
#include "search/SearchEngine.h"
#include "support/PlainBreaks.h"
#include "view/LineScan.h"
#include "view/ViewState.h"

namespace {

// A text of CR, LF and their chains, with a needle now and then.
std::string Text(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    const char alphabet[] = "ab \r\n";
    std::string b(size, ' ');
    for (char& c : b) c = alphabet[random() % 5];
    // The bound keeps each six-byte replacement inside the string, so the size never changes.
    // Steps run from 1 to 20000, so a step under 6 overwrites the tail of the needle before it.
    for (size_t at = random() % 9000; at + 6 < size; at += 1 + random() % 20000) b.replace(at, 6, "NEEDLE");
    return b;
}

TEST(ThreadedScan, EightChunksFindTheFirstHitAndItsLineAsThePlainScan) {
    std::string data = Text(300000, 3);
    const std::vector<plainbreaks::Break> breaks = plainbreaks::BreaksOf(data);
    // The record only points at the string's bytes, so data has to outlive every search, and the
    // record is cleared at the end of the test.
    FileBuffer = FileBufferRecord{reinterpret_cast<BYTE*>(data.data()), 0, 0, static_cast<ULONG>(data.size())};
    ViewState = ViewStateRecord{};
    ChooseScanSplit(1000, 1, 8);
    std::mt19937 random(8);
    for (int query = 0; query < 40; ++query) {
        ULONG start = static_cast<ULONG>(random() % data.size());
        ViewState.topOffset = 0;
        ViewState.topLine = 1;
        SearchState.startOffset = start;
        size_t expected = data.find("NEEDLE", start);
        bool found = FindNext(reinterpret_cast<const BYTE*>("NEEDLE"), 6, false) != 0;
        ASSERT_EQ(found, expected != std::string::npos) << "from " << start;
        if (!found) continue;
        ULONG line = 1;
        for (const plainbreaks::Break& br : breaks) line += br.end < expected;
        EXPECT_EQ(SearchState.startOffset, expected + 1) << "from " << start;
        EXPECT_EQ(ViewState.topLine, line) << "from " << start;
        EXPECT_EQ(ViewState.topOffset, plainbreaks::LineStart(breaks, expected)) << "from " << start;
    }
    ChooseScanSplit(0, 0, 0);
    FileBuffer = FileBufferRecord{};
}

TEST(ThreadedCount, PiecesCountedOnEightThreadsInAnyOrderJoinExactly) {
    std::string data = Text(1 << 20, 4);
    const uint64_t whole = plainbreaks::BeginningIn(data, 0, data.size());
    // 4096 divides the 1048576 bytes evenly, 1000 leaves a last piece of 576, and 65537 gives just
    // 16 pieces, two for each thread.
    for (size_t piece : {size_t{1000}, size_t{4096}, size_t{65537}}) {
        std::vector<std::pair<size_t, size_t>> pieces;
        for (size_t at = 0; at < data.size(); at += piece) pieces.emplace_back(at, std::min(piece, data.size() - at));
        // Seeding with the piece size makes the shuffled order the same on every run.
        std::shuffle(pieces.begin(), pieces.end(), std::mt19937(static_cast<unsigned>(piece)));
        PieceBreakCount tally(reinterpret_cast<const uint8_t*>(data.data()));
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < 8; ++t) {
            // t is captured by value because the loop goes on changing it; everything else is
            // shared by reference and outlives the joins.
            threads.emplace_back([&, t] {
                // Thread t takes pieces t, t + 8, t + 16 and so on, so each piece is added exactly
                // once.
                for (size_t i = t; i < pieces.size(); i += 8) tally.Add(pieces[i].first, pieces[i].second);
            });
        }
        // The total is read only after all the threads have ended, when no Add can still be
        // running.
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(tally.Total(data.size()), whole) << "pieces of " << piece;
    }
}

}  // namespace
