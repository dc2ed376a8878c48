// Help through the real program on the headless display: the lazily made
// help instance, the Help menu, F1, Keys help and the Seek dialog's Help
// button, with the help library present and missing.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Resources.h"
#include "help/Help.h"
#include "helpmgr/HelpLibrary.h"
#include "helpmgr/HelpManager.h"
#include "settings/FontsCommand.h"
#include "support/ProgramRun.h"
#include "view/ViewState.h"

using namespace testsupport;
using helpmgr::HelpView;
using helpmgr::HelpWindowInfo;

namespace {

// The program's own library, as the build puts it next to the program.
void UseBuiltLibrary() { helpmgr::SetLibraryFolders({MOXTII_BINARY_DIR}); }

void UseNoLibrary() {
    std::string empty = TempDir() + "/no-help";
    std::filesystem::create_directories(empty);
    helpmgr::SetLibraryFolders({empty});
}

struct LibraryFolders {
    ~LibraryFolders() { helpmgr::UseDefaultLibraryFolders(); }
};

bool Disabled(USHORT item) {
    return WinSendMsg(menuWindow, MM_QUERYITEMATTR, MPFROM2SHORT(item, TRUE), MPFROMSHORT(MIA_DISABLED)) != nullptr;
}

std::vector<bool> HelpItemsDisabled() {
    return {Disabled(IDM_HELPINDEX), Disabled(IDM_GENERALHELP), Disabled(IDM_USINGHELP), Disabled(IDM_KEYSHELP)};
}

HelpWindowInfo Shown() {
    layer_testing::WaitIdle();
    HWND instance = helpInstance;
    return instance ? helpmgr::QueryHelpWindow(instance) : HelpWindowInfo{};
}

// Leaves menu mode, whatever is open.
void CloseMenu() {
    for (int i = 0; i < 2; ++i) layer_testing::PressKey(VK_ESC);
    layer_testing::WaitIdle();
}

void ClickWindow(HWND hwnd) {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    POINTL centre{swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &centre, 1);
    // No idle wait here: a click that makes one thread wait for another
    // (help asked for from the Seek thread) leaves the layer busy meanwhile.
    layer_testing::Click(centre.x, centre.y);
}

HWND OpenSeek() {
    PressAltLetter('s');
    HWND dialog = 0;
    WaitUntil([&] { return (dialog = FindTopLevel("Seek")) != 0 && WinIsWindowVisible(dialog); });
    return dialog;
}

}  // namespace

TEST(Help, TheFirstOpeningOfTheHelpMenuMakesTheInstanceAndEnablesItsItems) {
    LibraryFolders restore;
    UseBuiltLibrary();
    ProgramRun run;
    EXPECT_FALSE(helpCreated.load()) << "no help instance at start-up";
    PressAltLetter('h');
    EXPECT_TRUE(helpCreated.load());
    EXPECT_NE(helpInstance.load(), 0u);
    EXPECT_EQ(layer_testing::CurrentMessageBox().hwnd, 0u);
    EXPECT_EQ(HelpItemsDisabled(), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(Disabled(IDM_PRODUCTINFO));
    EXPECT_EQ(WinQueryAnchorBlock(helpInstance), anchorBlock) << "the instance belongs to the main thread";
    EXPECT_EQ(WinQueryHelpInstance(run.Frame()), helpInstance.load());

    // The pulldown opens on "Help index": F1 there is the index, through
    // HM_HELPSUBITEM_NOT_FOUND, since the subtable has no entry for it.
    layer_testing::PressKey(VK_F1);
    HelpWindowInfo index = Shown();
    EXPECT_TRUE(index.visible);
    EXPECT_EQ(index.view, HelpView::Index);
    EXPECT_FALSE(index.items.empty());
    layer_testing::PressKey(VK_ESC);
    EXPECT_FALSE(Shown().visible);

    // Keys help: the client answers HM_QUERY_KEYS_HELP with 61.
    PressAltLetter('h');
    layer_testing::InjectChar('k');
    HelpWindowInfo keys = Shown();
    EXPECT_TRUE(keys.visible);
    EXPECT_EQ(keys.panel, 61u);
    EXPECT_EQ(keys.title, "MOXT II Help");
    EXPECT_EQ(keys.panelTitle, "Keys");
    layer_testing::SnapshotWindow(keys.frame, std::string(MOXTII_BINARY_DIR) + "/tests/help/help-keys.png");

    // The help window's Esc gives the main window its activation back.
    layer_testing::PressKey(VK_ESC);
    layer_testing::WaitIdle();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), run.Frame());

    HWND instance = helpInstance;
    EXPECT_EQ(run.Close(), 0);
    EXPECT_FALSE(helpCreated.load());
    EXPECT_FALSE(WinIsWindow(0, instance)) << "closing destroys the instance";
}

