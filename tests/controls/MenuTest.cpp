// The action bar and its pulldowns as the client hears them: tables of
// what the user does and the messages that follow, for the mouse and the
// keyboard; the item messages; F1 on an item; and how the menu looks.
#include <cstdio>
#include <latch>

#include "FrameFixture.h"
#include "controls/Menu.h"

namespace frame_test {
namespace {

// Works on the frame's action bar: the helpers find items and pulldowns by id, the user's input is
// injected on the screen, and the messages recorded at the client are compared in order. Reading
// the record empties it, so each case must read its own messages before the next one starts.
class MenuTest : public FrameTest {
protected:
    void SetUp() override {
        // The menu is looked up in the frame, so the base set-up has to come first.
        FrameTest::SetUp();
        menu = WinWindowFromID(frame, FID_MENU);
        ASSERT_NE(menu, 0u);
    }
    // A pulldown is a child of the desktop, not of the menu, and carries the id of the bar item
    // that opens it.
    HWND Pulldown(USHORT id) { return WinWindowFromID(HWND_DESKTOP, id); }
    void ClickItem(USHORT id) { ClickAt(Centre(ItemRect(menu, id))); }
    // The record without key echoes.
    std::vector<Msg> Heard() {
        // Injected keys can reach the client as WM_CHAR besides their effect on the menu. Leaving
        // those out lets the tables list only menu messages.
        std::vector<Msg> out;
        for (const Msg& m : Take())
            if (m.msg != WM_CHAR) out.push_back(m);
        return out;
    }

    HWND menu = 0;
};

TEST_F(MenuTest, MouseSequences) {
    struct Case {
        const char* name;
        std::vector<USHORT> clicks;  // items clicked in turn (0: outside the menu)
        std::vector<Msg> heard;
        bool openAfter;  // still in menu mode
    };
    // WM_INITMENU comes once for each pulldown opened, before any command from it; a command on
    // the bar has no pulldown and so sends only its command. A click on a disabled item is
    // swallowed and leaves the menu open, the one case here that ends in menu mode.
    const Case cases[] = {
        {"submenu item", {kFile, kOpen}, {InitMenu(kFile), Command(kOpen)}, false},
        {"command on the bar", {kGo}, {Command(kGo)}, false},
        {"disabled item sends nothing", {kFile, kDisabled}, {InitMenu(kFile)}, true},
        {"a second click on the bar item closes", {kFile, kFile}, {InitMenu(kFile)}, false},
        {"a click outside closes", {kView, 0}, {InitMenu(kView)}, false},
        {"another pulldown from the bar",
         {kFile, kView, kWrap},
         {InitMenu(kFile), InitMenu(kView), Command(kWrap)},
         false},
    };
    RECTL clientArea = ScreenRect(client);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (USHORT id : c.clicks) {
            // A point 300 to the right of the client's left edge and 40 above its bottom, away
            // from the bar.
            if (id == 0)
                ClickAt(POINTL{clientArea.xLeft + 300, clientArea.yBottom + 40});
            else
                ClickItem(id);
        }
        EXPECT_EQ(Heard(), c.heard);
        EXPECT_EQ(InMenuMode(menu), c.openAfter);
        if (c.openAfter) {
            // Leaves menu mode by hand so the next case starts with a closed menu. The message is
            // sent from the frame's own thread, through ui->Run.
            ui->Run([&] { WinSendMsg(menu, MM_ENDMENUMODE, 0, 0); });
            layer_testing::WaitIdle();
        }
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client) << "the focus is given back";
        // An open menu holds the mouse; a capture left behind would take the clicks of the next
        // case.
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
        for (USHORT sub : {kFile, kView, kHelp}) EXPECT_FALSE(WinIsWindowVisible(Pulldown(sub)));
    }
}

