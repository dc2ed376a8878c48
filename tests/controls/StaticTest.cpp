// Statics as they are seen: where their text lands, in which colour, and
// the group box, icon and rectangles.
#include <gtest/gtest.h>

#include <string>

#include "controls/DialogFixture.h"
#include "gpi/Gpi.h"

using namespace dialog_test;
using layer_testing::WaitIdle;

namespace {

// The starting values lie outside any window, so the first pixel found sets all four sides through
// min and max: a lone pixel at (3, 5) gives 3, 5, 3, 5. Both ends are inclusive, hence the + 1
// wherever a width or height is taken.
struct Box {
    LONG left = 1 << 30, bottom = 1 << 30, right = -1, top = -1;  // inclusive; right < 0 when empty
    bool Empty() const { return right < 0; }
};

// One colour presentation parameter, as WinCreateWindow takes it.
struct OneColour {
    // Counts the bytes that follow it: id, size and value at 4 each. The struct is handed over as
    // raw memory, so the order and width of the fields matter.
    ULONG cb = 12;
    ULONG id;
    ULONG size = 4;
    ULONG value;
};

class StaticTest : public DialogFixture {
protected:
    // Every static gets the same place and id, so a test destroys one before it makes the next.
    // The wait lets the painting finish before any pixel is read.
    HWND Make(const char* text, ULONG style, LONG cx, LONG cy, const OneColour* colour = nullptr) {
        HWND s = 0;
        Ui([&] {
            s = WinCreateWindow(dialog_, WC_STATIC, text, WS_VISIBLE | style, 20, 20, cx, cy, dialog_, HWND_TOP, 900,
                                nullptr, const_cast<OneColour*>(colour));
        });
        WaitIdle();
        return s;
    }
    void Destroy(HWND s) {
        Ui([&] { WinDestroyWindow(s); });
        WaitIdle();
    }
    // The pixels of the window that are not the dialog background.
    Box Ink(HWND hwnd, bool (*counts)(ULONG) = nullptr) {
        layer_testing::WindowPixels px(hwnd);
        ULONG background = gpi::ColorToRgb(SYSCLR_DIALOGBACKGROUND);
        Box b;
        for (LONG y = 0; y < px.Height(); ++y)
            for (LONG x = 0; x < px.Width(); ++x) {
                ULONG p = px.At(x, y);
                // Without a filter any pixel unlike the background counts, so leftovers of an old
                // text show up too; with one, only the colours it accepts.
                if (counts ? !counts(p) : p == background) continue;
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                // Rows count upwards from the bottom of the window, so the lowest y is the bottom.
                b.bottom = std::min(b.bottom, y);
                b.top = std::max(b.top, y);
            }
        return b;
    }
};

// A range rather than one value, so darker shades of red pass too; a grey such as 0xC0C0C0 fails
// on its green and blue.
bool Reddish(ULONG p) { return ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) < 0x70 && (p & 0xFF) < 0x70; }
bool Bluish(ULONG p) { return (p & 0xFF) > 0xA0 && ((p >> 16) & 0xFF) < 0x70 && ((p >> 8) & 0xFF) < 0x70; }

TEST_F(StaticTest, TextTakesItsColourAndRepaintsWhenItChanges) {
    OneColour red{12, PP_FOREGROUNDCOLOR, 4, 0xFF0000};
    HWND s = Make("Hello", SS_TEXT, 100, 20, &red);
    EXPECT_FALSE(Ink(s, Reddish).Empty());
    Ui([&] { WinSetWindowText(s, ""); });
    WaitIdle();
    EXPECT_TRUE(Ink(s).Empty()) << "the old text is gone";
    Ui([&] {
        WinSetWindowText(s, "Blue now");
        LONG blue = CLR_BLUE;
        WinSetPresParam(s, PP_FOREGROUNDCOLORINDEX, sizeof blue, &blue);
        // The red was set under a different parameter from the blue index, so it has to go for
        // blue to be the only foreground colour left.
        WinRemovePresParam(s, PP_FOREGROUNDCOLOR);
    });
    WaitIdle();
    EXPECT_FALSE(Ink(s, Bluish).Empty());
    EXPECT_TRUE(Ink(s, Reddish).Empty());
    Destroy(s);
}

TEST_F(StaticTest, TextIsPlacedByItsAlignment) {
    const LONG cx = 160, cy = 48;
    gpi::FontInfo fi = gpi::QueryFontInfo("10.Helvetica");
    struct Case {
        ULONG flags;
        const char* where;
    };
    for (Case c : {Case{DT_LEFT | DT_TOP, "left top"}, Case{DT_CENTER | DT_VCENTER, "centre"},
                   Case{DT_RIGHT | DT_BOTTOM, "right bottom"}}) {
        SCOPED_TRACE(c.where);
        HWND s = Make("Mid", SS_TEXT | c.flags, cx, cy);
        Box b = Ink(s);
        ASSERT_FALSE(b.Empty());
        LONG inkWidth = b.right - b.left + 1;
        // Left and top are the else branches here and below, because DT_LEFT and DT_TOP are zero
        // and no mask can find them.
        if (c.flags & DT_RIGHT) {
            // The last column is 159, so at most two blank columns may follow the text.
            EXPECT_GE(b.right, cx - 3);
        } else if (c.flags & DT_CENTER) {
            EXPECT_NEAR(b.left + inkWidth / 2, cx / 2, 2);
        } else {
            EXPECT_LE(b.left, 2);
        }
        if (c.flags & DT_BOTTOM) {
            // "Mid" has no descending letters: its ink ends at the baseline, which a
            // bottom-aligned line keeps about a descender above the edge.
            EXPECT_LE(b.bottom, fi.descender + 1);
        } else if (c.flags & DT_VCENTER) {
            EXPECT_NEAR((b.top + b.bottom) / 2, cy / 2, 4);
        } else {
            EXPECT_GE(b.top, cy - 4);
        }
        Destroy(s);
    }
}

