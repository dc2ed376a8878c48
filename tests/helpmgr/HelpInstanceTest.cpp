// Help instances in a small application of their own (HelpHost.h): how
// they are made, how help requests reach panels, and how the help window
// is driven with real keys.
#include <gtest/gtest.h>

#include "helpmgr/HelpHost.h"

using namespace helphost;
using helpmgr::HelpView;
using helpmgr::HelpWindowInfo;
using helpmgr::QueryHelpWindow;

namespace {

// Checks help instances from creation to destruction against a host application that runs on a
// thread of its own. A test fills a HELPINIT, has the host create the instance, then sends help
// messages or presses keys and reads the state of the help window. Requests are resolved through
// the host's help tables or by its client's answers, and the client's record shows which questions
// it was asked. The wait for idle comes before every query here because keys and messages take
// effect on the host's thread, so an earlier look could find the old state.
HelpWindowInfo Shown(HWND instance) {
    layer_testing::WaitIdle();
    return QueryHelpWindow(instance);
}

}  // namespace

// One way to spoil a valid HELPINIT, with the return code that creation must then leave in it.
struct FailingInit {
    const char* name;
    // Receives the host's library folder as well, so that a case can put a faulty library there
    // before creation.
    void (*change)(HELPINIT&, const std::string& folder);
    ULONG code;
};

class HelpInstanceRefused : public ::testing::TestWithParam<FailingInit> {};

TEST_P(HelpInstanceRefused, GivesNoInstanceAndTheReturnCode) {
    HelpHost host;
    HELPINIT init = HelpHost::Init();
    GetParam().change(init, host.Folder());
    // A value that no case expects, written just before creation, so the check below fails if
    // creation leaves the field untouched.
    init.ulReturnCode = 0xDEAD;
    EXPECT_EQ(host.CreateHelp(&init, false), 0u);
    EXPECT_EQ(init.ulReturnCode, GetParam().code);
}