TEST_F(MenuTest, PulldownOpensBelowItsItemAndMovingOverTheBarSwitchesIt) {
    RECTL file = ItemRect(menu, kFile);
    ClickItem(kFile);
    HWND pulldown = Pulldown(kFile);
    ASSERT_TRUE(WinIsWindowVisible(pulldown));
    RECTL placed = ScreenRect(pulldown);
    EXPECT_EQ(placed.xLeft, file.xLeft);
    // With y growing upwards, the pulldown's top edge meeting the item's bottom edge means it
    // hangs directly under the bar.
    EXPECT_EQ(placed.yTop, file.yBottom);
    EXPECT_EQ(Heard(), std::vector<Msg>{InitMenu(kFile)});

    // With the button up, moving over the bar opens the other pulldowns;
    // passing the command item shows no pulldown at all.
    for (USHORT id : {kGo, kHelp}) {
        POINTL p = Centre(ItemRect(menu, id));
        layer_testing::InjectMouseMove(p.x, p.y);
        layer_testing::WaitIdle();
    }
    EXPECT_FALSE(WinIsWindowVisible(pulldown));
    EXPECT_TRUE(WinIsWindowVisible(Pulldown(kHelp)));
    // Only Help announces itself: Go has no pulldown to prepare, so passing over it sends no
    // WM_INITMENU.
    EXPECT_EQ(Heard(), std::vector<Msg>{InitMenu(kHelp)});
    // The separator cannot be chosen; About can.
    RECTL index = ItemRect(menu, kIndex), about = ItemRect(menu, kAbout);
    // The separator fills the gap between Index and About, so its middle is halfway between
    // Index's bottom edge and About's top edge.
    ClickAt(POINTL{(index.xLeft + index.xRight) / 2, (index.yBottom + about.yTop) / 2});
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(InMenuMode(menu));
    ClickItem(kAbout);
    EXPECT_EQ(Heard(), std::vector<Msg>{Command(kAbout)});
}

TEST_F(MenuTest, KeyboardSequences) {
    using Keys = std::function<void()>;
    // These helpers return an action to be run later, so a table row can hold a whole key
    // sequence. The argument is captured by value because the parameter is gone by the time the
    // action runs.
    auto press = [](USHORT vk) { return [vk] { layer_testing::PressKey(vk); }; };
    auto type = [](char c) { return [c] { layer_testing::InjectChar(c); }; };
    auto altLetter = [](char c) { return [c] { AltLetter(c); }; };
    Keys alt = [] { AltAlone(); };
    struct Case {
        const char* name;
        std::vector<Keys> keys;
        std::vector<Msg> heard;
        bool openAfter;
    };
    // F10 only highlights File on the bar. The next Enter or Down opens its pulldown with the
    // first item, Open, highlighted, so a second Down reaches Close. Right from File's pulldown
    // passes Go, which has none, and a second Right opens View with Numbers highlighted. An Alt
    // letter that belongs to no bar item leaves the menu closed, and a Down after it stays out of
    // the menu.
    const Case cases[] = {
        {"F10 Enter Enter",
         {press(VK_F10), press(VK_ENTER), press(VK_ENTER)},
         {InitMenu(kFile), Command(kOpen)},
         false},
        {"F10 Down Down Enter",
         {press(VK_F10), press(VK_DOWN), press(VK_DOWN), press(VK_ENTER)},
         {InitMenu(kFile), Command(kClose)},
         false},
        {"Up wraps to the disabled item, which Enter cannot choose",
         {press(VK_F10), press(VK_DOWN), press(VK_UP), press(VK_ENTER)},
         {InitMenu(kFile)},
         true},
        {"F10 Right Enter: the command on the bar",
         {press(VK_F10), press(VK_RIGHT), press(VK_ENTER)},
         {Command(kGo)},
         false},
        {"Left from the first item wraps to the last",
         {press(VK_F10), press(VK_LEFT), press(VK_DOWN)},
         {InitMenu(kHelp)},
         true},
        {"Right in a pulldown moves to the next bar item",
         {press(VK_F10), press(VK_DOWN), press(VK_RIGHT), press(VK_RIGHT), press(VK_ENTER)},
         {InitMenu(kFile), InitMenu(kView), Command(kNumbers)},
         false},
        {"Esc closes the pulldown, then leaves the bar",
         {press(VK_F10), press(VK_DOWN), press(VK_ESC), press(VK_ESC)},
         {InitMenu(kFile)},
         false},
        {"Esc once keeps the bar", {press(VK_F10), press(VK_DOWN), press(VK_ESC)}, {InitMenu(kFile)}, true},
        {"F10 twice", {press(VK_F10), press(VK_F10)}, {}, false},
        {"Alt alone, a mnemonic on the bar, one in the pulldown",
         {alt, type('v'), type('w')},
         {InitMenu(kView), Command(kWrap)},
         false},
        {"Alt alone twice", {alt, alt}, {}, false},
        {"Alt+F then O", {altLetter('f'), type('o')}, {InitMenu(kFile), Command(kOpen)}, false},
        {"Alt+G chooses the command on the bar", {altLetter('g')}, {Command(kGo)}, false},
        {"capital mnemonic in the pulldown", {altLetter('F'), type('C')}, {InitMenu(kFile), Command(kClose)}, false},
        {"mnemonic of a disabled item", {altLetter('f'), type('d')}, {InitMenu(kFile)}, true},
        {"Alt with a letter no item has", {altLetter('q')}, {}, false},
        {"Alt with a letter the client takes as its shortcut", {altLetter('k')}, {}, false},
        {"Alt with the client's shortcut, then Down", {altLetter('k'), press(VK_DOWN)}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Keys& k : c.keys) {
            k();
            // Each key is fully handled before the next one is sent; keys sent without such pauses
            // are the subject of KeysRightAfterAClickGoWhereTheClickLeadsThem.
            layer_testing::WaitIdle();
        }
        EXPECT_EQ(Heard(), c.heard);
        EXPECT_EQ(InMenuMode(menu), c.openAfter);
        if (c.openAfter) {
            ui->Run([&] { WinSendMsg(menu, MM_ENDMENUMODE, 0, 0); });
            layer_testing::WaitIdle();
        }
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    }
}

