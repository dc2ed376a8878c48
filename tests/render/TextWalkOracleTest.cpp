// The text walk skips what cannot be seen; here it is compared with the
// rules applied one byte at a time, on random texts, by what each draws
// inside the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RecordingSurface.h"
#include "RenderReference.h"

namespace {

using render_reference::ReferenceHexPage;
using render_reference::ReferencePage;
using render_reference::VisibleSurface;

// Tabs come up in 6 of 100 picks, line feeds in 3 and carriage returns in 2, so tab runs and mixed
// break pairs arise by chance. The length counts picks, not bytes: it can be 0, and long runs can
// take the text past 3000 bytes.
std::string RandomText(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 99), length(0, 3000), longLine(0, 9);
    std::string s;
    const int n = length(rng);
    for (int i = 0; i < n; ++i) {
        const int k = kind(rng);
        if (k < 6) {
            s += '\t';
        } else if (k < 9) {
            s += '\n';
        } else if (k < 11) {
            s += '\r';
        } else if (k == 11 && longLine(rng) == 0) {
            s += std::string(700, 'L');  // past the 511 cut and the right edge
        } else {
            s += static_cast<char>('a' + k % 26);
        }
    }
    return s;
}

// What reaches the client from the renderer and from the reference page.
std::pair<std::vector<std::string>, std::vector<std::string>> Drawn(const RECTL& client, const FONTMETRICS& fm,
                                                                    void (*reference)(DrawingSurface&, const RECTL&,
                                                                                      const FONTMETRICS&)) {
    // Both surfaces need the width of the metrics, since the queried position decides where later
    // fills start.
    VisibleSurface actual(client, fm.lAveCharWidth), expected(client, fm.lAveCharWidth);
    // Both calls read the same global buffer, view and settings, so nothing they depend on may
    // change in between.
    RenderPageOn(actual, client, fm);
    reference(expected, client, fm);
    return {actual.effects, expected.effects};
}

TEST(TextWalk, DrawsWhatTheByteByByteRulesDraw) {
    std::mt19937 rng(20240611);
    // The 5000 wide client shows the cut at 3 + 511 * 8 = 4091. The 18 high one has room for a
    // single row, and the 2 wide one ends before the text starts at 3.
    const RECTL clients[] = {{0, 0, 640, 480}, {0, 0, 40, 100}, {0, 0, 5000, 300}, {0, 0, 100, 18}, {0, 0, 2, 50}};
    const ULONG offsets[] = {0, 1, 5, 9, 64, 511};
    for (int round = 0; round < 400; ++round) {
        Page page(RandomText(rng));
        // The cycles of 6, 5, 4, 3 and 2 repeat together after 60 rounds. A new table entry
        // changes which settings meet.
        ViewState.columnOffset = offsets[round % 6];
        ViewState.showLineNumbers = round % 3 == 0;
        ViewState.topLine = 1 + round * 97;
        // The offset may fall inside a line, and columns then count from there. The check for
        // empty data avoids a remainder by zero.
        if (!page.data.empty() && round % 4 == 1) ViewState.topOffset = rng() % page.data.size();
        const RECTL client = clients[round % 5];
        const FONTMETRICS fm = round % 2 ? Metrics() : Metrics(13, 3, 3, 1);
        const auto [actual, expected] = Drawn(client, fm, ReferencePage);
        ASSERT_EQ(actual, expected) << "round " << round;
    }
}

TEST(HexRows, DrawWhatTheByteByByteRulesDraw) {
    std::mt19937 rng(20261224);
    const RECTL clients[] = {{0, 0, 640, 480}, {0, 0, 40, 100}, {0, 0, 100, 18}, {0, 0, 700, 5}};
    // An offset past the end starts the page on the last byte: with 100 bytes, 300 gives byte 99.
    const ULONG offsets[] = {0, 1, 15, 16, 300};
    for (int round = 0; round < 200; ++round) {
        std::string bytes(rng() % 700, '\0');
        for (char& b : bytes) b = static_cast<char>(rng());
        Page page(bytes, ViewMode::Hex);
        ViewState.columnOffset = offsets[round % 5];
        // Multiples of 16 up to the size: 40 bytes allow 0, 16 and 32, while 32 bytes also allow
        // 32, the end itself.
        if (!page.data.empty() && round % 3 == 1) ViewState.topOffset = 16 * (rng() % (page.data.size() / 16 + 1));
        const RECTL client = clients[round % 4];
        const FONTMETRICS fm = round % 2 ? Metrics() : Metrics(13, 3, 3, 2);
        const auto [actual, expected] = Drawn(client, fm, ReferenceHexPage);
        ASSERT_EQ(actual, expected) << "round " << round;
    }
}

}  // namespace