// The codes separate a library that cannot be read from one that is read but refused. The last
// case sets cb to 40, below the 44 that the host's normal record gives.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpInstanceRefused,
    ::testing::Values(
        FailingInit{"MissingLibrary", [](HELPINIT& i, const std::string&) { i.pszHelpLibraryName = "absent.hlp"; },
                    HMERR_OPEN_LIB},
        FailingInit{"FolderNamedLikeTheLibrary",
                    [](HELPINIT& i, const std::string& folder) {
                        // The name exists in the library folder but is a directory, so it has to
                        // count as a library that cannot be opened.
                        std::filesystem::create_directory(folder + "/dir.hlp");
                        i.pszHelpLibraryName = "dir.hlp";
                    },
                    HMERR_OPEN_LIB},
        FailingInit{"MalformedLibrary",
                    [](HELPINIT& i, const std::string& folder) {
                        // The file opens, but its link leads to panel 9, which it does not define,
                        // so the reader refuses the contents.
                        std::ofstream(folder + "/bad.hlp") << ".panel 1 A\nsee [[9]]\n";
                        i.pszHelpLibraryName = "bad.hlp";
                    },
                    HMERR_INVALID_LIB},
        FailingInit{"MissingHelpTable",
                    [](HELPINIT& i, const std::string&) { i.phtHelpTable = PMHELPTABLE_FROM_ID(999); },
                    HMERR_NO_HELP_TABLE},
        FailingInit{"ShortRecord", [](HELPINIT& i, const std::string&) { i.cb = 40; }, HMERR_INVALID_INIT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpInstance, IsAnObjectWindowOfTheCreatingThreadAndAcceptsTheShortRecord) {
    HelpHost host;
    HELPINIT init = HelpHost::Init();  // cb 44, shorter than the record on this layer
    HWND instance = host.CreateHelp(&init);
    ASSERT_NE(instance, 0u);
    EXPECT_EQ(init.ulReturnCode, 0u);
    // The test calls from another thread, so equal anchor blocks show that the instance belongs to
    // the host's thread.
    EXPECT_EQ(WinQueryAnchorBlock(instance), WinQueryAnchorBlock(host.Client()));
    EXPECT_FALSE(WinIsWindowVisible(instance));
    // The instance was associated with the frame, yet asking at the client finds it too.
    EXPECT_EQ(WinQueryHelpInstance(host.Client()), instance);
    EXPECT_EQ(Shown(instance).frame, 0u) << "the help window is made on first use";
}

TEST(HelpInstance, AFrameTheTableDoesNotNameTakesItsFirstEntry) {
    HelpHost host;
    HELPINIT init = HelpHost::Init();
    // Not associated yet, because the frame's id has to change first.
    HWND instance = host.CreateHelp(&init, false);
    // The help table's single entry names frame id 7. With id 1 nothing matches, and extended help
    // has to come from that first entry, which gives panel 100.
    WinSetWindowULong(host.Frame(), QWS_ID, 1);
    ASSERT_TRUE(WinAssociateHelpInstance(instance, host.Frame()));
    WinSendMsg(instance, HM_EXT_HELP, 0, 0);
    EXPECT_EQ(Shown(instance).panel, kExtPanel);
}

// Context help: F1 passes WM_HELP up to the frame; the menu's F1 comes
// with CMDSRC_MENU and the item.
struct ContextCase {
    const char* name;
    // With CMDSRC_MENU in mp2, mp1 holds the menu item's id. The accelerator cases pass 0, and the
    // item is then the window that has the focus.
    MPARAM mp1, mp2;     // of the WM_HELP sent to the frame
    ULONG clientAnswer;  // to HM_HELPSUBITEM_NOT_FOUND
    bool asksClient;     // the client hears HM_HELPSUBITEM_NOT_FOUND
    // The item's id is in the high word and the frame's id in the low word: item 12 on frame 7
    // gives 0x000C0007.
    ULONG subitem;       // its mp2 then
    ULONG context;       // and its mp1
    bool shows;          // a panel appears
    ULONG panel;         // which
};

class ContextHelp : public ::testing::TestWithParam<ContextCase> {};

// The order is subtable, then client, then extended help. An item found in the subtable opens its
// panel without a question. Otherwise the client is asked, and its answer decides whether the
// extended help panel still appears.
TEST_P(ContextHelp, ReachesThePanelTheSubtableOrTheClientChooses) {
    const ContextCase& c = GetParam();
    HelpHost host;
    HELPINIT init = HelpHost::Init();
    HWND instance = host.CreateHelp(&init);
    host.subitemAnswer = c.clientAnswer;
    // Drops whatever the client heard while the instance was being created, so that only this
    // request is examined.
    host.ClearHeard();
    WinSendMsg(host.Frame(), WM_HELP, c.mp1, c.mp2);
    HelpWindowInfo shown = Shown(instance);
    bool asked = false;
    for (const Received& r : host.Heard()) {
        // Other help messages may be recorded as well. Only the question to the client counts, and
        // its parameters are checked each time it was asked.
        if (r.msg != HM_HELPSUBITEM_NOT_FOUND) continue;
        asked = true;
        EXPECT_EQ(r.mp1, c.context);
        EXPECT_EQ(r.mp2, c.subitem);
    }
    EXPECT_EQ(asked, c.asksClient);
    EXPECT_EQ(shown.visible, c.shows);
    if (c.shows) {
        EXPECT_EQ(shown.panel, c.panel);
    }
}

// Item 11 is listed in the subtable with panel 111, so the client hears nothing. Item 12 is not
// listed, so the client is asked, answers FALSE, and panel 100 appears. If the client answers
// TRUE, no window is shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContextHelp,
    ::testing::Values(
        // The focus is the client (FID_CLIENT), which the subtable lacks.
        ContextCase{"FocusWindowFallsBackToExtendedHelp", MPFROMSHORT(0), MPFROM2SHORT(CMDSRC_ACCELERATOR, 0), FALSE,
                    true, (ULONG)FID_CLIENT << 16 | kFrameId, HLPM_WINDOW, true, kExtPanel},
        ContextCase{"ClientThatAnswersTrueHandledIt", MPFROMSHORT(0), MPFROM2SHORT(CMDSRC_ACCELERATOR, 0), TRUE, true,
                    (ULONG)FID_CLIENT << 16 | kFrameId, HLPM_WINDOW, false, 0},
        ContextCase{"MenuItemOfTheSubtable", MPFROMSHORT(11), MPFROM2SHORT(CMDSRC_MENU, 0), FALSE, false, 0, 0, true,
                    111},
        ContextCase{"MenuItemTheSubtableLacks", MPFROMSHORT(12), MPFROM2SHORT(CMDSRC_MENU, 0), FALSE, true,
                    12u << 16 | kFrameId, HLPM_MENU, true, kExtPanel}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpInstance, MenuItemHelpKeysHelpAndMissingPanels) {
    HelpHost host;
    HELPINIT init = HelpHost::Init();
    HWND instance = host.CreateHelp(&init);

    // F1 on a highlighted menu item, as the menu reports it to the client,
    // whose default processing passes it up to the frame.
    WinSendMsg(host.Client(), WM_HELP, MPFROMSHORT(10), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    EXPECT_EQ(Shown(instance).panel, 110u);

    // The instance does not know the keys panel by itself. HM_KEYS_HELP makes it ask the client
    // with HM_QUERY_KEYS_HELP, and the panel number in the answer is the one displayed.
    host.keysPanel = 120;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(instance, HM_KEYS_HELP, 0, 0)), 0u);
    HelpWindowInfo keys = Shown(instance);
    EXPECT_EQ(keys.panel, 120u);
    EXPECT_EQ(keys.title, "Test Help") << "the frame bears the help window title alone";
    EXPECT_EQ(keys.panelTitle, "Keys");

    host.ClearHeard();
    // A missing panel is reported three ways: by the return value, by one HM_ERROR to the client,
    // and by a visible page that names the panel.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(999), MPFROMSHORT(HM_RESOURCEID))),
              static_cast<ULONG>(HMERR_NO_PANEL));
    HelpWindowInfo missing = Shown(instance);
    EXPECT_TRUE(missing.visible);
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.title, "Test Help");
    EXPECT_EQ(missing.panelTitle, "Panel 999 not found");
    // An exact count, so a second notification would fail the test. It is an assertion because the
    // next lines index the first element.
    ASSERT_EQ(host.Heard().size(), 1u);
    EXPECT_EQ(host.Heard()[0].msg, static_cast<ULONG>(HM_ERROR));
    EXPECT_EQ(host.Heard()[0].mp1, static_cast<ULONG>(HMERR_NO_PANEL));

    // No using-help panel in this library: the built-in page.
    WinSendMsg(instance, HM_DISPLAY_HELP, 0, 0);
    HelpWindowInfo usingHelp = Shown(instance);
    EXPECT_EQ(usingHelp.panelTitle, "Using help");
    EXPECT_TRUE(usingHelp.found);
}