TEST_F(MenuTest, KeysGoToTheMenuOnlyWhileInMenuMode) {
    // At a person's pace: the layer addresses a key when it arrives.
    for (const std::function<void()>& key : std::vector<std::function<void()>>{
             [] { layer_testing::PressKey(VK_F10); }, [] { layer_testing::InjectChar('x'); },
             [] { layer_testing::PressKey(VK_ESC); }, [] { layer_testing::InjectChar('y'); }}) {
        key();
        layer_testing::WaitIdle();
    }
    // The low byte of mp2 holds the character and is zero for keys without one. F10 enters the
    // menu, which takes the "x" and the Esc that closes it, so "y" is the first letter left for
    // the client.
    std::string typed;
    for (const Msg& m : Take())
        if (m.msg == WM_CHAR && (m.mp2 & 0xFF)) typed += static_cast<char>(m.mp2 & 0xFF);
    EXPECT_EQ(typed, "y") << "only the letter after the menu closed reaches the client";
}

TEST_F(MenuTest, KeysRightAfterAClickGoWhereTheClickLeadsThem) {
    // Keys typed at once after a click, while the frame's thread is still
    // busy: each goes where the keyboard is once the click has been
    // handled (the press opens the menu and takes the keyboard), as when
    // typed after a pause.
    auto press = [](USHORT vk) { return [vk] { layer_testing::PressKey(vk); }; };
    auto type = [](char c) { return [c] { layer_testing::InjectChar(c); }; };
    // The system menu is a second menu of the same frame, so the rows name the menu they click as
    // well as the item.
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    struct Case {
        const char* name;
        HWND menu;
        USHORT item;
        std::vector<std::function<void()>> keys;
        std::vector<Msg> heard;
    };
    const Case cases[] = {
        {"the system menu button, Esc, Esc", sys, FID_SYSMENU, {press(VK_ESC), press(VK_ESC)}, {}},
        {"File on the bar, Esc, Esc", menu, kFile, {press(VK_ESC), press(VK_ESC)}, {InitMenu(kFile)}},
        {"File on the bar, then its mnemonic", menu, kFile, {type('c')}, {InitMenu(kFile), Command(kClose)}},
        {"File on the bar, Down, Enter",
         menu,
         kFile,
         {press(VK_DOWN), press(VK_ENTER)},
         {InitMenu(kFile), Command(kOpen)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Worked out before the frame's thread is held up, since a question that needs that thread
        // would wait for its release.
        POINTL at = Centre(ItemRect(c.menu, c.item));
        // `busy` tells the test that the frame's thread has entered the posted task, and `release`
        // lets it out again. The task refers to both by reference, so it has to finish before this
        // round of the loop ends.
        std::latch busy(1), release(1);
        ui->Post([&] {
            busy.count_down();
            release.wait();
        });
        // Without this wait the click might be handled before the thread is held, and the case
        // would no longer test input that piles up.
        busy.wait();
        layer_testing::Click(at.x, at.y);
        // No pause between the keys: the click and the keys are all injected before the thread can
        // react to the first of them.
        for (const auto& k : c.keys) k();
        // Nothing that can leave the test early may stand between the post and this line, or the
        // frame's thread would stay blocked.
        release.count_down();
        ASSERT_TRUE(layer_testing::WaitIdle());
        EXPECT_EQ(Heard(), c.heard);
        EXPECT_FALSE(InMenuMode(c.menu)) << "the keys left the menu";
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
        // And the keyboard works as before: Alt+F opens File.
        AltLetter('f');
        ASSERT_TRUE(layer_testing::WaitIdle());
        EXPECT_EQ(Heard(), std::vector<Msg>{InitMenu(kFile)});
        EXPECT_TRUE(InMenuMode(menu));
        ui->Run([&] {
            // Both menus are told to end, whichever one the case clicked, so that the next round
            // starts with neither open.
            for (HWND m : {sys, menu}) WinSendMsg(m, MM_ENDMENUMODE, 0, 0);
        });
        ASSERT_TRUE(layer_testing::WaitIdle());
        // Drops whatever closing the menus left in the record, which would otherwise count against
        // the next case.
        Take();
    }
}

TEST_F(MenuTest, OwnerPreparesThePulldownBeforeItOpens) {
    // Makes the client disable Index while it handles WM_INITMENU. The attribute is already set
    // once the pulldown is open, so the click on Index below is ignored.
    DisableIndexOnInit(true);
    ClickItem(kHelp);
    EXPECT_TRUE(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(kIndex, TRUE), MPFROMSHORT(MIA_DISABLED)));
    ClickItem(kIndex);
    EXPECT_EQ(Heard(), std::vector<Msg>{InitMenu(kHelp)}) << "an item disabled by WM_INITMENU sends nothing";
    EXPECT_TRUE(InMenuMode(menu));
}

TEST_F(MenuTest, AMessageBoxWhilePreparingThePulldownLeavesTheMenuUsable) {
    // The client now puts up a message box from inside WM_INITMENU, so the opening of the pulldown
    // is held up until the box is answered.
    MessageBoxOnInit(true);
    ClickItem(kHelp);
    layer_testing::MessageBoxInfo box = layer_testing::CurrentMessageBox();
    ASSERT_NE(box.hwnd, 0u);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u) << "the box can be clicked";
    ClickAt(Centre(ScreenRect(box.hwnd)));  // on the text: nothing happens
    // Enter has to go to the box and not to the menu waiting behind it: the box closes, and no
    // command is recorded.
    layer_testing::PressKey(VK_ENTER);
    layer_testing::WaitIdle();
    EXPECT_EQ(layer_testing::CurrentMessageBox().hwnd, 0u);
    EXPECT_TRUE(InMenuMode(menu));
    EXPECT_TRUE(WinIsWindowVisible(Pulldown(kHelp))) << "the pulldown opens after the box";
    ClickItem(kAbout);
    // A single WM_INITMENU: the pulldown continues opening after the box and is not prepared a
    // second time.
    EXPECT_EQ(Heard(), (std::vector<Msg>{InitMenu(kHelp), Command(kAbout)}));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
}