// F1 on a highlighted menu item is a help request like F1 in the view: it
// makes the help instance when help was never used before, and shows the
// main window's panel, as F1 in the view does; the next F1 there shows the
// item's own panel.
TEST(Help, F1OnAMenuItemBeforeHelpWasUsedMakesTheInstance) {
    LibraryFolders restore;
    UseBuiltLibrary();
    ProgramRun run;
    layer_testing::PressKey(VK_F10);  // "File" highlighted; the Help menu never opened
    layer_testing::PressKey(VK_F1);
    HelpWindowInfo first = Shown();
    EXPECT_TRUE(helpCreated.load());
    EXPECT_TRUE(first.visible);
    EXPECT_EQ(first.panel, 60u);
    layer_testing::PressKey(VK_ESC);
    layer_testing::WaitIdle();
    layer_testing::PressKey(VK_F10);
    layer_testing::PressKey(VK_F1);
    HelpWindowInfo again = Shown();
    EXPECT_TRUE(again.visible);
    EXPECT_EQ(again.panel, 10u) << "File's own panel, now that the instance exists";
    EXPECT_EQ(run.Close(), 0);
}

struct MenuHelpCase {
    const char* name;
    std::vector<USHORT> keys;  // after F10 enters the action bar on "File"
    ULONG panel;               // the panel F1 shows then
};

class HelpForMenuItems : public ::testing::TestWithParam<MenuHelpCase> {};

