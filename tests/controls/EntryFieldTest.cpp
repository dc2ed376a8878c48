// The entry field as a user types into it and as its owner hears it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/DialogFixture.h"
#include "gpi/Gpi.h"
#include "win/Win.h"

using namespace dialog_test;
using layer_testing::InjectChar;
using layer_testing::PressKey;
using layer_testing::TypeText;
using layer_testing::WaitIdle;

namespace {

class EntryFieldTest : public DialogFixture {
protected:
    // Focus goes to the field first so that injected keys reach it. Moving the focus is itself
    // heard by the owner, so the record is emptied last and a test starts counting from zero.
    void SetUp() override {
        DialogFixture::SetUp();
        Focus(ID_ENTRY);
        Heard().Take();
    }
    std::string Text() const { return TextOf(Item(ID_ENTRY)); }
    // EM_QUERYSEL packs both ends into one ULONG, the start in the low 16 bits and the end in the
    // high 16. 0x00040001 reads as (1, 4); equal halves mean a bare cursor.
    std::pair<int, int> Selection() {
        ULONG sel = Send(ID_ENTRY, EM_QUERYSEL);
        return {static_cast<int>(sel & 0xFFFF), static_cast<int>(sel >> 16)};
    }
    // The text goes in before the selection, since the offsets refer to the new text. Setting the
    // text announces a change, so the record is drained at the end; otherwise that EN_CHANGE would
    // be added to the next Changes().
    void SetText(const std::string& text, USHORT anchor, USHORT cursor) {
        Ui([&] {
            WinSetWindowText(Item(ID_ENTRY), text.c_str());
            WinSendMsg(Item(ID_ENTRY), EM_SETSEL, MPFROM2SHORT(anchor, cursor), 0);
        });
        WaitIdle();
        Heard().Take();
    }
    // Take() empties the whole record, so a second call counts just what came since the first, and
    // other notifications are dropped with it. A test that needs two counts over one stretch must
    // take the lines once and count them twice.
    int Changes() { return CountOf(Heard().Take(), ID_ENTRY, EN_CHANGE); }
};

// One keystroke: a virtual key, or a character (vk 0), with modifiers.
struct Key {
    USHORT vk;
    char ch;
    ULONG kc;
};
void Press(const Key& k) {
    // A nonzero vk wins and ch is then ignored, so a character key must leave vk at 0.
    if (k.vk)
        PressKey(k.vk, k.kc);
    else
        InjectChar(k.ch, k.kc);
}

TEST_F(EntryFieldTest, EveryChangeOfTheTextIsAnnounced) {
    TypeText("abc");
    WaitIdle();
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Changes(), 3);
    // Keys that only move the cursor change nothing.
    PressKey(VK_LEFT);
    // Left put the cursor at 2, so Shift+Home selects 0 to 2. The Delete below then removes "ab"
    // in one step, and one EN_CHANGE is expected for the two characters.
    PressKey(VK_HOME, KC_SHIFT);
    WaitIdle();
    EXPECT_EQ(Changes(), 0);
    PressKey(VK_DELETE);
    WaitIdle();
    EXPECT_EQ(Text(), "c");
    EXPECT_EQ(Changes(), 1);
    Ui([&] { WinSetWindowText(Item(ID_ENTRY), "set"); });
    // There is no WaitIdle before this count: the notification must be in the record by the time
    // Ui returns.
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(Item(ID_ENTRY), EM_QUERYCHANGED, 0, 0)), 1u);
    // The first query reported the change and reset the flag, so asking again without an edit
    // gives 0.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(Item(ID_ENTRY), EM_QUERYCHANGED, 0, 0)), 0u);
    // The owner also hears the focus come and go.
    PressKey(VK_TAB);
    WaitIdle();
    PressKey(VK_TAB, KC_SHIFT);
    WaitIdle();
    std::vector<std::string> lines = Heard().Take();
    EXPECT_EQ(CountOf(lines, ID_ENTRY, EN_KILLFOCUS), 1);
    EXPECT_EQ(CountOf(lines, ID_ENTRY, EN_SETFOCUS), 1);
}

