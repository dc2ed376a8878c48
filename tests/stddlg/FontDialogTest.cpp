// The standard font dialog on the headless display: what its lists offer,
// where they start, what OK, Apply, Reset and Cancel leave in the record,
// that the hook hears every message first, and that the attributes it
// writes select the same font again.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "api.h"
#include "api/testing.h"
#include "stddlg/FontDialogTestImage.h"
#include "stddlg/FontDialogTestThread.h"

using namespace stddlgtest;

namespace {

// What the hook saw, in order.
struct HookEvent {
    ULONG msg;
    USHORT command;    // WM_COMMAND: the id
    PVOID userWord;    // WM_INITDLG: QWL_USER as the hook found it
    LONG namesBefore;  // WM_INITDLG: family items before the default procedure ran
};

// Guards hookEvents, which the hook fills on the dialog's thread and the tests read on their own.
std::mutex hookLock;
std::vector<HookEvent> hookEvents;
// Makes the hook answer Cancel itself, so that the default procedure does not get the command.
bool swallowCancel = false;

// Stands in each record as pfnDlgProc. It notes the message first and only then hands it to
// WinDefFontDlgProc, so an event shows the dialog as it was before the default handling.
MRESULT RecordingHook(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The count starts at -1 so that an event without one cannot be mistaken for an empty list,
    // which counts 0.
    HookEvent e{msg, 0, nullptr, -1};
    if (msg == WM_COMMAND) e.command = SHORT1FROMMP(mp1);
    if (msg == WM_INITDLG) {
        e.userWord = WinQueryWindowPtr(dialog, QWL_USER);
        e.namesBefore = static_cast<LONG>(LONGFROMMR(WinSendDlgItemMsg(dialog, DID_NAME, LM_QUERYITEMCOUNT, 0, 0)));
    }
    {
        // The lock is held for the append only. WinDefFontDlgProc below may send messages that
        // come back into this hook on the same thread, and locking a std::mutex twice there would
        // hang.
        std::lock_guard<std::mutex> g(hookLock);
        hookEvents.push_back(e);
    }
    // Comes after the append, so a swallowed Cancel is still on record.
    if (msg == WM_COMMAND && e.command == DID_CANCEL && swallowCancel) return 0;
    return WinDefFontDlgProc(dialog, msg, mp1, mp2);
}

// Returns a snapshot. Messages that arrive later are not in it, so a test asks again after each
// step it wants to see.
std::vector<HookEvent> Events() {
    std::lock_guard<std::mutex> g(hookLock);
    return hookEvents;
}

// The messages of interest, in the order the hook saw them.
std::vector<ULONG> Sequence(std::initializer_list<ULONG> interesting) {
    std::vector<ULONG> out;
    for (const HookEvent& e : Events())
        if (std::find(interesting.begin(), interesting.end(), e.msg) != interesting.end()) out.push_back(e.msg);
    return out;
}

class FontDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> g(hookLock);
        hookEvents.clear();
        swallowCancel = false;
        // The filler shows which bytes the dialog wrote. Until it writes a name, the buffer has no
        // closing zero and cannot be read as a string.
        std::memset(familyName_, '#', sizeof familyName_);
    }

    // Builds a zeroed record with the hook and the family buffer in place. The attributes stay all
    // zero, so a test that wants a certain font to start with sets fAttrs itself.
    FONTDLG Record(ULONG fl) {
        FONTDLG r{};
        r.cbSize = sizeof(FONTDLG);
        r.fl = fl;
        r.pfnDlgProc = RecordingHook;
        r.pszFamilyname = familyName_;
        // Eight bytes less than the buffer really has; a write past the stated length lands in the
        // filler.
        r.usFamilyBufLen = 32;
        r.clrFore = CLR_BLACK;
        r.clrBack = CLR_WHITE;
        return r;
    }

    // Takes the record by reference because the dialog goes on working with the caller's own copy
    // after this returns. The record needs FNTS_MODELESS: without it WinFontDlg comes back only
    // when the dialog closes, and Run would wait for that.
    HWND OpenModeless(FONTDLG& record, HWND owner = 0) {
        HWND frame = 0;
        ui_.Run([&] { frame = WinFontDlg(HWND_DESKTOP, owner, &record); });
        layer_testing::WaitIdle();
        return frame;
    }

    // The order matters: the family decides which styles and sizes the other two lists offer, so
    // it has to be chosen first.
    void Choose(HWND dialog, const std::string& family, const std::string& style, const std::string& size) {
        ASSERT_TRUE(SelectItem(dialog, DID_NAME, family)) << family;
        ASSERT_TRUE(SelectItem(dialog, DID_STYLE, style)) << family << " " << style;
        ASSERT_TRUE(SelectItem(dialog, DID_SIZE, size)) << family << " " << size;
    }

    // The metrics of the font that attrs select, through a presentation
    // space of the layer thread.
    FONTMETRICS Metrics(const FATTRS& attrs, HWND window) {
        FONTMETRICS fm{};
        ui_.Run([&] {
            HPS hps = WinGetPS(window);
            GpiCreateLogFont(hps, nullptr, 5, &attrs);
            GpiSetCharSet(hps, 5);
            GpiQueryFontMetrics(hps, sizeof fm, &fm);
            // The set must not be the current one when it is deleted, so the default font is
            // selected first. The presentation space goes back last, as both calls still use it.
            GpiSetCharSet(hps, LCID_DEFAULT);
            GpiDeleteSetId(hps, 5);
            WinReleasePS(hps);
        });
        return fm;
    }

    // Supplies ui_ to the shared helper of the same name. The qualification is needed because this
    // member hides that function.
    HWND MakeOwnerFrame(LONG x, LONG y, LONG cx, LONG cy) { return stddlgtest::MakeOwnerFrame(ui_, x, y, cx, cy); }

    UiThread ui_;
    char familyName_[40];  // the record's family buffer, longer than it claims so that overruns show
};

}  // namespace