TEST_F(MenuTest, ItemMessages) {
    auto send = [&](ULONG msg, MPARAM mp1, MPARAM mp2) { return LONGFROMMR(WinSendMsg(menu, msg, mp1, mp2)); };
    // The bar holds File, Go, View and Help at positions 0 to 3. Position 4 is therefore the first
    // one without an item and answers 0xFFFF.
    EXPECT_EQ(send(MM_QUERYITEMCOUNT, 0, 0), 4u);
    EXPECT_EQ(send(MM_ITEMIDFROMPOSITION, MPFROMSHORT(1), 0), kGo);
    EXPECT_EQ(send(MM_ITEMIDFROMPOSITION, MPFROMSHORT(4), 0), 0xFFFFu);
    EXPECT_EQ(send(MM_ITEMPOSITIONFROMID, MPFROM2SHORT(kHelp, FALSE), 0), 3u);
    char text[40] = "";
    // The text comes back raw, with the mnemonic's tilde and the tab before the shortcut: 5 + 1 +
    // 5 = 11 characters.
    EXPECT_EQ(send(MM_QUERYITEMTEXT, MPFROM2SHORT(kOpen, sizeof text), MPFROMP(text)), 11u);
    EXPECT_STREQ(text, "~Open\tAlt+O");

    struct AttrCase {
        const char* name;
        USHORT id;
        // Whether the search goes down into the pulldowns; without it only the items on the bar
        // are found.
        bool submenus;
        // `mask` picks the bits to change and `value` gives their new state, so a mask with value
        // 0 clears them.
        USHORT mask, value;
        bool found;
    };
    // The rows run in order on the same menu: the second undoes the first, and the third leaves Go
    // disabled for the click and the key tried further down.
    const AttrCase cases[] = {
        {"check an item of a pulldown", kNumbers, true, MIA_CHECKED, MIA_CHECKED, true},
        {"uncheck it", kNumbers, true, MIA_CHECKED, 0, true},
        {"disable a bar item", kGo, false, MIA_DISABLED, MIA_DISABLED, true},
        {"a pulldown item, submenus not searched", kWrap, false, MIA_CHECKED, MIA_CHECKED, false},
        {"no such item", 999, true, MIA_CHECKED, MIA_CHECKED, false},
    };
    for (const AttrCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(send(MM_SETITEMATTR, MPFROM2SHORT(c.id, c.submenus), MPFROM2SHORT(c.mask, c.value)),
                  c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_EQ(send(MM_QUERYITEMATTR, MPFROM2SHORT(c.id, c.submenus), MPFROMSHORT(c.mask)), c.value);
        }
    }
    // Wrap is still unchecked, so the attempt that did not search the pulldowns changed nothing.
    EXPECT_EQ(send(MM_QUERYITEMATTR, MPFROM2SHORT(kWrap, TRUE), MPFROMSHORT(MIA_CHECKED)), 0u);
    // A query answers just those bits of the mask that are set: asked for two, the disabled item
    // reports one.
    EXPECT_EQ(send(MM_QUERYITEMATTR, MPFROM2SHORT(kDisabled, TRUE), MPFROMSHORT(MIA_DISABLED | MIA_CHECKED)),
              ULONG{MIA_DISABLED});
    // The disabled bar command can be neither clicked nor typed.
    ClickItem(kGo);
    AltLetter('g');
    layer_testing::WaitIdle();
    EXPECT_TRUE(Heard().empty());

    // Selecting from outside: the pulldown holding the item opens.
    ui->Run([&] { WinSendMsg(menu, MM_SELECTITEM, MPFROM2SHORT(kWrap, TRUE), 0); });
    layer_testing::WaitIdle();
    EXPECT_TRUE(InMenuMode(menu));
    EXPECT_TRUE(WinIsWindowVisible(Pulldown(kView)));
    // TRUE follows the selection down into the open pulldown and answers Wrap; FALSE stays on the
    // bar and answers View, the item that pulldown hangs from.
    EXPECT_EQ(send(MM_QUERYSELITEMID, MPFROM2SHORT(0, TRUE), 0), kWrap);
    EXPECT_EQ(send(MM_QUERYSELITEMID, MPFROM2SHORT(0, FALSE), 0), kView);
    layer_testing::PressKey(VK_ENTER);
    layer_testing::WaitIdle();
    EXPECT_EQ(Heard(), (std::vector<Msg>{InitMenu(kView), Command(kWrap)}));
}

