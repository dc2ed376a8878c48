// The list box: its items as its owner keeps them, and as a user picks
// them with the keyboard and the mouse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/DialogFixture.h"
#include "gpi/Gpi.h"
#include "support/MessageLog.h"
#include "win/Win.h"

using namespace dialog_test;
using layer_testing::InjectChar;
using layer_testing::PressKey;
using layer_testing::WaitIdle;

namespace {

// The narrowing through SHORT lets negative codes and bad indexes travel in a 16-bit message
// field: -7 goes out as 0xFFF9.
MPARAM Index(LONG i) { return MPFROMSHORT(static_cast<USHORT>(static_cast<SHORT>(i))); }
// Undoes Index() for answers: only the low 16 bits count and they are read as signed, so 0xFFFF
// comes back as -1 and can be compared with LIT_NONE or LIT_ERROR.
LONG Signed(ULONG r) { return static_cast<SHORT>(r & 0xFFFF); }

// Drives the dialog's list box through messages alone and reads its state back the same way.
// Heard() collects what the owner was told. Taking that record empties it, so each check covers
// only what happened since the last Take().
class ListBoxTest : public DialogFixture {
protected:
    // Answers the index where the item landed, or LIT_ERROR when the index was refused.
    LONG Insert(LONG where, const char* text) {
        return Signed(Send(ID_LIST, LM_INSERTITEM, Index(where), MPFROMP(text)));
    }
    // Brings the list to a known state: old items go, the new ones are appended in order, and the
    // notifications still waiting are thrown away. A later Heard().Take() therefore shows only the
    // test's own actions. An empty vector just clears the list.
    void Fill(const std::vector<std::string>& items) {
        Send(ID_LIST, LM_DELETEALL);
        for (const std::string& s : items) Insert(LIT_END, s.c_str());
        WaitIdle();
        Heard().Take();
    }
    std::vector<std::string> Items() {
        std::vector<std::string> out;
        LONG n = static_cast<LONG>(Send(ID_LIST, LM_QUERYITEMCOUNT));
        for (LONG i = 0; i < n; ++i) {
            // Room for 63 characters and the terminating zero; a longer item would come back cut
            // short, so keep test items below that.
            char buffer[64];
            Send(ID_LIST, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof buffer), buffer);
            out.push_back(buffer);
        }
        return out;
    }
    LONG Selected() { return Signed(Send(ID_LIST, LM_QUERYSELECTION, Index(LIT_FIRST))); }
    LONG Top() { return Signed(Send(ID_LIST, LM_QUERYTOPINDEX)); }
    // The screen point in the middle of row `row` (0 = the top row shown).
    POINTL RowPoint(LONG row) {
        HWND list = Item(ID_LIST);
        SWP swp;
        WinQueryWindowPos(list, &swp);
        // Has to match the row height the list draws with, the font's line height plus 2;
        // otherwise the error grows with each row and clicks land on the wrong item.
        LONG h = gpi::QueryFontInfo(win::PresParamFont(list)).lineHeight + 2;
        // Window coordinates start at the bottom left with y growing upwards, so rows are counted
        // down from the top edge. With cy = 100 and h = 16, row 0 gives 100 - 2 - 0 - 8 = 90 and
        // row 2 gives 58.
        POINTL p{swp.cx / 3, swp.cy - 2 - row * h - h / 2};
        WinMapWindowPoints(list, HWND_DESKTOP, &p, 1);
        return p;
    }
};