TEST(HelpWindow, LinksBackIndexAndEscWithRealKeys) {
    HelpHost host;
    HELPINIT init = HelpHost::Init();
    HWND instance = host.CreateHelp(&init);
    WinSendMsg(instance, HM_EXT_HELP, 0, 0);
    HelpWindowInfo first = Shown(instance);
    ASSERT_TRUE(first.visible);
    EXPECT_EQ(first.title, "Test Help");
    EXPECT_EQ(first.panelTitle, "Overview");
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), first.frame);
    // -1 means that no link is marked yet.
    EXPECT_EQ(first.focusLink, -1);

    // Tab marks the first link, Shift+Tab goes round to the last; Enter follows.
    layer_testing::PressKey(VK_TAB);
    EXPECT_EQ(Shown(instance).focusLink, 0);
    // The panel has two links, so from link 0 the first Tab moves to 1 and the second wraps to 0.
    // Shift+Tab then wraps the other way, back to 1, the link to panel 111.
    layer_testing::PressKey(VK_TAB);
    layer_testing::PressKey(VK_TAB);
    EXPECT_EQ(Shown(instance).focusLink, 0) << "Tab goes round";
    layer_testing::PressKey(VK_BACKTAB);
    EXPECT_EQ(Shown(instance).focusLink, 1);
    layer_testing::PressKey(VK_NEWLINE);
    EXPECT_EQ(Shown(instance).panel, 111u);

    layer_testing::PressKey(VK_BACKSPACE);
    EXPECT_EQ(Shown(instance).panel, kExtPanel);

    // The index, sorted; Enter opens the selected entry, Back returns to the list.
    layer_testing::InjectChar('i', KC_ALT);
    HelpWindowInfo index = Shown(instance);
    EXPECT_EQ(index.view, HelpView::Index);
    EXPECT_EQ(index.title, "Test Help");
    EXPECT_EQ(index.panelTitle, "Index");
    EXPECT_EQ(index.items, (std::vector<std::string>{"Apple", "mango", "zebra"}));
    // The index opens with its first entry selected, so one Down moves from Apple to mango.
    layer_testing::PressKey(VK_DOWN);
    layer_testing::PressKey(VK_NEWLINE);
    EXPECT_EQ(Shown(instance).panel, 111u) << "the second entry, mango";
    // Back leads to the index and not to the overview, so the history remembers views as well as
    // panels.
    layer_testing::PressKey(VK_BACKSPACE);
    EXPECT_EQ(Shown(instance).view, HelpView::Index);

    // Esc hides the window and gives the activation back; the next request reuses it.
    layer_testing::PressKey(VK_ESC);
    HelpWindowInfo closed = Shown(instance);
    EXPECT_FALSE(closed.visible);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), host.Frame());
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(110), MPFROMSHORT(HM_RESOURCEID));
    HelpWindowInfo again = Shown(instance);
    EXPECT_TRUE(again.visible);
    // The same frame handle as at the start: Esc only hid the window, it did not destroy it.
    EXPECT_EQ(again.frame, first.frame);
    EXPECT_EQ(again.panel, 110u);
}