TEST_P(HelpForMenuItems, F1OnTheHighlightedItemShowsItsPanel) {
    LibraryFolders restore;
    UseBuiltLibrary();
    ProgramRun run;
    PressAltLetter('h');  // makes the instance
    CloseMenu();
    layer_testing::PressKey(VK_F10);
    for (USHORT k : GetParam().keys) layer_testing::PressKey(k);
    layer_testing::PressKey(VK_F1);
    HelpWindowInfo shown = Shown();
    EXPECT_TRUE(shown.visible);
    EXPECT_EQ(shown.view, HelpView::Panel);
    EXPECT_EQ(shown.panel, GetParam().panel);
    EXPECT_EQ(run.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpForMenuItems,
    ::testing::Values(MenuHelpCase{"File", {}, 10}, MenuHelpCase{"Ascii", {VK_RIGHT, VK_RIGHT, VK_RIGHT}, 11},
                      MenuHelpCase{"Hex", {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT}, 11},
                      MenuHelpCase{"OpenFile", {VK_DOWN}, 11},
                      MenuHelpCase{"Statistics", {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN}, 33},
                      // Not in the subtable: the client leaves it to the help manager, which shows the general help.
                      MenuHelpCase{"GeneralHelp", {VK_LEFT, VK_DOWN, VK_DOWN}, 1},
                      MenuHelpCase{"UsingHelp", {VK_LEFT, VK_DOWN, VK_DOWN, VK_DOWN}, 62}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever it shows, the help window is titled with the program's help
// window title; what it shows is named above its text.
struct HelpTitleCase {
    const char* name;
    USHORT command;          // a Help menu command
    HelpView view;           // what the help window then shows
    const char* panelTitle;  // and the title above it
};

class HelpWindowTitle : public ::testing::TestWithParam<HelpTitleCase> {};

TEST_P(HelpWindowTitle, IsTheProgramsHelpTitleAlone) {
    const HelpTitleCase& c = GetParam();
    LibraryFolders restore;
    UseBuiltLibrary();
    ProgramRun run;
    WinPostMsg(run.Client(), WM_COMMAND, MPFROMSHORT(c.command), MPFROM2SHORT(CMDSRC_MENU, 0));
    HelpWindowInfo shown;
    ASSERT_TRUE(WaitUntil([&] { return (shown = Shown()).visible; })) << "waited for the help window";
    EXPECT_EQ(shown.view, c.view);
    EXPECT_EQ(shown.panelTitle, c.panelTitle);
    EXPECT_EQ(shown.title, "MOXT II Help");
    EXPECT_EQ(WindowText(shown.frame), "MOXT II Help");
    EXPECT_EQ(run.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpWindowTitle,
                         ::testing::Values(HelpTitleCase{"Index", IDM_HELPINDEX, HelpView::Index, "Index"},
                                           HelpTitleCase{"General", IDM_GENERALHELP, HelpView::Panel, "Moxt II"},
                                           HelpTitleCase{"Using", IDM_USINGHELP, HelpView::Panel, "Using help"},
                                           HelpTitleCase{"Keys", IDM_KEYSHELP, HelpView::Panel, "Keys"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Help, F1BeforeAnyOtherHelpShowsPanel60ThenContextHelp) {
    LibraryFolders restore;
    UseBuiltLibrary();
    ProgramRun run;
    layer_testing::PressKey(VK_F1);
    HelpWindowInfo first = Shown();
    EXPECT_TRUE(helpCreated.load());
    EXPECT_TRUE(first.visible);
    EXPECT_EQ(first.panel, 60u);
    layer_testing::PressKey(VK_ESC);
    layer_testing::WaitIdle();
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), run.Client());
    // Now the help manager answers F1 for the client, which the subtable
    // lacks: the main window's extended help.
    layer_testing::PressKey(VK_F1);
    EXPECT_EQ(Shown().panel, 1u);
    EXPECT_EQ(run.Close(), 0);
}

TEST(Help, SeekHelpButtonFirstMakesTheInstanceOnTheMainThread) {
    LibraryFolders restore;
    UseBuiltLibrary();
    std::string path = WriteFile("seek-help.txt", "some text\n");
    ProgramRun run({path});
    HWND dialog = OpenSeek();
    ASSERT_NE(dialog, 0u);
    ClickWindow(WinWindowFromID(dialog, IDC_SEEK_HELP));
    HelpWindowInfo shown = Shown();
    EXPECT_TRUE(helpCreated.load());
    EXPECT_EQ(WinQueryAnchorBlock(helpInstance), anchorBlock);
    EXPECT_EQ(WinQueryAnchorBlock(shown.frame), anchorBlock) << "the help window is the main thread's too";
    EXPECT_TRUE(shown.visible);
    EXPECT_EQ(shown.panel, 20u);
    EXPECT_EQ(shown.title, "MOXT II Help");
    EXPECT_EQ(shown.panelTitle, "Search and the Seek dialog");
    EXPECT_EQ(run.Close(), 0);
}

TEST(Help, WithoutTheLibraryEveryRequestShowsError12) {
    LibraryFolders restore;
    UseNoLibrary();
    std::string path = WriteFile("no-help.txt", "text\n");
    ProgramRun run({path});
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        PressAltLetter('h');
        layer_testing::MessageBoxInfo box = WaitForMessageBox();
        EXPECT_EQ(box.text, "Error 12 Cannot find Help");
        EXPECT_EQ(box.caption, "moxtii.hlp");
        EXPECT_EQ(box.style, static_cast<ULONG>(MB_OK | MB_ICONHAND));
        ASSERT_TRUE(DismissMessageBox());
        EXPECT_FALSE(helpCreated.load());
        EXPECT_EQ(helpInstance.load(), 0u);
        EXPECT_EQ(HelpItemsDisabled(), (std::vector<bool>{true, true, true, true}));
        EXPECT_FALSE(Disabled(IDM_PRODUCTINFO));
        CloseMenu();
    }

    // F1 in the view, F1 on a highlighted menu item and the Seek dialog's
    // Help button: the error, then nothing.
    layer_testing::PressKey(VK_F1);
    EXPECT_EQ(WaitForMessageBox().text, "Error 12 Cannot find Help");
    ASSERT_TRUE(DismissMessageBox());
    for (std::vector<USHORT> keys : {std::vector<USHORT>{VK_F10}, std::vector<USHORT>{VK_F10, VK_DOWN}}) {
        SCOPED_TRACE(keys.size() == 1 ? "File on the bar" : "Open File in its pulldown");
        for (USHORT k : keys) layer_testing::PressKey(k);
        layer_testing::PressKey(VK_F1);
        layer_testing::MessageBoxInfo menuBox = WaitForMessageBox();
        EXPECT_EQ(menuBox.text, "Error 12 Cannot find Help");
        EXPECT_EQ(menuBox.caption, "moxtii.hlp");
        ASSERT_TRUE(DismissMessageBox());
        EXPECT_FALSE(helpCreated.load());
    }
    HWND dialog = OpenSeek();
    ASSERT_NE(dialog, 0u);
    ClickWindow(WinWindowFromID(dialog, IDC_SEEK_HELP));
    layer_testing::MessageBoxInfo box = WaitForMessageBox();
    EXPECT_EQ(box.caption, "moxtii.hlp");
    EXPECT_EQ(WinQueryAnchorBlock(box.hwnd), anchorBlock) << "shown by the main thread, where creation runs";
    ASSERT_TRUE(DismissMessageBox());
    layer_testing::WaitIdle();
    EXPECT_EQ(layer_testing::CurrentMessageBox().hwnd, 0u);
    for (HWND h : layer_testing::TopLevelWindows())
        EXPECT_EQ(WindowText(h).rfind("MOXT II Help", 0), std::string::npos);
    EXPECT_EQ(run.Close(), 0);
}

TEST(HelpLibraryOfTheProgram, HoldsEveryPanelTheProgramNames) {
    helpmgr::HelpLibrary library;
    std::string error;
    bool unreadable = false;
    ASSERT_TRUE(library.Load(std::string(MOXTII_BINARY_DIR) + "/moxtii.hlp", &error, &unreadable)) << error;
    // The panels the program asks for, and those its help tables name.
    RegisterProgramResources();
    std::vector<USHORT> named = {20, 33, 60, 61};
    const HELPTABLEDEF* table = WinQueryHelpTableResource(0, ID_HELPTABLE);
    ASSERT_NE(table, nullptr);
    for (ULONG i = 0; i < table->count; ++i) {
        named.push_back(table->entries[i].idExtPanel);
        const HELPSUBTABLEDEF* sub = WinQueryHelpSubTableResource(0, table->entries[i].idSubTable);
        ASSERT_NE(sub, nullptr);
        for (ULONG e = 0; e < sub->count; ++e) named.push_back(sub->words[e * sub->entrySize + 1]);
    }
    for (USHORT id : named) EXPECT_NE(library.FindPanel(id), nullptr) << "panel " << id;
    EXPECT_NE(library.UsingHelpPanel(), nullptr);
    EXPECT_FALSE(library.Index().empty());
    for (const auto& e : library.Index()) EXPECT_NE(library.FindPanel(e.panel), nullptr) << e.text;
    for (const auto& p : library.Panels()) EXPECT_FALSE(p.paragraphs.empty()) << "panel " << p.id << " has no text";
}

namespace {

helpmgr::HelpLibrary ProgramLibrary() {
    helpmgr::HelpLibrary library;
    std::string error;
    bool unreadable = false;
    EXPECT_TRUE(library.Load(std::string(MOXTII_BINARY_DIR) + "/moxtii.hlp", &error, &unreadable)) << error;
    return library;
}

// A panel's text as read, paragraph after paragraph.
std::string PanelText(const helpmgr::HelpLibrary& library, USHORT id) {
    std::string text;
    const helpmgr::Panel* panel = library.FindPanel(id);
    if (!panel) return text;
    for (const auto& paragraph : panel->paragraphs) {
        for (const auto& span : paragraph.spans) text += span.text;
        text += "\n";
    }
    return text;
}

// A key that the help names for a command, and what the user then sees.
struct HelpKeyCase {
    const char* name;
    std::vector<USHORT> panels;  // the panels that give the keys
    const char* keys;            // as the panels write them
    char menu, item;             // Alt with the first letter, then the second alone (0: none)
    std::function<bool(ProgramRun&)> happened;
};

class KeysTheHelpGives : public ::testing::TestWithParam<HelpKeyCase> {};

bool numbersAtStart = false;  // the line-number switch as the program started (the profile keeps it)

TEST_P(KeysTheHelpGives, DoWhatTheHelpSays) {
    const HelpKeyCase& c = GetParam();
    const helpmgr::HelpLibrary library = ProgramLibrary();
    for (USHORT panel : c.panels)
        EXPECT_NE(PanelText(library, panel).find(c.keys), std::string::npos)
            << "panel " << panel << " gives " << c.keys;
    std::string path = WriteFile("keys-help.txt", "first line\nsecond line\n");
    ProgramRun run({path});
    ASSERT_TRUE(run.Running());
    numbersAtStart = ViewState.showLineNumbers;
    PressAltLetter(c.menu);
    if (c.item) {
        layer_testing::InjectChar(c.item);
        layer_testing::WaitIdle();
    }
    EXPECT_TRUE(WaitUntil([&] { return c.happened(run); })) << c.keys;
}

bool Ended(ProgramRun& run) { return run.WaitForExit(200) == 0; }
// Alt with the letter did nothing at all: the program runs with its window
// in front and the keyboard in the view, no dialog or pulldown is up, the
// line numbers are as they were.
bool Nothing(ProgramRun& run) {
    layer_testing::WaitIdle();
    return run.Running() && layer_testing::TopLevelWindows().size() == 1 &&
           WinQueryActiveWindow(HWND_DESKTOP) == run.Frame() && WinQueryFocus(HWND_DESKTOP) == run.Client() &&
           ViewState.showLineNumbers == numbersAtStart;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeysTheHelpGives,
    ::testing::Values(
        HelpKeyCase{"OpenFile", {10}, "Alt+F, then O", 'f', 'o', [](ProgramRun&) { return FindTopLevel("Open") != 0; }},
        HelpKeyCase{"CloseAndExit", {10, 12}, "Alt+F, then C", 'f', 'c', Ended},
        HelpKeyCase{"LineNumbers",
                    {30, 32},
                    "Alt+O, then L",
                    'o',
                    'l',
                    [](ProgramRun&) { return ViewState.showLineNumbers != numbersAtStart; }},
        HelpKeyCase{"Fonts", {30, 31}, "Alt+O, then T", 'o', 't', [](ProgramRun&) { return fontSampleWindow != 0; }},
        HelpKeyCase{"Statistics",
                    {30, 33},
                    "Alt+O, then I",
                    'o',
                    'i',
                    [](ProgramRun&) { return FindTopLevel("Statistics") != 0; }},
        // The key names after the menu texts have no keys behind them.
        HelpKeyCase{"AltCDoesNothing", {12}, "Alt+C by itself does nothing", 'c', 0, Nothing},
        HelpKeyCase{"AltLDoesNothing", {32}, "Alt+L by itself does nothing", 'l', 0, Nothing},
        HelpKeyCase{"AltTDoesNothing", {30}, "Alt with those letters does nothing", 't', 0, Nothing},
        HelpKeyCase{"AltIDoesNothing", {33}, "Alt+I by itself does nothing", 'i', 0, Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The panels of the menus and their commands call the key names after the
// menu texts reminders, and no panel about the main window offers Alt with
// a letter that is not an action-bar mnemonic (those are the only ones that
// act: the frame carries no accelerator table).
TEST(HelpLibraryOfTheProgram, GivesOnlyKeysThatWork) {
    const helpmgr::HelpLibrary library = ProgramLibrary();
    for (USHORT id : {10, 12, 30, 32, 33})
        EXPECT_NE(PanelText(library, id).find("reminder"), std::string::npos) << "panel " << id;
    const std::set<std::string> mnemonics = {"F", "S", "O", "A", "X", "H"};  // ~File ~Search ~Options ~ASCII HE~X ~Help
    for (const auto& panel : library.Panels()) {
        if (&panel == library.UsingHelpPanel()) continue;  // the help window's own keys
        const std::string text = PanelText(library, panel.id);
        for (size_t at = text.find("Alt+"); at != std::string::npos; at = text.find("Alt+", at + 1)) {
            size_t end = at + 4;
            while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
            const std::string key = text.substr(at + 4, end - at - 4);
            if (key == "F4") continue;  // the window's close
            auto followedBy = [&](const std::string& words) { return text.compare(end, words.size(), words) == 0; };
            const bool nothing = followedBy(" does nothing") || followedBy(" by itself does nothing");
            EXPECT_TRUE(mnemonics.count(key) != 0 || nothing) << "panel " << panel.id << " offers Alt+" << key;
        }
    }
}