TEST_F(EntryFieldTest, EditingKeys) {
    struct Case {
        const char* name;
        std::string text;
        // The anchor may lie after the cursor: 4, 1 selects the same text as 1, 4.
        USHORT anchor, cursor;
        std::vector<Key> keys;
        std::string expected;
        std::pair<int, int> selection;  // (start, end) afterwards
    };
    // In the Ctrl case, Ctrl+Left from 13 lands at 8, Ctrl+Shift+Left selects 4 to 8, and
    // Backspace removes "two ", leaving the cursor at 4. In "home and end", '!' goes in at 3 and
    // '?' at 0, so the cursor ends at 1.
    const Case cases[] = {
        {"typing replaces the selection", "hello", 1, 4, {{0, 'X', 0}}, "hXo", {2, 2}},
        {"backspace", "hello", 5, 5, {{VK_BACKSPACE, 0, 0}}, "hell", {4, 4}},
        {"backspace at the start", "hello", 0, 0, {{VK_BACKSPACE, 0, 0}}, "hello", {0, 0}},
        {"delete", "hello", 0, 0, {{VK_DELETE, 0, 0}}, "ello", {0, 0}},
        {"delete removes the selection", "hello", 4, 1, {{VK_DELETE, 0, 0}}, "ho", {1, 1}},
        {"shift extends from the anchor",
         "abc",
         0,
         0,
         {{VK_RIGHT, 0, KC_SHIFT}, {VK_RIGHT, 0, KC_SHIFT}},
         "abc",
         {0, 2}},
        {"left collapses to the start", "abc", 0, 3, {{VK_LEFT, 0, 0}}, "abc", {0, 0}},
        {"right collapses to the end", "abc", 3, 0, {{VK_RIGHT, 0, 0}}, "abc", {3, 3}},
        {"the cursor stays inside", "abc", 3, 3, {{VK_RIGHT, 0, 0}, {0, 'd', 0}}, "abcd", {4, 4}},
        {"home and end", "abc", 1, 1, {{VK_END, 0, 0}, {0, '!', 0}, {VK_HOME, 0, 0}, {0, '?', 0}}, "?abc!", {1, 1}},
        {"ctrl moves by words",
         "one two three",
         13,
         13,
         {{VK_LEFT, 0, KC_CTRL}, {VK_LEFT, 0, KC_CTRL | KC_SHIFT}, {VK_BACKSPACE, 0, 0}},
         "one three",
         {4, 4}},
        {"space is typed", "ab", 1, 1, {{VK_SPACE, 0, 0}}, "a b", {2, 2}},
        {"code page 850 characters are typed as bytes", "", 0, 0, {{0, '\x82', 0}}, "\x82", {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetText(c.text, c.anchor, c.cursor);
        // The keys of a case are injected back to back, so a later key relies on the field
        // handling them in order. The result is read only after WaitIdle.
        for (const Key& k : c.keys) Press(k);
        WaitIdle();
        EXPECT_EQ(Text(), c.expected);
        EXPECT_EQ(Selection(), c.selection);
    }
}

TEST_F(EntryFieldTest, TheTextNeverPassesItsLimit) {
    TypeText(std::string(40, 'x'));
    WaitIdle();
    EXPECT_EQ(Text(), std::string(ENTRYFIELD_DEFAULT_LIMIT, 'x'));
    // The 8 keystrokes refused beyond 32 announce nothing, so the count equals the limit and not
    // 40.
    EXPECT_EQ(Changes(), ENTRYFIELD_DEFAULT_LIMIT);
    // At the limit a selection can still be typed over.
    SetText(std::string(32, 'y'), 10, 12);
    // Typing over 10 to 12 takes two characters out before one goes in: 32 - 2 + 1 = 31, with 'z'
    // at index 10. A limit check made before the removal would refuse the key.
    InjectChar('z');
    WaitIdle();
    EXPECT_EQ(Text().size(), 31u);
    EXPECT_EQ(Text()[10], 'z');
    // A text set from outside is cut at the limit; a lower limit cuts what is there.
    SetText(std::string(50, 'w'), 0, 0);
    EXPECT_EQ(Text().size(), 32u);
    // The 32 characters left are cut to 5, which counts as one change. SetText drained its own
    // notification, so the count below belongs to the new limit alone.
    Ui([&] { WinSendMsg(Item(ID_ENTRY), EM_SETTEXTLIMIT, MPFROMSHORT(5), 0); });
    EXPECT_EQ(Text(), "wwwww");
    EXPECT_EQ(Changes(), 1);
    TypeText("v");
    WaitIdle();
    EXPECT_EQ(Text(), "wwwww");
    EXPECT_EQ(Changes(), 0);
}

TEST_F(EntryFieldTest, ClipboardSpeaksUtf8) {
    struct Case {
        const char* name;
        std::string text;
        USHORT anchor, cursor;
        Key key;
        std::string clipboardBefore;
        std::string expected;
        std::string clipboardAfter;
    };
    // The field holds code page 850 bytes and the clipboard UTF-8, so one byte can become two:
    // \x82 is copied as \xC3\xA9, and \xC3\xAF is pasted as \x8b. A paste leaves the clipboard as
    // it was, even where the field takes only the first line or puts '?' for a character it cannot
    // hold.
    const Case cases[] = {
        {"ctrl+c copies", "caf\x82 au lait", 0, 4, {0, 'c', KC_CTRL}, "", "caf\x82 au lait", "caf\xC3\xA9"},
        {"ctrl+x cuts", "caf\x82 au lait", 0, 4, {0, 'x', KC_CTRL}, "", " au lait", "caf\xC3\xA9"},
        {"ctrl+v pastes over the selection",
         "abc",
         1,
         2,
         {0, 'v', KC_CTRL},
         "na\xC3\xAFve",
         "ana\x8bvec",
         "na\xC3\xAFve"},
        {"shift+ins pastes", "abc", 3, 3, {VK_INSERT, 0, KC_SHIFT}, "!", "abc!", "!"},
        {"ctrl+ins copies", "abc", 0, 3, {VK_INSERT, 0, KC_CTRL}, "", "abc", "abc"},
        {"shift+del cuts", "abc", 1, 3, {VK_DELETE, 0, KC_SHIFT}, "", "a", "bc"},
        {"only the first line is pasted", "", 0, 0, {0, 'v', KC_CTRL}, "first\nsecond", "first", "first\nsecond"},
        {"characters without a code page 850 form",
         "",
         0,
         0,
         {0, 'v', KC_CTRL},
         "1\xE2\x82\xAC",
         "1?",
         "1\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetText(c.text, c.anchor, c.cursor);
        // The clipboard is filled anew for each case, before the key, so that nothing copied by
        // the case before can be pasted or pass for this one's result.
        win::SetClipboardText(c.clipboardBefore);
        Press(c.key);
        WaitIdle();
        EXPECT_EQ(Text(), c.expected);
        EXPECT_EQ(win::GetClipboardText(), c.clipboardAfter);
    }
}

TEST_F(EntryFieldTest, TheMousePlacesTheCursorAndSelects) {
    SetText("abcdef", 0, 0);
    HWND entry = Item(ID_ENTRY);
    // Offsets are measured in the field's own font; another font would put the clicks beside the
    // wrong characters.
    std::string font = win::PresParamFont(entry);
    // The text starts inside the margin and one pixel of padding.
    auto xAfter = [&](const char* prefix) { return 3 + 1 + gpi::TextWidth(font, prefix, false); };
    SWP swp;
    WinQueryWindowPos(entry, &swp);
    POINTL at{xAfter("abc"), swp.cy / 2};
    // Mouse input is injected in screen coordinates, so the point is mapped from the field to the
    // desktop first.
    WinMapWindowPoints(entry, HWND_DESKTOP, &at, 1);
    layer_testing::Click(at.x, at.y);
    WaitIdle();
    EXPECT_EQ(Selection(), std::make_pair(3, 3));

    POINTL to{xAfter("abcde"), swp.cy / 2};
    WinMapWindowPoints(entry, HWND_DESKTOP, &to, 1);
    // The anchor stays at 3, where the plain click left it, and only the other end moves, to 5.
    layer_testing::InjectMouseButton(1, true, to.x, to.y, KC_SHIFT);
    layer_testing::InjectMouseButton(1, false, to.x, to.y, KC_SHIFT);
    WaitIdle();
    EXPECT_EQ(Selection(), std::make_pair(3, 5)) << "shift+click extends";

    // A drag selects what it passes over.
    POINTL from{xAfter("a"), swp.cy / 2};
    WinMapWindowPoints(entry, HWND_DESKTOP, &from, 1);
    layer_testing::InjectMouseMove(from.x, from.y);
    layer_testing::InjectMouseButton(1, true, from.x, from.y);
    WaitIdle();
    // One pixel short of the boundary after "abcde" still counts as position 5, since a point goes
    // to the nearest boundary. The drag that began at 1 therefore ends as (1, 5).
    layer_testing::InjectMouseMove(to.x - 1, to.y);
    WaitIdle();
    layer_testing::InjectMouseButton(1, false, to.x - 1, to.y);
    WaitIdle();
    EXPECT_EQ(Selection(), std::make_pair(1, 5));

    // A double click selects everything, and the selection shows.
    layer_testing::Click(at.x, at.y);
    layer_testing::Click(at.x, at.y);
    WaitIdle();
    EXPECT_EQ(Selection(), std::make_pair(0, 6));
    // The point lies after "ab", inside the selection. The mask drops the top byte, so that just
    // the 24 colour bits are compared.
    EXPECT_EQ(layer_testing::WindowPixel(entry, xAfter("ab"), swp.cy - 5) & 0xFFFFFF,
              gpi::ColorToRgb(SYSCLR_HILITEBACKGROUND));
}

TEST_F(EntryFieldTest, LongTextScrollsToKeepTheCursorInView) {
    // The text typed below has 74 characters (ten words of 6 and two of 7, spaces included), so
    // the default limit of 32 would cut it.
    Ui([&] { WinSendMsg(Item(ID_ENTRY), EM_SETTEXTLIMIT, MPFROMSHORT(200), 0); });
    std::string longText;
    for (int i = 0; i < 12; ++i) longText += "word" + std::to_string(i) + " ";
    TypeText(longText);
    WaitIdle();
    EXPECT_EQ(Text(), longText);
    // The cursor at the end is drawn inside the field: its right part has ink.
    HWND entry = Item(ID_ENTRY);
    SWP swp;
    WinQueryWindowPos(entry, &swp);
    // Counts dark pixels in the columns from x0 up to but not including x1, leaving out 4 rows at
    // the top and bottom. The snapshot is taken inside the call, so the count after Home sees the
    // field as redrawn.
    auto inkIn = [&](LONG x0, LONG x1) {
        layer_testing::WindowPixels px(entry);
        int n = 0;
        for (LONG x = x0; x < x1; ++x)
            for (LONG y = 4; y < swp.cy - 4; ++y) n += px.At(x, y) < 0x808080;
        return n;
    };
    EXPECT_GT(inkIn(swp.cx * 3 / 4, swp.cx - 4), 0);
    PressKey(VK_HOME);
    WaitIdle();
    EXPECT_EQ(Selection(), std::make_pair(0, 0));
    EXPECT_GT(inkIn(4, swp.cx / 4), 0);
}

// Over an entry field the pointer is the I-beam, as over any text a user
// types into; over the other controls, the dialog and a window that a modal
// one disables, the arrow. A selection dragged out of the field keeps the
// I-beam until the release.
TEST_F(EntryFieldTest, ThePointerIsTheIBeamOverTheFieldAndTheArrowElsewhere) {
    struct Case {
        const char* over;
        POINTL at;
    };
    // The dialog's origin is mapped to the screen because the pointer is moved in screen
    // coordinates; 6 pixels in from that corner is taken as a spot clear of the controls.
    POINTL dialogCorner{0, 0};
    WinMapWindowPoints(dialog_, HWND_DESKTOP, &dialogCorner, 1);
    const Case arrows[] = {
        {"a push button", CentreOf(Item(ID_ONE))},
        {"the list box", CentreOf(Item(ID_LIST))},
        {"a check box", CentreOf(Item(ID_CHECK))},
        {"the dialog between its controls", {dialogCorner.x + 6, dialogCorner.y + 6}},
        {"the dialog's title", CentreOf(WinWindowFromID(dialog_, FID_TITLEBAR))},
        {"the owner", CentreOf(owner_)},
    };
    const POINTL field = CentreOf(Item(ID_ENTRY));
    auto moveTo = [](POINTL p) {
        layer_testing::InjectMouseMove(p.x, p.y);
        WaitIdle();
    };
    // The same places are tried with the owner enabled and then disabled, since the arrow is
    // expected over a disabled window too.
    for (bool ownerDisabled : {false, true}) {
        Ui([&] { WinEnableWindow(owner_, ownerDisabled ? FALSE : TRUE); });
        WaitIdle();
        for (const Case& c : arrows) {
            SCOPED_TRACE(std::string(c.over) + (ownerDisabled ? ", the owner disabled" : ""));
            // Each case starts from the field, so the arrow has to replace the I-beam. Going from
            // one arrow place to the next would pass even if the pointer never changed.
            moveTo(field);
            EXPECT_EQ(layer_testing::DisplayPointer(), SPTR_TEXT);
            moveTo(c.at);
            EXPECT_EQ(layer_testing::DisplayPointer(), SPTR_ARROW);
        }
    }
    // The last round left the owner disabled; it is enabled again before the drag.
    Ui([&] { WinEnableWindow(owner_, TRUE); });
    SetText("dragged out", 0, 0);
    moveTo(field);
    layer_testing::InjectMouseButton(1, true, field.x, field.y);
    WaitIdle();
    POINTL button = CentreOf(Item(ID_ONE));
    moveTo(button);
    EXPECT_EQ(layer_testing::DisplayPointer(), SPTR_TEXT) << "while the selection is dragged";
    layer_testing::InjectMouseButton(1, false, button.x, button.y);
    WaitIdle();
    // The move by one pixel gives the layer a mouse event after the release, and the arrow is
    // expected from that move on.
    moveTo(POINTL{button.x + 1, button.y});
    EXPECT_EQ(layer_testing::DisplayPointer(), SPTR_ARROW) << "after the release";
}

}  // namespace
