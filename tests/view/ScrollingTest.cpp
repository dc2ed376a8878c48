// The vertical scroll mapping and the scroll commands.
#include <gtest/gtest.h>

#include <string>

#include "view/ViewFixture.h"

using viewtest::Place;
using viewtest::Shown;

namespace {

std::string Lines(ULONG count) { return std::string(count, '\n') + "tail"; }

TEST(Rescale, KeepsTheRangeWithin32767Units) {
    struct Case {
        ULONG lines;
        LONG pageRows;
        ULONG linesPerUnit, unitCount, visibleUnits;
    };
    const Case cases[] = {
        {100, 30, 1, 100, 29},
        {10, 30, 1, 10, 1},
        {29, 30, 1, 29, 1},
        {30, 30, 1, 30, 29},
        {32767, 30, 1, 32767, 29},
        {32768, 30, 2, 16384, 14},
        {100000, 30, 4, 25000, 7},
        {0xFFFFFFFF, 30, 0x20000, 0x7FFF, 0},
        // Before the first paint there are no rows: no negative thumb.
        {100, 0, 1, 100, 0},
        {40000, 0, 2, 20000, 0},
        {0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        ViewState.lineCount = c.lines;
        ViewState.pageRows = c.pageRows;
        ScrollMapping.position = 17;
        RescaleVerticalScroll();
        EXPECT_EQ(ScrollMapping.linesPerUnit, c.linesPerUnit) << c.lines << "/" << c.pageRows;
        EXPECT_EQ(ScrollMapping.unitCount, c.unitCount) << c.lines << "/" << c.pageRows;
        EXPECT_EQ(ScrollMapping.visibleUnits, c.visibleUnits) << c.lines << "/" << c.pageRows;
        EXPECT_EQ(ScrollMapping.position, 0) << c.lines;
    }
}

TEST(FitVerticalScrollToPage, RefitsTheThumbForAnotherPageAndKeepsThePlace) {
    struct Case {
        ULONG lines;
        LONG rescaledFor, paintedRows;  // pageRows at the rescale, then at the paint
        LONG position;                  // the thumb's place before the paint
        ULONG linesPerUnit, unitCount, visibleUnits;
    };
    const Case cases[] = {
        {100, 0, 30, 0, 1, 100, 29},      // the first paint after the start-up rescale
        {100, 30, 30, 12, 1, 100, 29},    // the same page: nothing to do
        {100, 30, 20, 12, 1, 100, 19},    // a lower window
        {10, 0, 30, 0, 1, 10, 1},         // the whole file fits
        {40000, 0, 31, 0, 2, 20000, 15},  // scaled
        {40000, 31, 61, 100, 2, 20000, 30},
    };
    for (const Case& c : cases) {
        ViewState.lineCount = c.lines;
        ViewState.pageRows = c.rescaledFor;
        RescaleVerticalScroll();
        ScrollMapping.position = c.position;
        ViewState.pageRows = c.paintedRows;
        FitVerticalScrollToPage();
        EXPECT_EQ(ScrollMapping.linesPerUnit, c.linesPerUnit) << c.lines << " " << c.paintedRows;
        EXPECT_EQ(ScrollMapping.unitCount, c.unitCount) << c.lines << " " << c.paintedRows;
        EXPECT_EQ(ScrollMapping.visibleUnits, c.visibleUnits) << c.lines << " " << c.paintedRows;
        EXPECT_EQ(ScrollMapping.position, c.position) << "the thumb stays where it was";
        EXPECT_EQ(ScrollMapping.pageRows, c.paintedRows);
    }
}

TEST(VerticalScroll, LinesAndPagesMoveTheViewAndThePosition) {
    Shown shown(Lines(100));
    ViewState.pageRows = 30;
    RescaleVerticalScroll();
    EXPECT_EQ(StepForward(50), 50u);
    SyncScrollPosition();
    EXPECT_EQ(ScrollMapping.position, 50);

    // 100 line feeds and a last line "tail" at 100: line 102 is the empty
    // page at dataSize 104.
    struct Step {
        USHORT command;
        ULONG repaint, topLine, topOffset;
        LONG position;
    };
    const Step steps[] = {
        {SB_PAGEDOWN, 1, 79, 78, 78},     {SB_PAGEUP, 1, 51, 50, 50},
        {SB_LINEDOWN, 1, 52, 51, 51},     {SB_LINEUP, 1, 51, 50, 50},
        {SB_PAGEDOWN, 1, 79, 78, 78},     {SB_PAGEDOWN, 1, 102, 104, 101},
        {SB_LINEDOWN, 1, 102, 104, 101},  // the end: no move, still a repaint
        {SB_ENDSCROLL, 0, 102, 104, 101}, {SB_SLIDERPOSITION, 0, 102, 104, 101},
        {99, 0, 102, 104, 101},           {SB_LINEUP, 1, 101, 100, 100},
    };
    for (const Step& step : steps) {
        SearchState.startOffset = 12345;
        EXPECT_EQ(VerticalScroll(step.command, 0), step.repaint) << step.command;
        EXPECT_EQ(ViewState.topLine, step.topLine) << step.command;
        EXPECT_EQ(ViewState.topOffset, step.topOffset) << step.command;
        EXPECT_EQ(ScrollMapping.position, step.position) << step.command;
        // Every command, the ignored ones too, starts the next search here.
        EXPECT_EQ(SearchState.startOffset, ViewState.topOffset) << step.command;
    }
}

TEST(VerticalScroll, SliderTracksInScaledUnits) {
    Shown shown(Lines(40000));
    ViewState.pageRows = 30;
    RescaleVerticalScroll();
    ASSERT_EQ(ScrollMapping.linesPerUnit, 2u);

    EXPECT_EQ(VerticalScroll(SB_SLIDERTRACK, 100), 1u);
    EXPECT_EQ(ViewState.topLine, 201u);
    EXPECT_EQ(ViewState.topOffset, 200u);
    EXPECT_EQ(ScrollMapping.position, 100);
    EXPECT_EQ(VerticalScroll(SB_LINEDOWN, 0), 1u);
    EXPECT_EQ(ViewState.topLine, 202u);
    EXPECT_EQ(ScrollMapping.position, 100);

    // Line up then line down comes back to the dragged line, and the thumb
    // to the unit that stands for it.
    struct Step {
        USHORT command;
        ULONG topLine;
        LONG position;
    };
    const Step steps[] = {{SB_LINEUP, 201, 100},   {SB_LINEUP, 200, 99},    {SB_LINEUP, 199, 99},
                          {SB_LINEDOWN, 200, 99},  {SB_LINEDOWN, 201, 100}, {SB_LINEDOWN, 202, 100},
                          {SB_PAGEDOWN, 230, 114}, {SB_PAGEUP, 202, 100}};
    for (const Step& step : steps) {
        EXPECT_EQ(VerticalScroll(step.command, 0), 1u);
        EXPECT_EQ(ViewState.topLine, step.topLine) << step.command;
        EXPECT_EQ(ScrollMapping.position, step.position) << step.command << " to line " << step.topLine;
        // The thumb stands for the unit that holds the top line.
        const ULONG first = ScrollMapping.linesPerUnit * static_cast<ULONG>(ScrollMapping.position) + 1;
        EXPECT_LE(first, ViewState.topLine);
        EXPECT_LT(ViewState.topLine, first + ScrollMapping.linesPerUnit);
    }

    // Back up the file, and to where the thumb already is.
    EXPECT_EQ(VerticalScroll(SB_SLIDERTRACK, 10), 1u);
    EXPECT_EQ(ViewState.topLine, 21u);
    EXPECT_EQ(VerticalScroll(SB_SLIDERTRACK, 10), 0u);
    EXPECT_EQ(ViewState.topLine, 21u);
    EXPECT_EQ(SearchState.startOffset, 20u);

    // The whole way down in one drag stops at the empty page at the end.
    EXPECT_EQ(VerticalScroll(SB_SLIDERTRACK, 0x7FFF), 1u);
    EXPECT_EQ(ViewState.topLine, 40002u);
    EXPECT_EQ(ViewState.topOffset, 40004u);
}

TEST(VerticalScroll, AWindowBelowThreeRowsHasNoPage) {
    Shown shown(Lines(100));
    for (LONG rows : {-5, 0, 1, 2}) {
        ViewState.pageRows = rows;
        Place(50, 51);
        EXPECT_EQ(VerticalScroll(SB_PAGEDOWN, 0), 1u);
        EXPECT_EQ(ViewState.topLine, 51u) << rows;
        EXPECT_EQ(VerticalScroll(SB_PAGEUP, 0), 1u);
        EXPECT_EQ(ViewState.topLine, 51u) << rows;
    }
    ViewState.pageRows = 3;
    EXPECT_EQ(VerticalScroll(SB_PAGEDOWN, 0), 1u);
    EXPECT_EQ(ViewState.topLine, 52u);
}

TEST(SyncScrollPosition, FollowsTheTopLineInUnits) {
    Shown shown(Lines(10));
    // Never a division by zero before the first rescale.
    Place(0, 5);
    SyncScrollPosition();
    EXPECT_EQ(ScrollMapping.position, 4);
    ScrollMapping.linesPerUnit = 4;
    // Position p stands for line 4p + 1: lines 1 to 4 are unit 0, 5 to 8 unit 1.
    const std::pair<ULONG, LONG> cases[] = {{1, 0}, {3, 0}, {4, 0},    {5, 1},   {7, 1},
                                            {8, 1}, {9, 2}, {201, 50}, {202, 50}};
    for (auto [line, position] : cases) {
        ViewState.topLine = line;
        SyncScrollPosition();
        EXPECT_EQ(ScrollMapping.position, position) << line;
    }
}

TEST(HorizontalScroll, StaysWithinTheColumns) {
    struct Case {
        USHORT command;
        USHORT slider;
        ULONG from, to, repaint;
    };
    const Case cases[] = {
        {SB_PAGERIGHT, 0, 502, 510, 1}, {SB_PAGERIGHT, 0, 503, 511, 1},    {SB_PAGERIGHT, 0, 511, 511, 1},
        {SB_PAGELEFT, 0, 5, 0, 1},      {SB_PAGELEFT, 0, 8, 0, 1},         {SB_PAGELEFT, 0, 20, 12, 1},
        {SB_LINERIGHT, 0, 511, 511, 1}, {SB_LINERIGHT, 0, 0, 1, 1},        {SB_LINELEFT, 0, 0, 0, 1},
        {SB_LINELEFT, 0, 9, 8, 1},      {SB_SLIDERTRACK, 300, 4, 300, 1},  {SB_SLIDERTRACK, 900, 4, 511, 1},
        {SB_ENDSCROLL, 0, 44, 44, 0},   {SB_SLIDERPOSITION, 7, 44, 44, 0},
    };
    ViewState = ViewStateRecord{};
    for (const Case& c : cases) {
        ViewState.columnOffset = c.from;
        EXPECT_EQ(HorizontalScroll(c.command, c.slider), c.repaint) << c.command << " from " << c.from;
        EXPECT_EQ(ViewState.columnOffset, c.to) << c.command << " from " << c.from;
    }
}

}  // namespace