// F1 on the highlighted item: the menu closes and its owner, the client,
// hears WM_HELP for the item, whether or not any help exists yet.
TEST_F(MenuTest, F1TellsTheClientWhichItemIsHighlighted) {
    // Builds the WM_HELP expected for an item: its id in mp1, and in mp2 the menu as the source
    // with FALSE for the pointer, since a key asked for it.
    auto help = [](USHORT id) {
        return Msg{WM_HELP, LONGFROMMP(MPFROM2SHORT(id, 0)), LONGFROMMP(MPFROM2SHORT(CMDSRC_MENU, FALSE))};
    };
    const struct {
        const char* name;
        std::vector<USHORT> keys;
        USHORT item;
    } cases[] = {
        {"a submenu on the bar", {VK_F10, VK_F1}, kFile},
        {"a command on the bar", {VK_F10, VK_RIGHT, VK_F1}, kGo},
        {"an item in a pulldown", {VK_F10, VK_DOWN, VK_DOWN, VK_F1}, kClose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Take();
        for (USHORT vk : c.keys) layer_testing::PressKey(vk);
        layer_testing::WaitIdle();
        std::vector<Msg> heard;
        // Only WM_HELP is kept, because the third case also opens a pulldown and records its
        // WM_INITMENU.
        for (const Msg& m : Take())
            if (m.msg == WM_HELP) heard.push_back(m);
        EXPECT_EQ(heard, (std::vector<Msg>{help(c.item)}));
        EXPECT_FALSE(InMenuMode(menu)) << "help is shown with the menu closed";
        EXPECT_FALSE(WinIsWindowVisible(Pulldown(kFile)));
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    }
}

TEST_F(MenuTest, LooksRightWithAPulldownOpen) {
    // Prepares a realistic frame, with a title, scroll bar thumbs and a checked Numbers, before
    // the menu opens. The tick must be in place by then for the pixel checks at the end.
    ui->Run([&] {
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kNumbers, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
        WinSetWindowText(frame, "MOXTII - /home/user/notes.txt");
        HWND vert = WinWindowFromID(frame, FID_VERTSCROLL), horz = WinWindowFromID(frame, FID_HORZSCROLL);
        WinSendMsg(vert, SBM_SETTHUMBSIZE, MPFROM2SHORT(29, 100), 0);
        WinSendMsg(vert, SBM_SETSCROLLBAR, MPFROMSHORT(20), MPFROM2SHORT(0, 100));
        WinSendMsg(horz, SBM_SETTHUMBSIZE, MPFROM2SHORT(79, 432), 0);
        WinSendMsg(horz, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 511));
    });
    ClickItem(kView);
    POINTL p = Centre(ItemRect(menu, kWrap));
    // Hovering over Wrap highlights it and leaves Numbers plain, so the two rows can be compared
    // with each other.
    layer_testing::InjectMouseMove(p.x, p.y);
    layer_testing::WaitIdle();
    HWND pulldown = Pulldown(kView);
    ASSERT_TRUE(WinIsWindowVisible(pulldown));
    std::string dir = MOXTII_BINARY_DIR;
    // The pictures are for looking at; here only writing them is checked, and the pixels below
    // decide whether the menu looks right.
    EXPECT_TRUE(layer_testing::SnapshotScreen(dir + "/frame_menu_open.png"));
    EXPECT_TRUE(layer_testing::SnapshotWindow(pulldown, dir + "/frame_menu_pulldown.png"));

    // The pulldown lies above the client: its menu grey, not the client's white.
    RECTL wrap = ItemRect(menu, kWrap), numbers = ItemRect(menu, kNumbers);
    ULONG hilite = GpiQueryRGBColor(0, 0, SYSCLR_MENUHILITEBGND);
    // Sampled 3 pixels in from the right edge and 2 up from the bottom, to meet the background and
    // not the text.
    EXPECT_EQ(layer_testing::ScreenPixel(wrap.xRight - 3, wrap.yBottom + 2), hilite) << "the item under the pointer";
    EXPECT_EQ(layer_testing::ScreenPixel(numbers.xRight - 3, numbers.yBottom + 2), GpiQueryRGBColor(0, 0, SYSCLR_MENU));
    // The checked item has its tick in the left column; the other has none.
    const layer_testing::WindowPixels screen(HWND_DESKTOP);
    // Counts the dark pixels, those whose low colour byte is under 0x60, in the left part of a
    // row. Two pixels are trimmed at the left, top and bottom to keep the edges out, so a width of
    // 18 covers 16 columns.
    auto darkIn = [&](const RECTL& r, LONG width) {
        int n = 0;
        for (LONG y = r.yBottom + 2; y < r.yTop - 2; ++y)
            for (LONG x = r.xLeft + 2; x < r.xLeft + width; ++x)
                if ((screen.At(x, y) & 0xFF) < 0x60) ++n;
        return n;
    };
    EXPECT_GT(darkIn(numbers, 18), 6);
    // Wrap is highlighted at this point, so the check also relies on the highlight colour not
    // counting as dark.
    EXPECT_EQ(darkIn(wrap, 18), 0);
    // The bar item of the open pulldown is highlighted; the others are not.
    RECTL view = ItemRect(menu, kView), go = ItemRect(menu, kGo);
    // Near the top left corner of each bar item, where the background shows beside the text.
    EXPECT_EQ(layer_testing::ScreenPixel(view.xLeft + 2, view.yTop - 4), hilite);
    EXPECT_EQ(layer_testing::ScreenPixel(go.xLeft + 2, go.yTop - 4), GpiQueryRGBColor(0, 0, SYSCLR_MENU));
}

}  // namespace
}  // namespace frame_test