TEST_F(ListBoxTest, InsertingPlacesItems) {
    struct Case {
        const char* name;
        std::vector<std::pair<LONG, const char*>> inserts;
        std::vector<std::string> expected;
        std::vector<LONG> answers;  // the index each insert answered
    };
    // An index past the end appends: with w, v, x in place, inserting at 9 answers 3. Each sorted
    // insert looks for its place among the items already there, so "charlie" goes between "Bravo"
    // and "delta" and answers 2. A refused insert must also leave the list empty.
    const Case cases[] = {
        {"at the end", {{LIT_END, "b"}, {LIT_END, "a"}}, {"b", "a"}, {0, 1}},
        {"at an index, past the end",
         {{LIT_END, "x"}, {0, "w"}, {1, "v"}, {9, "z"}},
         {"w", "v", "x", "z"},
         {0, 0, 1, 3}},
        {"sorted without regard to case",
         {{LIT_SORTASCENDING, "delta"},
          {LIT_SORTASCENDING, "Bravo"},
          {LIT_SORTASCENDING, "alpha"},
          {LIT_SORTASCENDING, "charlie"}},
         {"alpha", "Bravo", "charlie", "delta"},
         {0, 0, 0, 2}},
        {"sorted downwards",
         {{LIT_SORTDESCENDING, "b"}, {LIT_SORTDESCENDING, "c"}, {LIT_SORTDESCENDING, "a"}},
         {"c", "b", "a"},
         {0, 0, 2}},
        {"a bad index", {{-7, "x"}}, {}, {LIT_ERROR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill({});
        std::vector<LONG> answers;
        for (auto& [where, text] : c.inserts) answers.push_back(Insert(where, text));
        EXPECT_EQ(Items(), c.expected);
        EXPECT_EQ(answers, c.answers);
    }
}

// The selection belongs to the item and not to the index: it moves when items before it come or
// go, and vanishes with its item.
TEST_F(ListBoxTest, TheSelectionFollowsItsItem) {
    Fill({"a", "b", "c", "d"});
    EXPECT_EQ(Selected(), LIT_NONE);
    EXPECT_EQ(Send(ID_LIST, LM_SELECTITEM, Index(2), MPFROMLONG(TRUE)), 1u);
    // Selecting by message tells the owner too, exactly once.
    EXPECT_EQ(Heard().Take(), std::vector<std::string>{"CONTROL 51 1"});
    Insert(0, "first");
    EXPECT_EQ(Selected(), 3);
    // The answer is the number of items left, 5 - 1 = 4. Removing an item above the selected one
    // pulls the selection back from 3 to 2.
    EXPECT_EQ(Send(ID_LIST, LM_DELETEITEM, Index(0)), 4u);
    EXPECT_EQ(Selected(), 2);
    // Deletes the selected item itself; no neighbour inherits the selection.
    Send(ID_LIST, LM_DELETEITEM, Index(2));
    EXPECT_EQ(Selected(), LIT_NONE);
    Send(ID_LIST, LM_SELECTITEM, Index(1), MPFROMLONG(TRUE));
    Send(ID_LIST, LM_SELECTITEM, Index(LIT_NONE), MPFROMLONG(FALSE));
    EXPECT_EQ(Selected(), LIT_NONE);
    // Items carry the owner's value and can be renamed.
    Send(ID_LIST, LM_SETITEMHANDLE, Index(1), MPFROMLONG(0xBEEF));
    // Renamed after the handle was set and before it is read back, which shows that a new text
    // keeps the owner's value.
    Send(ID_LIST, LM_SETITEMTEXT, Index(1), MPFROMP("renamed"));
    EXPECT_EQ(Send(ID_LIST, LM_QUERYITEMHANDLE, Index(1)), 0xBEEFu);
    EXPECT_EQ(Send(ID_LIST, LM_QUERYITEMTEXTLENGTH, Index(1)), 7u);
    char small[4];
    // The size given includes the terminating zero, so 4 bytes hold "ren" and the answer is the 3
    // characters copied.
    EXPECT_EQ(Send(ID_LIST, LM_QUERYITEMTEXT, MPFROM2SHORT(1, sizeof small), small), 3u);
    EXPECT_STREQ(small, "ren");
    EXPECT_EQ(Signed(Send(ID_LIST, LM_QUERYITEMTEXTLENGTH, Index(9))), LIT_ERROR);
}

// The search begins after the given item and wraps round the end: "ap" after 0 finds 2, and after
// 2 it comes back to 0. Without LSS_PREFIX or LSS_SUBSTRING the whole text must match, so "banan"
// finds nothing although "banana" is there. Case counts only with LSS_CASESENSITIVE, which makes
// "Ban" pass over item 1 and stop at "Band".
TEST_F(ListBoxTest, SearchingForText) {
    Fill({"Apple", "banana", "apricot", "Band", "cherry"});
    struct Case {
        USHORT options;
        LONG after;
        const char* text;
        LONG found;
    };
    const Case cases[] = {
        {LSS_PREFIX, LIT_FIRST, "ap", 0},
        {LSS_PREFIX, 0, "ap", 2},
        {LSS_PREFIX, 2, "ap", 0},
        {LSS_PREFIX | LSS_CASESENSITIVE, LIT_FIRST, "Ban", 3},
        {0, LIT_FIRST, "BANANA", 1},
        {0, LIT_FIRST, "banan", LIT_NONE},
        {LSS_SUBSTRING, LIT_FIRST, "err", 4},
        {LSS_CASESENSITIVE, LIT_FIRST, "apple", LIT_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Signed(Send(ID_LIST, LM_SEARCHSTRING, MPFROM2SHORT(c.options, static_cast<USHORT>(c.after)),
                              MPFROMP(c.text))),
                  c.found)
            << c.text << " after " << c.after << " options " << c.options;
    }
}

TEST_F(ListBoxTest, KeysMoveTheSelection) {
    std::vector<std::string> items;
    for (int i = 0; i < 20; ++i) {
        // Items 0, 5, 10 and 15 start with "b" and the rest with "a", which gives the typed
        // letters below four places to stop.
        std::string item = i % 5 == 0 ? "b" : "a";
        items.push_back(item += std::to_string(i));
    }
    Fill(items);
    Focus(ID_LIST);
    Heard().Take();
    struct Step {
        // Zero means the step types `ch` instead of pressing a key.
        USHORT vk;
        char ch;
        LONG selected;
    };
    // Nothing is selected at first, so the first Down picks item 0. The arrows stop at both ends.
    // A letter goes to the next item starting with it in either case, wrapping from 15 to 0, and
    // one without a match changes nothing. The selection thus changes 8 times: to 0, 1, 19, 0, 5,
    // 10, 15 and 0.
    const Step steps[] = {
        {VK_DOWN, 0, 0}, {VK_DOWN, 0, 1}, {VK_END, 0, 19}, {VK_DOWN, 0, 19}, {VK_HOME, 0, 0}, {VK_UP, 0, 0},
        {0, 'b', 5},     {0, 'B', 10},    {0, 'b', 15},    {0, 'b', 0},      {0, 'z', 0},
    };
    for (const Step& s : steps) {
        if (s.vk)
            PressKey(s.vk);
        else
            InjectChar(s.ch);
        WaitIdle();
        EXPECT_EQ(Selected(), s.selected) << "after " << (s.vk ? std::to_string(s.vk) : std::string(1, s.ch));
    }
    // One LN_SELECT for every real change of the selection.
    EXPECT_EQ(CountOf(Heard().Take(), ID_LIST, LN_SELECT), 8);
    PressKey(VK_PAGEDOWN);
    PressKey(VK_PAGEDOWN);
    WaitIdle();
    // How far a page goes depends on how many rows fit, so only bounds are checked, not an exact
    // index.
    LONG page = Selected();
    EXPECT_GT(page, 1);
    EXPECT_GT(Top(), 0) << "the selection stays in view";
    EXPECT_LE(Top(), page);
    PressKey(VK_NEWLINE);
    WaitIdle();
    EXPECT_EQ(CountOf(Heard().Take(), ID_LIST, LN_ENTER), 1);
    EXPECT_EQ(Selected(), page);
}

TEST_F(ListBoxTest, TheMouseSelectsScrollsAndEnters) {
    std::vector<std::string> items;
    for (int i = 0; i < 30; ++i) items.push_back("item " + std::to_string(i));
    Fill(items);
    POINTL p = RowPoint(2);
    layer_testing::Click(p.x, p.y);
    WaitIdle();
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Item(ID_LIST));
    // Same point again: the item is already selected, so this click adds an LN_ENTER but no second
    // LN_SELECT.
    layer_testing::Click(p.x, p.y);
    WaitIdle();
    std::vector<std::string> lines = Heard().Take();
    EXPECT_EQ(CountOf(lines, ID_LIST, LN_SELECT), 1);
    EXPECT_EQ(CountOf(lines, ID_LIST, LN_ENTER), 1) << "the second click was a double click";

    // Three items a notch.
    layer_testing::InjectWheel(p.x, p.y, -3);
    WaitIdle();
    EXPECT_EQ(Top(), 9);
    layer_testing::InjectWheel(p.x, p.y, 1);
    WaitIdle();
    EXPECT_EQ(Top(), 6);
    POINTL row1 = RowPoint(1);
    // The top index is 6 here, so row 1 is item 6 + 1 = 7.
    layer_testing::Click(row1.x + 30, row1.y);
    WaitIdle();
    EXPECT_EQ(Selected(), 7) << "row 1 now shows item 7";

    // The scroll bar's lower arrow scrolls one line.
    HWND bar = WinWindowFromID(Item(ID_LIST), FID_VERTSCROLL);
    ASSERT_TRUE(bar);
    SWP swp;
    WinQueryWindowPos(bar, &swp);
    // y = 3 is just above the bar's bottom edge, inside the lower arrow, because y grows upwards.
    ClickWindow(bar, swp.cx / 2, 3);
    EXPECT_EQ(Top(), 7);
    EXPECT_EQ(Selected(), 7) << "scrolling leaves the selection alone";
    // The top index never leaves the last page empty.
    Send(ID_LIST, LM_SETTOPINDEX, Index(100));
    // The limit depends on the rows that fit, so it is only bracketed: between 20 and 30, the last
    // page holds from one to nine items.
    LONG last = Top();
    EXPECT_LT(last, 30);
    EXPECT_GT(last, 20);
    Send(ID_LIST, LM_SETTOPINDEX, Index(-5));
    EXPECT_EQ(Top(), 0);
}

// The wheel scrolls three items a notch, each as the list's own line
// command (so a list that hears its scroll commands sees the wheel's
// too), and stops at either end; Shift+wheel and the sideways wheel, for
// which the list has no sideways scrolling, leave it where it is. Over the
// list's scroll bar the wheel scrolls the list the same way.
TEST_F(ListBoxTest, TheWheelScrollsThreeItemsANotchThroughTheLineCommands) {
    std::vector<std::string> items;
    for (int i = 0; i < 40; ++i) items.push_back("item " + std::to_string(i));
    Fill(items);
    HWND list = Item(ID_LIST);
    HWND bar = WinWindowFromID(list, FID_VERTSCROLL);
    ASSERT_TRUE(bar);
    SWP swp;
    WinQueryWindowPos(bar, &swp);
    POINTL overBar{swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(bar, HWND_DESKTOP, &overBar, 1);
    POINTL overItems = RowPoint(1);
    Send(ID_LIST, LM_SETTOPINDEX, Index(100));
    // Asking for an index far past the end yields the largest top index. It must exceed 12 so that
    // the cases moving between 0 and 9 stay clear of the end.
    const LONG last = Top();
    ASSERT_GT(last, 12);
    struct Case {
        const char* what;
        POINTL at;
        bool sidewaysWheel;
        ULONG kc;
        LONG notches;
        LONG topBefore;
        LONG topAfter;
        USHORT command;  // heard three times a notch, or 0 for none
    };
    // At the ends the list still gets all three line commands, though fewer move it: from 2 it
    // takes two lines to reach 0, and from last - 1 a single one.
    const Case cases[] = {
        {"towards the user", overItems, false, 0, -1, 0, 3, SB_LINEDOWN},
        {"two notches towards the user", overItems, false, 0, -2, 3, 9, SB_LINEDOWN},
        {"away from the user", overItems, false, 0, 1, 9, 6, SB_LINEUP},
        {"over the scroll bar", overBar, false, 0, -1, 6, 9, SB_LINEDOWN},
        {"away, past the first item", overItems, false, 0, 1, 2, 0, SB_LINEUP},
        {"towards, past the last page", overItems, false, 0, -1, last - 1, last, SB_LINEDOWN},
        {"Shift+wheel", overItems, false, KC_SHIFT, -1, 6, 6, 0},
        {"the sideways wheel", overItems, true, 0, 1, 6, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting position is set and settled before the log exists, so that this scrolling
        // is not recorded with the wheel's commands.
        Send(ID_LIST, LM_SETTOPINDEX, Index(c.topBefore));
        WaitIdle();
        testsupport::MessageLog log;
        log.Name(list, "list");
        if (c.sidewaysWheel)
            layer_testing::InjectSidewaysWheel(c.at.x, c.at.y, c.notches);
        else
            layer_testing::InjectWheel(c.at.x, c.at.y, c.notches, c.kc);
        WaitIdle();
        EXPECT_EQ(Top(), c.topAfter);
        std::vector<USHORT> commands;
        for (const testsupport::Recorded& r : log.Messages())
            if (r.hwnd == list && r.msg == WM_VSCROLL && r.how == testsupport::Sent)
                commands.push_back(SHORT2FROMMP(reinterpret_cast<MPARAM>(r.mp2)));
        // Builds the expected run of equal commands: -2 notches need 3 * 2 = 6 times SB_LINEDOWN,
        // and a command of 0 needs an empty list.
        EXPECT_EQ(commands, std::vector<USHORT>(c.command ? 3 * std::abs(c.notches) : 0, c.command));
    }
}

}  // namespace