TEST_F(FontDialogTest, ListsOfferTheInstalledFamiliesWithTheStylesAndSizesEachHas) {
    FONTDLG record = Record(FNTS_MODELESS);
    HWND dialog = OpenModeless(record);
    ASSERT_NE(dialog, 0u);

    std::vector<std::string> names = ListItems(dialog, DID_NAME);
    // Compares without regard to case, the order the list is expected to keep.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));
    // In a sorted list equal names stand next to each other, so looking at neighbours is enough to
    // find a repeat.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "each family once";
    for (const char* family :
         {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", "Terminus", "System Monospaced", "System Proportional"})
        EXPECT_NE(std::find(names.begin(), names.end(), family), names.end()) << family;
    EXPECT_EQ(std::find(names.begin(), names.end(), "DejaVu Sans Condensed"), names.end())
        << "a second family name of some faces is a style, not a family";

    struct Case {
        const char* family;
        std::vector<std::string> styles;
        std::vector<std::string> sizes;  // empty: the common sizes
    };
    const std::vector<std::string> all = {"Normal", "Bold", "Italic", "Bold Italic"};
    // The second family has a single face and must offer "Normal" alone, so the style list has to
    // follow the family and not show four fixed entries.
    const Case cases[] = {
        {"DejaVu Sans", all, {}},
        {"DejaVu Math TeX Gyre", {"Normal"}, {}},
        {"Terminus", all, {"9", "10.5", "12", "13.5", "15", "16.5", "18", "21", "24"}},
        {"System Monospaced", all, {"9", "10.5", "12", "13.5", "15", "16.5", "18", "21", "24"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectItem(dialog, DID_NAME, c.family)) << c.family;
        EXPECT_EQ(ListItems(dialog, DID_STYLE), c.styles) << c.family;
        std::vector<std::string> sizes = ListItems(dialog, DID_SIZE);
        if (c.sizes.empty()) {
            // For a family with free sizes, a few common ones are looked up and the rest of the
            // list is left open. A bitmap family is compared in full below, since any other size
            // would have no strike.
            for (const char* s : {"8", "10", "12", "72"})
                EXPECT_NE(std::find(sizes.begin(), sizes.end(), s), sizes.end()) << c.family << " " << s;
        } else {
            EXPECT_EQ(sizes, c.sizes) << c.family << ": a bitmap family offers its strikes";
        }
    }
    // The dialog works on the record: it must be gone before the record is.
    ui_.Run([&] { WinDestroyWindow(dialog); });
}

TEST_F(FontDialogTest, StartsFromTheAttributesItIsGiven) {
    FATTRS helvetica{};
    helvetica.usRecordLength = sizeof(FATTRS);
    std::strcpy(helvetica.szFacename, "Helvetica");
    // No average width is given with this height, unlike the two records below.
    helvetica.lMaxBaselineExt = 15;
    FATTRS monospaced{};
    monospaced.usRecordLength = sizeof(FATTRS);
    std::strcpy(monospaced.szFacename, "System Monospaced");
    monospaced.lMaxBaselineExt = 16;
    monospaced.lAveCharWidth = 8;
    // Copies the height of 16 and width of 8 along with the rest, so only the face and the weight
    // differ. The name is in small letters on purpose: the list must still select "Terminus".
    FATTRS terminusBold = monospaced;
    std::strcpy(terminusBold.szFacename, "terminus");
    terminusBold.fsSelection = FATTR_SEL_BOLD;

    // Metrics needs a window to get a presentation space from; this one is not the owner of the
    // dialogs.
    HWND owner = MakeOwnerFrame(50, 50, 300, 200);
    // The family a legacy name stands for, as the graphics services map it.
    FONTMETRICS mapped = Metrics(helvetica, owner);

    struct Case {
        FATTRS attrs;
        std::string family, style, size;
    };
    // A height of 16 is expected to appear as size 12, which agrees with 96 pixels to the inch: 16
    // * 72 / 96 = 12. The last row leaves its size empty, so that size is not compared.
    const Case cases[] = {
        {FATTRS{}, "DejaVu Sans", "Normal", "10"},  // all zero: the default font
        {monospaced, "System Monospaced", "Normal", "12"},
        {terminusBold, "Terminus", "Bold", "12"},
        {helvetica, mapped.szFamilyname, "Normal", ""},
    };
    for (const Case& c : cases) {
        FONTDLG record = Record(FNTS_MODELESS | FNTS_INITFROMFATTRS);
        record.fAttrs = c.attrs;
        HWND dialog = OpenModeless(record);
        ASSERT_NE(dialog, 0u);
        EXPECT_EQ(SelectedText(dialog, DID_NAME), c.family) << c.attrs.szFacename;
        EXPECT_EQ(SelectedText(dialog, DID_STYLE), c.style) << c.attrs.szFacename;
        if (!c.size.empty()) {
            EXPECT_EQ(SelectedText(dialog, DID_SIZE), c.size) << c.attrs.szFacename;
        }
        // Ends the dialog inside the round, because the record it works on is gone when the round
        // is over.
        ClickOn(WinWindowFromID(dialog, DID_CANCEL));
        EXPECT_FALSE(WinIsWindow(0, dialog));
    }
}

// A choice written by OK selects that face and size again, both through
// GpiCreateLogFont and in the next dialog, whose OK then gives back
// exactly the same attributes.
TEST_F(FontDialogTest, TheChoiceSelectsTheSameFontAgain) {
    // The size appears twice: as the text to pick from the list and in tenths of a point, so
    // "10.5" goes with 105.
    struct Case {
        const char* family;
        const char* style;
        const char* size;
        USHORT selection;
        LONG decipoints;
    };
    const Case cases[] = {
        {"DejaVu Serif", "Bold Italic", "14", FATTR_SEL_BOLD | FATTR_SEL_ITALIC, 140},
        {"DejaVu Sans Mono", "Normal", "9", 0, 90},
        {"Terminus", "Bold", "10.5", FATTR_SEL_BOLD, 105},
        {"System Monospaced", "Normal", "12", 0, 120},
    };
    for (const Case& c : cases) {
        FONTDLG first = Record(FNTS_MODELESS);
        HWND dialog = OpenModeless(first);
        ASSERT_NE(dialog, 0u);
        Choose(dialog, c.family, c.style, c.size);
        ClickOn(WinWindowFromID(dialog, DID_OK));
        ASSERT_FALSE(WinIsWindow(0, dialog)) << "OK closes the dialog";
        EXPECT_EQ(first.lReturn, DID_OK);
        // Kept apart from the record, as the value that the metrics and the second dialog are
        // measured against.
        const FATTRS chosen = first.fAttrs;
        // The full size of FATTRS: 40 bytes up to the end of the 32-byte face name and 16 after
        // it. The record came in as zeros, so the dialog has to fill this in itself.
        EXPECT_EQ(chosen.usRecordLength, 56);
        EXPECT_STREQ(chosen.szFacename, c.family);
        EXPECT_EQ(chosen.fsSelection, c.selection) << c.family;
        EXPECT_STREQ(first.pszFamilyname, c.family);
        // FIXED has 16 bits of fraction. Multiplying before dividing keeps the half point: 105 *
        // 65536 / 10 is 688128, which is 10.5 * 65536, while 105 / 10 first would give 10.
        EXPECT_EQ(first.fxPointSize, static_cast<FIXED>(c.decipoints * 65536 / 10)) << c.family;

        HWND owner = MakeOwnerFrame(10, 10, 100, 100);
        FONTMETRICS fm = Metrics(chosen, owner);
        EXPECT_EQ(fm.lMaxBaselineExt, chosen.lMaxBaselineExt) << c.family;
        EXPECT_EQ(fm.lAveCharWidth, chosen.lAveCharWidth) << c.family;
        // The metrics count in tenths of a point too, so 5 allows half a point for rounding to
        // whole pixels.
        EXPECT_NEAR(fm.sNominalPointSize, c.decipoints, 5) << c.family;
        // The weight class counts in hundreds: 7 is bold.
        EXPECT_EQ(fm.usWeightClass >= 6, (c.selection & FATTR_SEL_BOLD) != 0) << c.family << " " << fm.szFacename;

        FONTDLG next = Record(FNTS_MODELESS | FNTS_INITFROMFATTRS);
        next.fAttrs = chosen;
        dialog = OpenModeless(next);
        ASSERT_NE(dialog, 0u);
        EXPECT_EQ(SelectedText(dialog, DID_NAME), c.family);
        EXPECT_EQ(SelectedText(dialog, DID_STYLE), c.style);
        EXPECT_EQ(SelectedText(dialog, DID_SIZE), c.size);
        ClickOn(WinWindowFromID(dialog, DID_OK));
        // Compares the whole structure and not just the face and size, so a field that drifts
        // between two dialogs is caught as well.
        EXPECT_EQ(std::memcmp(&next.fAttrs, &chosen, sizeof chosen), 0) << c.family;
        // Destroyed on the thread that created it, and in each round, since each makes a new one.
        ui_.Run([&] { WinDestroyWindow(owner); });
    }
}

// The code page stands beside the face and size: 850 for every code page
// but UTF-8 (1208), kept across changes of family, style and size, and
// written to fAttrs.usCodePage.
TEST_F(FontDialogTest, TheCodePageIsChosenBesideTheFaceAndSizeAndComesBackInTheAttributes) {
    // Asks one of the two code page buttons for its state; an answer of 0 means it is not checked.
    auto checked = [](HWND dialog, USHORT id) {
        return LONGFROMMR(WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, 0, 0)) != 0;
    };
    FATTRS terminus{};
    terminus.usRecordLength = sizeof(FATTRS);
    std::strcpy(terminus.szFacename, "Terminus");
    terminus.lMaxBaselineExt = 16;
    terminus.lAveCharWidth = 8;
    // 0 and 850 look the same in the dialog, since both check the 850 button. They still have to
    // come back as different numbers, so an untouched 0 must not turn into 850.
    for (USHORT given : {USHORT{0}, USHORT{850}, USHORT{1208}}) {
        FONTDLG record = Record(FNTS_MODELESS | FNTS_INITFROMFATTRS);
        record.fAttrs = terminus;
        record.fAttrs.usCodePage = given;
        HWND dialog = OpenModeless(record);
        ASSERT_NE(dialog, 0u);
        EXPECT_EQ(checked(dialog, DID_CODEPAGE_850), given != 1208) << given;
        EXPECT_EQ(checked(dialog, DID_CODEPAGE_UTF8), given == 1208) << given;
        ClickOn(WinWindowFromID(dialog, DID_OK));
        EXPECT_EQ(record.fAttrs.usCodePage, given) << "OK straight away gives back what came in";
    }

    // One dialog for the whole sequence below, with both extra buttons, so that each step builds
    // on the state the last one left.
    FONTDLG record = Record(FNTS_MODELESS | FNTS_INITFROMFATTRS | FNTS_APPLYBUTTON | FNTS_RESETBUTTON);
    record.fAttrs = terminus;
    HWND dialog = OpenModeless(record);
    ASSERT_NE(dialog, 0u);
    ClickOn(WinWindowFromID(dialog, DID_CODEPAGE_UTF8));
    EXPECT_TRUE(checked(dialog, DID_CODEPAGE_UTF8));
    EXPECT_FALSE(checked(dialog, DID_CODEPAGE_850)) << "one code page at a time";
    // Changes family, style and size after the code page was picked, any of which could have reset
    // it.
    Choose(dialog, "DejaVu Sans Mono", "Bold", "12");
    ClickOn(WinWindowFromID(dialog, DID_APPLY_BUTTON));
    EXPECT_STREQ(record.fAttrs.szFacename, "DejaVu Sans Mono");
    EXPECT_EQ(record.fAttrs.usCodePage, 1208) << "a new face keeps the code page";
    // The record came in with code page 0, which shows as 850, so that is the button Reset must
    // check.
    ClickOn(WinWindowFromID(dialog, DID_RESET_BUTTON));
    EXPECT_TRUE(checked(dialog, DID_CODEPAGE_850)) << "Reset goes back to the code page it started with";
    ClickOn(WinWindowFromID(dialog, DID_CODEPAGE_UTF8));
    ClickOn(WinWindowFromID(dialog, DID_CODEPAGE_850));
    ClickOn(WinWindowFromID(dialog, DID_OK));
    // This time the 850 button was pressed, so 850 is written although the record began with 0.
    // Unlike the loop above, the code page was touched.
    EXPECT_EQ(record.fAttrs.usCodePage, 850);
    // The Apply had written another face; Reset put the first one back in the lists, and OK writes
    // what the lists show.
    EXPECT_STREQ(record.fAttrs.szFacename, "Terminus");
}

TEST_F(FontDialogTest, ApplyKeepsItOpenResetGoesBackCancelKeepsWhatWasApplied) {
    FONTDLG record = Record(FNTS_MODELESS | FNTS_INITFROMFATTRS | FNTS_APPLYBUTTON | FNTS_RESETBUTTON);
    HWND dialog = OpenModeless(record);
    ASSERT_NE(dialog, 0u);
    // The attributes are all zero here, so the dialog starts at the default font; Reset has to
    // come back to this family, with "Normal" and "10".
    EXPECT_EQ(SelectedText(dialog, DID_NAME), "DejaVu Sans");

    Choose(dialog, "DejaVu Sans Mono", "Bold", "12");
    ClickOn(WinWindowFromID(dialog, DID_APPLY_BUTTON));
    EXPECT_TRUE(WinIsWindowVisible(dialog)) << "Apply keeps the dialog open";
    EXPECT_EQ(record.lReturn, DID_APPLY_BUTTON);
    EXPECT_STREQ(record.fAttrs.szFacename, "DejaVu Sans Mono");
    EXPECT_EQ(record.fAttrs.fsSelection, FATTR_SEL_BOLD);
    // A copy to hold against the record after Reset and again after Cancel.
    const FATTRS applied = record.fAttrs;

    // A third choice that is not applied, so Reset has three states to tell apart: the start, the
    // last Apply and what the lists show now.
    Choose(dialog, "DejaVu Serif", "Italic", "20");
    ClickOn(WinWindowFromID(dialog, DID_RESET_BUTTON));
    EXPECT_EQ(SelectedText(dialog, DID_NAME), "DejaVu Sans") << "Reset goes back to the start, not to the last Apply";
    EXPECT_EQ(SelectedText(dialog, DID_STYLE), "Normal");
    EXPECT_EQ(SelectedText(dialog, DID_SIZE), "10");
    EXPECT_EQ(std::memcmp(&record.fAttrs, &applied, sizeof applied), 0) << "Reset writes nothing";

    ClickOn(WinWindowFromID(dialog, DID_CANCEL));
    EXPECT_FALSE(WinIsWindow(0, dialog));
    // Replaces the DID_APPLY_BUTTON that Apply had left, although the attributes stay as applied.
    EXPECT_EQ(record.lReturn, DID_CANCEL);
    EXPECT_EQ(std::memcmp(&record.fAttrs, &applied, sizeof applied), 0) << "Cancel keeps what Apply wrote";
    // Cancel closes by way of WM_CLOSE, and the hook sees that message before the window is
    // destroyed.
    EXPECT_EQ(Sequence({WM_INITDLG, WM_CLOSE, WM_DESTROY}), (std::vector<ULONG>{WM_INITDLG, WM_CLOSE, WM_DESTROY}));
}

TEST_F(FontDialogTest, TheHookHearsEveryMessageFirst) {
    FONTDLG record = Record(FNTS_MODELESS);
    HWND dialog = OpenModeless(record);
    ASSERT_NE(dialog, 0u);
    std::vector<HookEvent> events = Events();
    auto init = std::find_if(events.begin(), events.end(), [](const HookEvent& e) { return e.msg == WM_INITDLG; });
    ASSERT_NE(init, events.end());
    // The hook reads the word before the default procedure has run, so the pointer must already be
    // there and must be the caller's record itself.
    EXPECT_EQ(init->userWord, &record) << "the record is in QWL_USER when WM_INITDLG arrives";
    EXPECT_EQ(init->namesBefore, 0) << "the dialog fills its lists only when the hook passes WM_INITDLG on";
    EXPECT_GT(ListItems(dialog, DID_NAME).size(), 3u);

    // A Cancel the hook keeps to itself does nothing.
    swallowCancel = true;
    ClickOn(WinWindowFromID(dialog, DID_CANCEL));
    EXPECT_TRUE(WinIsWindowVisible(dialog));
    // Still the 0 that the record was created with, so no button has been noted as the answer.
    EXPECT_EQ(record.lReturn, 0);
    swallowCancel = false;

    // OK: the command, then the close through the hook, then the end.
    ClickOn(WinWindowFromID(dialog, DID_OK));
    EXPECT_FALSE(WinIsWindow(0, dialog));
    // A new snapshot is needed, as the earlier one was taken before either button was clicked.
    events = Events();
    std::vector<ULONG> tail;
    // Commands are matched by their id, which leaves the swallowed Cancel out, so only the
    // messages of the OK remain.
    for (const HookEvent& e : events)
        if ((e.msg == WM_COMMAND && e.command == DID_OK) || e.msg == WM_CLOSE || e.msg == WM_DESTROY)
            tail.push_back(e.msg);
    EXPECT_EQ(tail, (std::vector<ULONG>{WM_COMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(record.lReturn, DID_OK);
}

TEST_F(FontDialogTest, TheFamilyNameFitsTheBuffer) {
    FONTDLG record = Record(FNTS_MODELESS);
    // Eight bytes hold seven characters and the closing zero, so "DejaVu Sans Mono" is cut to
    // "DejaVu " with its space.
    record.usFamilyBufLen = 8;
    HWND dialog = OpenModeless(record);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(SelectItem(dialog, DID_NAME, "DejaVu Sans Mono"));
    ClickOn(WinWindowFromID(dialog, DID_OK));
    EXPECT_STREQ(familyName_, "DejaVu ");
    // Index 7 is the last byte the dialog may use; index 8 must still hold the filler from SetUp.
    EXPECT_EQ(familyName_[8], '#') << "nothing written past usFamilyBufLen";
    // The face name has its own array in the attributes, so the short family buffer must not cut
    // it.
    EXPECT_STREQ(record.fAttrs.szFacename, "DejaVu Sans Mono");
}

TEST_F(FontDialogTest, TheFlagsChooseTheButtonsAndTheyCloseUp) {
    struct Case {
        ULONG fl;
        std::vector<USHORT> shown;  // left to right
    };
    // The buttons are listed in the order they should stand on the screen, since their positions
    // are collected in this order.
    const Case cases[] = {
        {0, {DID_OK, DID_CANCEL}},
        {FNTS_APPLYBUTTON | FNTS_RESETBUTTON, {DID_OK, DID_APPLY_BUTTON, DID_RESET_BUTTON, DID_CANCEL}},
        {FNTS_HELPBUTTON, {DID_OK, DID_CANCEL, DID_HELP_BUTTON}},
    };
    for (const Case& c : cases) {
        FONTDLG record = Record(FNTS_MODELESS | c.fl);
        HWND dialog = OpenModeless(record);
        ASSERT_NE(dialog, 0u);
        std::vector<LONG> xs;
        for (USHORT id : {DID_OK, DID_APPLY_BUTTON, DID_RESET_BUTTON, DID_CANCEL, DID_HELP_BUTTON}) {
            HWND button = WinWindowFromID(dialog, id);
            bool wanted = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
            // A button that does not exist and one that is merely hidden both count as not shown.
            EXPECT_EQ(button != 0 && WinIsWindowVisible(button), wanted) << "fl " << c.fl << " button " << id;
        }
        for (USHORT id : c.shown) {
            SWP swp;
            WinQueryWindowPos(WinWindowFromID(dialog, id), &swp);
            xs.push_back(swp.x);
        }
        // Each gap is held against the first one. With two buttons there is one gap and the loop
        // does not run; with four, the second and third gaps are compared. Every case lists at
        // least two, so xs[1] exists.
        for (size_t i = 2; i < xs.size(); ++i)
            EXPECT_EQ(xs[i] - xs[i - 1], xs[1] - xs[0]) << "fl " << c.fl << ": evenly spaced, no gaps";
        // Equal gaps could also be zero or run to the left; this makes sure they run to the right.
        EXPECT_GT(xs[1], xs[0]);
        ClickOn(WinWindowFromID(dialog, DID_CANCEL));
    }
}

TEST_F(FontDialogTest, CentredOnTheOwnersFrame) {
    HWND owner = MakeOwnerFrame(100, 200, 700, 500);
    FONTDLG record = Record(FNTS_MODELESS | FNTS_CENTER);
    // The owner passed in is the client, but the position is checked against the frame around it.
    // The two have different centres as soon as the frame has a title bar.
    HWND dialog = OpenModeless(record, WinWindowFromID(owner, FID_CLIENT));
    ASSERT_NE(dialog, 0u);
    SWP d, o;
    WinQueryWindowPos(dialog, &d);
    WinQueryWindowPos(owner, &o);
    EXPECT_NEAR(d.x + d.cx / 2, o.x + o.cx / 2, 1);
    EXPECT_NEAR(d.y + d.cy / 2, o.y + o.cy / 2, 1);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);
    ClickOn(WinWindowFromID(dialog, DID_CANCEL));
}

TEST_F(FontDialogTest, ModalReturnsWhatClosedIt) {
    struct Case {
        bool pressEscape;
        LONG expected;
    };
    for (const Case& c : {Case{false, DID_OK}, Case{true, DID_CANCEL}}) {
        // No FNTS_MODELESS, so the call lasts as long as the dialog does. It is posted to keep
        // this thread free to answer the dialog.
        FONTDLG record = Record(0);
        std::atomic<HWND> result{0};
        std::atomic<bool> done{false};
        // The lambda uses variables of this round by reference, so the round must not end before
        // the wait on done below has succeeded.
        ui_.Post([&] {
            result = WinFontDlg(HWND_DESKTOP, 0, &record);
            // Set last, so that once done is seen the result and the record are complete.
            done = true;
        });
        HWND dialog = 0;
        // The handle cannot come from the call, which has not returned yet. Instead the top-level
        // windows are searched for one that has the sample window as a child, and the predicate
        // stores it through the pointer.
        ASSERT_TRUE(layer_testing::WaitFor(
            [](void* p) {
                for (HWND h : layer_testing::TopLevelWindows())
                    if (WinWindowFromID(h, DID_SAMPLE)) return (*static_cast<HWND*>(p) = h) != 0;
                return false;
            },
            &dialog));
        EXPECT_FALSE(done) << "a modal dialog keeps the call waiting";
        if (c.pressEscape)
            layer_testing::PressKey(VK_ESC);
        else
            ClickOn(WinWindowFromID(dialog, DID_OK));
        ASSERT_TRUE(layer_testing::WaitFor([](void* p) { return static_cast<std::atomic<bool>*>(p)->load(); }, &done));
        // A modal call returns the id of the button that closed it in place of a window handle,
        // the same value as lReturn.
        EXPECT_EQ(static_cast<LONG>(result.load()), c.expected);
        EXPECT_EQ(record.lReturn, c.expected);
        EXPECT_FALSE(WinIsWindow(0, dialog));
    }
}

TEST_F(FontDialogTest, TheSampleShowsTheRecordsColoursAndFollowsThem) {
    FONTDLG record = Record(FNTS_MODELESS | FNTS_INITFROMFATTRS);
    record.clrFore = CLR_RED;
    record.clrBack = CLR_YELLOW;
    HWND dialog = OpenModeless(record);
    ASSERT_NE(dialog, 0u);
    // A large size gives the sample letters broad strokes, so that enough pixels have the pure
    // text colour.
    ASSERT_TRUE(SelectItem(dialog, DID_SIZE, "24"));
    HWND sample = WinWindowFromID(dialog, DID_SAMPLE);
    ASSERT_NE(sample, 0u);

    // Takes a new image on each call and leaves out 2 pixels on every side, so the border does not
    // count towards either colour.
    auto count = [&](ULONG rgb) {
        WindowImage image(sample);
        return image.Count(RECTL{2, 2, image.Width() - 2, image.Height() - 2}, rgb);
    };
    EXPECT_GT(count(0xFFFF00), 0) << "background in clrBack";
    EXPECT_GT(count(0xFF0000), 20) << "text in clrFore";
    layer_testing::SnapshotWindow(dialog, SnapshotPath("font-dialog.png"));

    // Whoever changes the record's colours invalidates the sample.
    ui_.Run([&] {
        // Changed on the dialog's own thread, together with the invalidation, so that no painting
        // can fall between the two.
        record.clrBack = CLR_BLUE;
        WinInvalidateRect(sample, nullptr, FALSE);
    });
    layer_testing::WaitIdle();
    // The old background must be gone entirely; a partial repaint would leave some yellow behind.
    EXPECT_EQ(count(0xFFFF00), 0);
    EXPECT_GT(count(0x0000FF), 0);
    ClickOn(WinWindowFromID(dialog, DID_CANCEL));
}