TEST_F(StaticTest, WordBreakWrapsAtBlanks) {
    gpi::FontInfo fi = gpi::QueryFontInfo("10.Helvetica");
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap);
        // The text and width stay the same in both rounds, so only DT_WORDBREAK can account for a
        // second line.
        HWND s = Make("one two three four", SS_TEXT | DT_TOP | (wrap ? DT_WORDBREAK : 0), 60, 80);
        Box b = Ink(s);
        ASSERT_FALSE(b.Empty());
        LONG height = b.top - b.bottom + 1;
        if (wrap) {
            EXPECT_GT(height, fi.lineHeight) << "more than one line";
            EXPECT_LT(b.right, 60) << "every line fits";
        } else {
            EXPECT_LE(height, fi.lineHeight);
        }
        Destroy(s);
    }
}

TEST_F(StaticTest, GroupBoxFramesWithItsTextAtTheTopLeft) {
    const LONG cx = 150, cy = 60;
    HWND s = Make("Found", SS_GROUPBOX, cx, cy);
    auto dark = [&](LONG x, LONG y) {
        return (layer_testing::WindowPixel(s, x, y) & 0xFFFFFF) == gpi::ColorToRgb(SYSCLR_BUTTONDARK);
    };
    EXPECT_TRUE(dark(0, cy / 3)) << "left side";
    EXPECT_TRUE(dark(cx - 2, cy / 3)) << "right side";
    EXPECT_TRUE(dark(cx / 2, 1)) << "bottom";
    // The top line runs beside the text, not through it.
    gpi::FontInfo fi = gpi::QueryFontInfo("10.Helvetica");
    // The top line of the box runs at half the height of the text line: a line height of 14 would
    // put it at y 53.
    LONG lineY = cy - fi.lineHeight / 2;
    EXPECT_TRUE(dark(cx - 10, lineY));
    LONG textWidth = gpi::TextWidth("10.Helvetica", "Found");
    // Looks at runs of three neighbouring pixels, end to end. A line through the text would darken
    // a whole run, while one or two dark pixels are let pass.
    for (LONG x = 8; x < 6 + textWidth; x += 3)
        EXPECT_FALSE(dark(x, lineY) && dark(x + 1, lineY) && dark(x + 2, lineY)) << x;
    Destroy(s);
}

TEST_F(StaticTest, IconsAreDrawnCentredAndShrunkToFit) {
    struct Case {
        const char* text;
        LONG size;
        bool drawn;
    };
    // "#7" stands for an icon that cannot be found, which must leave the background bare.
    for (Case c : {Case{"#1", 48, true}, Case{"#1", 20, true}, Case{"#7", 48, false}}) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.size));
        HWND s = Make(c.text, SS_ICON, c.size, c.size);
        Box b = Ink(s);
        if (!c.drawn) {
            EXPECT_TRUE(b.Empty());
        } else {
            ASSERT_FALSE(b.Empty());
            LONG w = b.right - b.left + 1, h = b.top - b.bottom + 1;
            // An icon is drawn at no more than 32 pixels, so the limits are 16 to 32 in the box of
            // 48 and 10 to 20 in the box of 20. The lower limit is loose because
            // background-coloured pixels at the icon's edges do not count as ink.
            EXPECT_LE(w, std::min<LONG>(c.size, 32));
            EXPECT_GE(w, std::min<LONG>(c.size, 32) / 2) << "not shrunk more than it has to be";
            EXPECT_NEAR(b.left + w / 2, c.size / 2, 3);
            EXPECT_NEAR(b.bottom + h / 2, c.size / 2, 3);
        }
        Destroy(s);
    }
}

TEST_F(StaticTest, RectanglesFillWithTheirColour) {
    OneColour green{12, PP_FOREGROUNDCOLOR, 4, 0x00FF00};
    HWND fore = Make("", SS_FGNDRECT, 30, 20, &green);
    EXPECT_EQ(layer_testing::WindowPixel(fore, 15, 10) & 0xFFFFFF, 0x00FF00u);
    Destroy(fore);
    HWND frame = Make("", SS_FGNDFRAME, 30, 20, &green);
    EXPECT_EQ(layer_testing::WindowPixel(frame, 0, 10) & 0xFFFFFF, 0x00FF00u);
    // The same point that is green in the filled rectangle must show the dialog through the frame.
    EXPECT_EQ(layer_testing::WindowPixel(frame, 15, 10) & 0xFFFFFF, gpi::ColorToRgb(SYSCLR_DIALOGBACKGROUND));
    Destroy(frame);
}

}  // namespace
