// The scroll bars of a frame as their owner, the client, hears them: each
// mouse action and the commands and positions it sends; the thumb's size
// and place on the screen; the position and range messages.
#include <algorithm>

#include "FrameFixture.h"
#include "controls/ScrollBar.h"

namespace frame_test {
namespace {

class ScrollBarTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        vert = WinWindowFromID(frame, FID_VERTSCROLL);
        horz = WinWindowFromID(frame, FID_HORZSCROLL);
        for (HWND bar : {vert, horz}) Set(bar, 50, 0, 100, 10, 100);
        Take();
    }
    void Set(HWND bar, SHORT pos, SHORT first, SHORT last, USHORT visible, USHORT total) {
        ui->Run([&] {
            WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(static_cast<USHORT>(pos)),
                       MPFROM2SHORT(static_cast<USHORT>(first), static_cast<USHORT>(last)));
            WinSendMsg(bar, SBM_SETTHUMBSIZE, MPFROM2SHORT(visible, total), 0);
        });
        layer_testing::WaitIdle();
    }
    static SHORT Pos(HWND bar) { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, 0, 0))); }
    static bool Vertical(HWND bar) { return (WinQueryWindowULong(bar, QWL_STYLE) & SBS_VERT) != 0; }
    // The screen point at a distance along the bar from its start end (the
    // top of a vertical bar, the left of a horizontal one).
    static POINTL Along(HWND bar, LONG along) {
        RECTL r = ScreenRect(bar);
        if (Vertical(bar)) return POINTL{(r.xLeft + r.xRight) / 2, r.yTop - 1 - along};
        return POINTL{r.xLeft + along, (r.yBottom + r.yTop) / 2};
    }
    static LONG Length(HWND bar) {
        RECTL r = ScreenRect(bar);
        return Vertical(bar) ? r.yTop - r.yBottom : r.xRight - r.xLeft;
    }
    static LONG Breadth(HWND bar) {
        RECTL r = ScreenRect(bar);
        return Vertical(bar) ? r.xRight - r.xLeft : r.yTop - r.yBottom;
    }
    // The thumb as drawn: the stretch of the shaft that is not trough.
    // Every screen pixel read composes the screen, so the thumb (at least
    // kMinThumbLength long) is found by a coarse walk and its ends by halving.
    struct Span {
        LONG start = -1, length = 0;
    };
    static Span Thumb(HWND bar) {
        ULONG trough = GpiQueryRGBColor(0, 0, SYSCLR_SCROLLBAR);
        auto isThumb = [&](LONG a) {
            POINTL p = Along(bar, a);
            return layer_testing::ScreenPixel(p.x, p.y) != trough;
        };
        LONG first = Breadth(bar), end = Length(bar) - Breadth(bar);  // the shaft: [first, end)
        const LONG step = controls::kMinThumbLength / 2;
        LONG inside = -1;
        for (LONG a = first; a < end && inside < 0; a += step)
            if (isThumb(a)) inside = a;
        Span s;
        if (inside < 0) return s;
        LONG lo = first - 1, hi = inside;  // isThumb(hi); the start lies in (lo, hi]
        while (hi - lo > 1) {
            LONG mid = (lo + hi) / 2;
            (isThumb(mid) ? hi : lo) = mid;
        }
        s.start = hi;
        lo = inside;
        hi = end;  // isThumb(lo); the last thumb pixel lies in [lo, hi)
        while (hi - lo > 1) {
            LONG mid = (lo + hi) / 2;
            (isThumb(mid) ? lo : hi) = mid;
        }
        s.length = lo - s.start + 1;
        return s;
    }

    HWND vert = 0, horz = 0;
};