TEST(HelpInstance, DestroyingTakesTheWindowAndTheFrameLinkAway) {
    HelpHost host;
    HELPINIT init = HelpHost::Init();
    HWND instance = host.CreateHelp(&init);
    WinSendMsg(instance, HM_EXT_HELP, 0, 0);
    // Read while the instance still exists, since the handle is needed after destruction to show
    // that the help window went with it.
    HWND helpFrame = Shown(instance).frame;
    ASSERT_TRUE(WinIsWindow(0, helpFrame));
    EXPECT_TRUE(WinDestroyHelpInstance(instance));
    layer_testing::WaitIdle();
    EXPECT_FALSE(WinIsWindow(0, instance));
    EXPECT_FALSE(WinIsWindow(0, helpFrame));
    EXPECT_EQ(WinQueryHelpInstance(host.Client()), 0u);
    // F1 at the frame asks nobody now.
    host.ClearHeard();
    // The same kind of request that makes an associated instance question the client. An empty
    // record therefore shows that the frame's link to the instance is gone.
    WinSendMsg(host.Frame(), WM_HELP, 0, MPFROM2SHORT(CMDSRC_ACCELERATOR, 0));
    EXPECT_TRUE(host.Heard().empty());
    // A new instance can be tied to the same frame.
    HWND second = host.CreateHelp(&init);
    WinSendMsg(host.Frame(), WM_HELP, MPFROMSHORT(10), MPFROM2SHORT(CMDSRC_MENU, 0));
    EXPECT_EQ(Shown(second).panel, 110u);
}

TEST(HelpWindow, ScrollsByKeysBringsTheMarkedLinkIntoViewAndFollowsAClick) {
    std::string library = ".panel 100 Long\n";
    // The blank line after each one makes it a paragraph of its own. Without it the reader would
    // join all 80 into one flowing paragraph.
    for (int i = 1; i <= 80; ++i) library += "Line " + std::to_string(i) + ".\n\n";
    library += "The end links to [[110]].\n.panel 110 Item ten\nTen.\n";
    HelpHost host(library);
    HELPINIT init = HelpHost::Init();
    HWND instance = host.CreateHelp(&init);
    WinSendMsg(instance, HM_EXT_HELP, 0, 0);
    HelpWindowInfo top = Shown(instance);
    ASSERT_EQ(top.panel, kExtPanel);
    EXPECT_EQ(top.topLine, 0);
    ASSERT_EQ(top.links.size(), 1u);
    // A link outside the visible part has an empty box, so xRight tells whether it can be clicked.
    EXPECT_EQ(top.links[0].xRight, 0) << "the link lies below the window";

    layer_testing::PressKey(VK_PAGEDOWN);
    // The exact page size depends on the window and the font, so only lower bounds are tested:
    // more than 5 lines, and less than the whole text.
    LONG page = Shown(instance).topLine;
    EXPECT_GT(page, 5);
    layer_testing::PressKey(VK_END);
    LONG last = Shown(instance).topLine;
    EXPECT_GT(last, page);
    layer_testing::PressKey(VK_DOWN);
    EXPECT_EQ(Shown(instance).topLine, last) << "not beyond the end";
    layer_testing::PressKey(VK_UP);
    // One line up from the end must move the text at once. A Down that had been counted beyond the
    // end would be used up here first.
    EXPECT_EQ(Shown(instance).topLine, last - 1);
    layer_testing::PressKey(VK_HOME);
    EXPECT_EQ(Shown(instance).topLine, 0);

    layer_testing::PressKey(VK_TAB);
    HelpWindowInfo marked = Shown(instance);
    EXPECT_EQ(marked.focusLink, 0);
    EXPECT_GT(marked.topLine, 0) << "scrolled to the marked link";
    ASSERT_GT(marked.links[0].xRight, 0) << "the link is in view";

    // Refers into marked, a copy held by the test, so the box stays valid while the window
    // changes.
    const RECTL& box = marked.links[0];
    layer_testing::Click((box.xLeft + box.xRight) / 2, (box.yBottom + box.yTop) / 2);
    EXPECT_EQ(Shown(instance).panel, 110u);
    layer_testing::PressKey(VK_BACKSPACE);
    HelpWindowInfo back = Shown(instance);
    EXPECT_EQ(back.panel, kExtPanel);
    // The scroll position before the click was set by Tab, so this also shows that Back restores a
    // position and does not start at the top.
    EXPECT_EQ(back.topLine, marked.topLine) << "Back returns to where the text was scrolled";
}