TEST_F(ScrollBarTest, ClicksSendLineAndPageCommandsWithoutMovingTheThumb) {
    struct Case {
        const char* name;
        LONG along;  // from the start end; negative: from the far end
        USHORT command;
    };
    const Case cases[] = {
        {"start arrow", 8, SB_LINEUP},
        {"end arrow", -8, SB_LINEDOWN},
        {"shaft before the thumb", 20, SB_PAGEUP},
        {"shaft after the thumb", -20, SB_PAGEDOWN},
    };
    for (HWND bar : {vert, horz}) {
        ULONG msg = Vertical(bar) ? WM_VSCROLL : WM_HSCROLL;
        USHORT id = Vertical(bar) ? FID_VERTSCROLL : FID_HORZSCROLL;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (Vertical(bar) ? "vertical, " : "horizontal, ") << c.name);
            ClickAt(Along(bar, c.along >= 0 ? c.along : Length(bar) + c.along));
            std::vector<Msg> expected = {Scroll(msg, id, 50, c.command), Scroll(msg, id, 50, SB_ENDSCROLL)};
            EXPECT_EQ(Take(), expected);
            EXPECT_EQ(Pos(bar), 50) << "the owner moves the thumb, not the bar";
        }
    }
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksThenPositionsThenEnds) {
    struct Case {
        const char* name;
        LONG by;                // pixels along the bar
        SHORT lowest, highest;  // the final position may lie in this range
    };
    LONG travel = Length(vert) - 2 * Breadth(vert) - Thumb(vert).length;
    const Case cases[] = {
        {"far past the end", 2000, 100, 100},
        {"far past the start", -2000, 0, 0},
        {"a quarter of the way", travel / 4, 74, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(vert, 50, 0, 100, 10, 100);
        Take();
        Span thumb = Thumb(vert);
        LONG from = thumb.start + thumb.length / 2;
        POINTL p = Along(vert, from);
        layer_testing::InjectMouseMove(p.x, p.y);
        layer_testing::InjectMouseButton(1, true, p.x, p.y);
        for (int step = 1; step <= 4; ++step) {
            POINTL q = Along(vert, from + c.by * step / 4);
            layer_testing::InjectMouseMove(q.x, q.y);
            layer_testing::WaitIdle();
        }
        POINTL end = Along(vert, from + c.by);
        layer_testing::InjectMouseButton(1, false, end.x, end.y);
        layer_testing::WaitIdle();

        std::vector<Msg> heard = Take();
        ASSERT_GE(heard.size(), 3u);
        SHORT last = static_cast<SHORT>(heard.back().mp2 & 0xFFFF);
        EXPECT_GE(last, c.lowest);
        EXPECT_LE(last, c.highest);
        EXPECT_EQ(heard[heard.size() - 2], Scroll(WM_VSCROLL, FID_VERTSCROLL, last, SB_SLIDERPOSITION));
        EXPECT_EQ(heard.back(), Scroll(WM_VSCROLL, FID_VERTSCROLL, last, SB_ENDSCROLL));
        SHORT previous = 50;
        for (size_t i = 0; i + 2 < heard.size(); ++i) {
            SHORT pos = static_cast<SHORT>(heard[i].mp2 & 0xFFFF);
            EXPECT_EQ(heard[i], Scroll(WM_VSCROLL, FID_VERTSCROLL, pos, SB_SLIDERTRACK));
            EXPECT_NE(pos, previous) << "a track is sent only when the position changes";
            EXPECT_TRUE(c.by > 0 ? pos > previous : pos < previous);
            previous = pos;
        }
        EXPECT_EQ(previous, last);
        EXPECT_EQ(Pos(vert), last) << "the bar keeps the released position";
    }
}

TEST_F(ScrollBarTest, AReleaseTheDisplayLostEndsTheDragOrTheRepeatAtTheNextMotion) {
    // The button went up outside every window and the display did not say
    // so: the next motion, with no button held, ends what the press began,
    // and no later motion drags the thumb or pages.
    struct Case {
        const char* name;
        bool onThumb;  // else on the shaft after the thumb
    };
    for (const Case& c : {Case{"the thumb", true}, Case{"the shaft", false}}) {
        SCOPED_TRACE(c.name);
        Set(horz, 50, 0, 100, 10, 100);
        Take();
        Span thumb = Thumb(horz);
        POINTL p = Along(horz, c.onThumb ? thumb.start + thumb.length / 2 : Length(horz) - Breadth(horz) - 4);
        layer_testing::InjectMouseMove(p.x, p.y);
        layer_testing::InjectMouseButton(1, true, p.x, p.y);
        layer_testing::WaitIdle();
        Take();
        // Far below the frame, in one jump, the button already up.
        layer_testing::InjectMouseMoveHeld(p.x + 200, 5, 0);
        layer_testing::WaitIdle();
        std::vector<Msg> heard = Take();
        ASSERT_FALSE(heard.empty()) << "the drag did not end";
        SHORT last = static_cast<SHORT>(heard.back().mp2 & 0xFFFF);
        EXPECT_EQ(heard.back(), Scroll(WM_HSCROLL, FID_HORZSCROLL, last, SB_ENDSCROLL));
        EXPECT_EQ(Pos(horz), last);
        // Back over the bar and along it, and the repeat's next tick.
        for (LONG along : {Breadth(horz) + 2, Length(horz) / 2, Length(horz) - Breadth(horz) - 2}) {
            POINTL q = Along(horz, along);
            layer_testing::InjectMouseMove(q.x, q.y);
        }
        WinSendMsg(horz, WM_TIMER, MPFROMLONG(controls::kScrollRepeatTimer), 0);
        layer_testing::WaitIdle();
        EXPECT_EQ(Take(), std::vector<Msg>{}) << "a motion with no button held moved the bar";
        EXPECT_EQ(Pos(horz), last);
    }
}

std::vector<Msg> seen;  // what the repeat test has heard so far

bool ThreeLineDowns(void*) {
    for (const Msg& m : Take()) seen.push_back(m);
    return std::count(seen.begin(), seen.end(), Scroll(WM_VSCROLL, FID_VERTSCROLL, 50, SB_LINEDOWN)) >= 3;
}

TEST_F(ScrollBarTest, HoldingRepeatsUntilReleasedOrTheThumbReachesThePointer) {
    seen.clear();
    POINTL arrow = Along(vert, Length(vert) - 8);
    layer_testing::InjectMouseMove(arrow.x, arrow.y);
    layer_testing::InjectMouseButton(1, true, arrow.x, arrow.y);
    EXPECT_TRUE(layer_testing::WaitFor(ThreeLineDowns, nullptr));
    layer_testing::InjectMouseButton(1, false, arrow.x, arrow.y);
    layer_testing::WaitIdle();
    ThreeLineDowns(nullptr);
    for (size_t i = 0; i + 1 < seen.size(); ++i)
        EXPECT_EQ(seen[i], Scroll(WM_VSCROLL, FID_VERTSCROLL, 50, SB_LINEDOWN));
    EXPECT_EQ(seen.back(), Scroll(WM_VSCROLL, FID_VERTSCROLL, 50, SB_ENDSCROLL));
    // A late tick of the repeat after the release does nothing.
    WinSendMsg(vert, WM_TIMER, MPFROMLONG(controls::kScrollRepeatTimer), 0);
    layer_testing::WaitIdle();
    EXPECT_TRUE(Take().empty());

    // The shaft repeats only while the thumb has not reached the pointer.
    POINTL shaft = Along(vert, Length(vert) - Breadth(vert) - 4);
    layer_testing::InjectMouseMove(shaft.x, shaft.y);
    layer_testing::InjectMouseButton(1, true, shaft.x, shaft.y);
    layer_testing::WaitIdle();
    EXPECT_EQ(Take(), std::vector<Msg>{Scroll(WM_VSCROLL, FID_VERTSCROLL, 50, SB_PAGEDOWN)});
    ui->Run([&] { WinSendMsg(vert, SBM_SETPOS, MPFROMSHORT(100), 0); });  // as the owner would
    WinSendMsg(vert, WM_TIMER, MPFROMLONG(controls::kScrollRepeatTimer), 0);
    layer_testing::WaitIdle();
    EXPECT_TRUE(Take().empty()) << "the thumb now lies under the pointer";
    layer_testing::InjectMouseButton(1, false, shaft.x, shaft.y);
    layer_testing::WaitIdle();
    EXPECT_EQ(Take(), std::vector<Msg>{Scroll(WM_VSCROLL, FID_VERTSCROLL, 100, SB_ENDSCROLL)});
}

TEST_F(ScrollBarTest, ThumbSizeAndPlaceFollowTheBar) {
    LONG shaft = Length(vert) - 2 * Breadth(vert);
    struct Case {
        const char* name;
        SHORT pos, first, last;
        USHORT visible, total;
        LONG start;   // along the shaft; -1: at its end
        LONG length;  // 0: no thumb
    };
    const Case cases[] = {
        {"half visible, at the start", 0, 0, 100, 50, 100, 0, shaft / 2},
        {"half visible, at the end", 100, 0, 100, 50, 100, -1, shaft / 2},
        {"a tiny part visible", 0, 0, 30000, 1, 30000, 0, controls::kMinThumbLength},
        {"everything visible", 0, 0, 10, 10, 10, 0, shaft},
        {"a range of nothing", 0, 0, 0, 10, 100, 0, 0},
        {"negative range, at the start", -20, -20, 20, 10, 40, 0, shaft / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(vert, c.pos, c.first, c.last, c.visible, c.total);
        Span thumb = Thumb(vert);
        EXPECT_NEAR(thumb.length, c.length, 1);
        if (c.length == 0) continue;
        LONG start = thumb.start - Breadth(vert);
        EXPECT_NEAR(start, c.start >= 0 ? c.start : shaft - thumb.length, 1);
    }
    // Without a thumb the shaft sends nothing.
    Set(vert, 0, 0, 0, 10, 100);
    Take();
    ClickAt(Along(vert, Length(vert) / 2));
    EXPECT_TRUE(Take().empty());
}

TEST_F(ScrollBarTest, PositionStaysInTheRange) {
    struct Case {
        SHORT first, last, pos, expected;
    };
    const Case cases[] = {
        {0, 100, 50, 50}, {0, 100, 150, 100}, {0, 100, -5, 0}, {-10, 10, -20, -10}, {0, 32767, 32767, 32767}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " at " << c.pos);
        Set(horz, c.pos, c.first, c.last, 1, 1);
        EXPECT_EQ(Pos(horz), c.expected);
        MRESULT range = WinSendMsg(horz, SBM_QUERYRANGE, 0, 0);
        EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(range)), c.first);
        EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMR(range)), c.last);
        WinSendMsg(horz, SBM_SETPOS, MPFROMSHORT(32767), 0);
        EXPECT_EQ(Pos(horz), c.last);
    }
}

}  // namespace
}  // namespace frame_test
