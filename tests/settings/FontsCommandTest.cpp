// The Fonts command and dropped colours, through the real program on the
// headless display: the font dialog opened from the menu, colours dragged
// from the colour palette onto the view and onto the dialog's sample.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "app/AppState.h"
#include "settings/DisplaySettings.h"
#include "settings/FontsCommand.h"
#include "stddlg/ColourPalette.h"
#include "stddlg/FontDialogTestImage.h"
#include "stddlg/FontDialogTestThread.h"
#include "stddlg/PaletteSwatches.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

using namespace testsupport;
using stddlg::ColourPalette;

namespace {

constexpr ULONG kYellow = 0xFFFF00;
constexpr ULONG kRed = 0xFF0000;

// Atomic, so that the window procedure may count on one thread while the test body reads on
// another.
std::atomic<int> clientPaints{0};
// The procedure that CountingProc stands in front of, as returned by WinSubclassWindow. It stays
// null until a test subclasses the client.
PFNWP clientProc = nullptr;

// Counts paint messages and passes every message on unchanged, so the client behaves as it does
// without the counter.
MRESULT CountingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) ++clientPaints;
    return clientProc(hwnd, msg, mp1, mp2);
}

// Drags the swatch of that colour from the palette to a point of the screen.
void DropColour(ULONG rgb, POINTL to, ULONG kc = 0) { stddlgtest::DragSwatch(stddlgtest::SwatchOf(rgb), to, kc); }

int CountPixels(HWND hwnd, RECTL area, ULONG rgb) { return stddlgtest::WindowImage(hwnd).Count(area, rgb); }

// Runs the whole program on a two-line text for each test. The tests read the program's own
// globals, such as DisplaySettings, fontDialogData and fontSampleWindow, directly, so input has to
// be followed by a wait before anything is checked.
class FontDialogCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the program starts, so that it finds this test's own profile folder from the
        // beginning.
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        // The record is a global that outlives a test, so colours and fonts left by an earlier one
        // are cleared here.
        DisplaySettings = DisplaySettingsRecord{};
        run_ =
            std::make_unique<ProgramRun>(std::vector<std::string>{WriteFile("text.txt", "hello world\nsecond line\n")});
        ASSERT_TRUE(run_->Running());
        // Out of each other's way: the program's frame on the left, the
        // dialog at the bottom right, the palette at the top right.
        WinSetWindowPos(run_->Frame(), HWND_TOP, 0, 300, 700, 600, SWP_MOVE | SWP_SIZE);
        layer_testing::WaitIdle();
    }
    void TearDown() override {
        // run_ is still null if SetUp stopped before it created the program; otherwise the program
        // has to end with code 0.
        if (run_) {
            EXPECT_EQ(run_->Close(), 0);
        }
        run_.reset();
    }

    // The Fonts command from the menu; the dialog's frame.
    HWND OpenFonts() {
        // Goes through the keyboard: Alt+O opens the menu and the letter t picks the command. The
        // keys need the program's frame to be the active window.
        PressAltLetter('o');
        layer_testing::InjectChar('t');
        // If the dialog is already open this condition holds at once, and it is the WaitIdle after
        // it that gives the second command time to act. If no dialog appears, the method returns 0
        // and the caller's assertion stops the test.
        WaitUntil([] { return fontSampleWindow != 0; });
        layer_testing::WaitIdle();
        return fontSampleWindow ? WinQueryWindow(fontSampleWindow, QW_PARENT) : 0;
    }

    void MoveDialogAside(HWND dialog) {
        SWP swp;
        WinQueryWindowPos(dialog, &swp);
        // Window coordinates grow upwards from the bottom left, so y = 0 is the bottom of the
        // screen. On a screen 1024 wide, a dialog 400 wide goes to x = 624. With SWP_MOVE alone
        // the zero width and height are ignored.
        WinSetWindowPos(dialog, HWND_TOP, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - swp.cx, 0, 0, 0, SWP_MOVE);
        layer_testing::WaitIdle();
    }

    void OpenPalette() {
        // Posted rather than sent, so the call returns before the palette exists and the wait
        // below is needed.
        WinPostMsg(run_->Frame(), WM_SYSCOMMAND, MPFROMSHORT(SC_COLOURPALETTE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        WaitUntil([] { return ColourPalette::Client() != 0; });
        HWND palette = WinQueryWindow(ColourPalette::Client(), QW_PARENT);
        SWP swp;
        WinQueryWindowPos(palette, &swp);
        // Subtracting the palette's own size from the screen's puts its upper right corner in that
        // of the screen, clear of the dialog at the bottom.
        WinSetWindowPos(palette, HWND_TOP, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - swp.cx,
                        WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - swp.cy, 0, 0, SWP_MOVE);
        layer_testing::WaitIdle();
    }

    // A point of the client below the text.
    POINTL EmptyClientPoint() {
        // The text starts at the top of the client, so 20 pixels above its lower edge is
        // background. The mapping turns the point into screen coordinates, which the drag and the
        // click take.
        POINTL p{clientRect.xRight / 2, 20};
        WinMapWindowPoints(run_->Client(), HWND_DESKTOP, &p, 1);
        return p;
    }

    // The top 40 rows of the client, 200 pixels wide, where the text begins, in the client's own
    // coordinates.
    RECTL TextArea() { return RECTL{0, clientRect.yTop - 40, 200, clientRect.yTop}; }

    // The order of these members matters: home_ is built from temp_, and run_, declared last, is
    // destroyed first.
    testsupport::TempFolder temp_{"fontdlg"};
    const std::string home_ = temp_.path().string();  // the profile's folder for this test
    std::unique_ptr<ProgramRun> run_;                 // the program
};

}  // namespace

TEST_F(FontDialogCommand, TheCommandOpensTheModelessDialogOnTheRecordAndASecondBringsItForward) {
    HWND dialog = OpenFonts();
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(fontDialogData.cbSize, 168u);
    EXPECT_EQ(fontDialogData.fl, 0xF1u);
    EXPECT_EQ(fontDialogData.pfnDlgProc, &FontDlgHookProc);
    // This compares addresses, not text: the dialog's family name buffer is the one inside the
    // settings record itself.
    EXPECT_EQ(fontDialogData.pszFamilyname, DisplaySettings.fontFamilyName);
    EXPECT_EQ(fontDialogData.usFamilyBufLen, 32);
    EXPECT_NE(fontDialogData.hpsScreen, 0u);
    EXPECT_EQ(fontDialogData.clrFore, CLR_BLACK);
    EXPECT_EQ(fontDialogData.clrBack, CLR_WHITE);
    EXPECT_EQ(WinQueryWindowPtr(dialog, QWL_USER), &fontDialogData);
    EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(dialog, DID_APPLY_BUTTON)));
    EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(dialog, DID_RESET_BUTTON)));
    EXPECT_EQ(WinWindowFromID(dialog, DID_HELP_BUTTON), 0u);
    SWP d, f;
    WinQueryWindowPos(dialog, &d);
    WinQueryWindowPos(run_->Frame(), &f);
    // The halves are rounded down to whole pixels, so the two centres may differ by one.
    EXPECT_NEAR(d.x + d.cx / 2, f.x + f.cx / 2, 1) << "centred on the program's frame";
    EXPECT_NEAR(d.y + d.cy / 2, f.y + f.cy / 2, 1);

    // The program's window in front again, then Fonts once more.
    POINTL p = EmptyClientPoint();
    // The click makes the program's frame active again; without it the menu keys below would go to
    // the dialog.
    layer_testing::Click(p.x, p.y);
    layer_testing::WaitIdle();
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), run_->Frame());
    // Kept so that a second dialog would show up as a different sample window.
    HWND sample = fontSampleWindow;
    EXPECT_EQ(OpenFonts(), dialog);
    EXPECT_EQ(fontSampleWindow, sample) << "the same dialog, not a second one";
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);

    stddlgtest::ClickOn(WinWindowFromID(dialog, DID_CANCEL));
    EXPECT_EQ(fontSampleWindow, 0u);
    EXPECT_FALSE(WinIsWindow(0, dialog));
    EXPECT_EQ(fontDialogData.hpsScreen, 0u) << "the presentation space went back at the close";
}

// One drop on the view has to reach four places: the settings record, the dialog's record, the
// view's pixels and the sample's pixels.
TEST_F(FontDialogCommand, ABackgroundDroppedOnTheViewRecoloursItAndTheOpenSample) {
    HWND dialog = OpenFonts();
    ASSERT_NE(dialog, 0u);
    MoveDialogAside(dialog);
    OpenPalette();

    DropColour(kYellow, EmptyClientPoint());
    EXPECT_EQ(DisplaySettings.backgroundColor, CLR_YELLOW);
    EXPECT_EQ(DisplaySettings.foregroundColor, CLR_BLACK);
    EXPECT_EQ(fontDialogData.clrBack, CLR_YELLOW);
    RECTL client = clientRect;
    // The rectangle is 10 wide and 20 high with its right and top edges excluded, so 200 means
    // that every pixel in it is yellow.
    EXPECT_EQ(CountPixels(run_->Client(), RECTL{client.xRight / 2 - 5, 10, client.xRight / 2 + 5, 30}, kYellow), 200)
        << "the view's background";
    EXPECT_EQ(layer_testing::WindowPixel(run_->Client(), 150, client.yTop - 3), kYellow) << "beside the text too";
    EXPECT_EQ(layer_testing::WindowPixel(fontSampleWindow, 3, 3), kYellow) << "the sample's background";
    layer_testing::SnapshotScreen(std::string(MOXTII_BINARY_DIR) + "/font-dialog-program.png");

    stddlgtest::ClickOn(WinWindowFromID(dialog, DID_CANCEL));
    EXPECT_EQ(DisplaySettings.backgroundColor, CLR_YELLOW) << "Cancel keeps a dropped colour";
}

// A plain drop sets the background parameter of the window it lands on, but on the sample the
// program takes it as the colour of the characters.
TEST_F(FontDialogCommand, ABackgroundDroppedOnTheSampleColoursTheCharactersAtOnceAndCancelKeepsIt) {
    HWND dialog = OpenFonts();
    ASSERT_NE(dialog, 0u);
    MoveDialogAside(dialog);
    OpenPalette();
    // With no red there beforehand, red pixels found later come from the drop.
    ASSERT_EQ(CountPixels(run_->Client(), TextArea(), kRed), 0);

    DropColour(kRed, stddlgtest::ScreenCentre(fontSampleWindow));
    EXPECT_EQ(DisplaySettings.foregroundColor, CLR_RED);
    EXPECT_EQ(DisplaySettings.backgroundColor, CLR_WHITE);
    EXPECT_EQ(fontDialogData.clrFore, CLR_RED);
    // Only a lower bound, since the exact number of red pixels depends on how the characters are
    // drawn.
    EXPECT_GT(CountPixels(run_->Client(), TextArea(), kRed), 20) << "the view's characters, before OK or Apply";
    RECTL s;
    WinQueryWindowRect(fontSampleWindow, &s);
    EXPECT_GT(CountPixels(fontSampleWindow, s, kRed), 20) << "the sample's characters";
    EXPECT_EQ(layer_testing::WindowPixel(fontSampleWindow, 3, 3), 0xFFFFFFu)
        << "the sample keeps the view's background";

    stddlgtest::ClickOn(WinWindowFromID(dialog, DID_CANCEL));
    EXPECT_EQ(DisplaySettings.foregroundColor, CLR_RED);
    EXPECT_GT(CountPixels(run_->Client(), TextArea(), kRed), 20);
    // An all-zero font record means that none is chosen, so this shows that a colour drop leaves
    // the font alone.
    const FATTRS zero{};
    EXPECT_EQ(std::memcmp(&DisplaySettings.textFont, &zero, sizeof zero), 0) << "no font was chosen";
}

TEST_F(FontDialogCommand, ApplyThenCancelKeepsTheAppliedFont) {
    HWND dialog = OpenFonts();
    ASSERT_NE(dialog, 0u);
    MoveDialogAside(dialog);
    // The number of black pixels serves as a fingerprint of the drawn text, to be compared after
    // Apply.
    const int blackBefore = CountPixels(run_->Client(), TextArea(), 0x000000);
    ASSERT_GT(blackBefore, 0);

    // Selects the list item whose text matches exactly, as a user would. It returns false when
    // there is none, so a font, style or size that is not offered fails the assertion at the call.
    auto select = [&](USHORT id, const char* text) {
        char item[64];
        LONG n = static_cast<LONG>(LONGFROMMR(WinSendDlgItemMsg(dialog, id, LM_QUERYITEMCOUNT, 0, 0)));
        for (LONG i = 0; i < n; ++i) {
            WinSendDlgItemMsg(dialog, id, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof item),
                              MPFROMP(item));
            if (std::strcmp(item, text) == 0) {
                WinSendDlgItemMsg(dialog, id, LM_SELECTITEM, MPFROMLONG(static_cast<ULONG>(i)), MPFROMLONG(TRUE));
                layer_testing::WaitIdle();
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(select(DID_NAME, "DejaVu Sans Mono"));
    ASSERT_TRUE(select(DID_STYLE, "Bold"));
    ASSERT_TRUE(select(DID_SIZE, "14"));
    stddlgtest::ClickOn(WinWindowFromID(dialog, DID_APPLY_BUTTON));
    EXPECT_TRUE(WinIsWindowVisible(dialog));
    EXPECT_STREQ(DisplaySettings.textFont.szFacename, "DejaVu Sans Mono");
    EXPECT_EQ(DisplaySettings.textFont.fsSelection, FATTR_SEL_BOLD);
    EXPECT_EQ(std::memcmp(&DisplaySettings.textFont, &fontDialogData.fAttrs, sizeof(FATTRS)), 0);
    EXPECT_STREQ(DisplaySettings.fontFamilyName, "DejaVu Sans Mono");
    EXPECT_NE(CountPixels(run_->Client(), TextArea(), 0x000000), blackBefore) << "the view shows the new font";
    // A copy, because the record itself is what a wrong Cancel would change.
    const FATTRS applied = DisplaySettings.textFont;

    // Selected but never applied, so that Cancel has a pending choice to discard.
    ASSERT_TRUE(select(DID_NAME, "DejaVu Serif"));
    stddlgtest::ClickOn(WinWindowFromID(dialog, DID_CANCEL));
    EXPECT_FALSE(WinIsWindow(0, dialog));
    EXPECT_EQ(std::memcmp(&DisplaySettings.textFont, &applied, sizeof applied), 0) << "Cancel keeps the applied font";
}

// A foreground colour or a font dropped on the client means nothing to the
// view; a font dropped on the sample goes to the sample's own procedure.
TEST_F(FontDialogCommand, AForegroundOrAFontDroppedChangesNothingAndTheClientDoesNotRepaint) {
    HWND dialog = OpenFonts();
    ASSERT_NE(dialog, 0u);
    MoveDialogAside(dialog);
    OpenPalette();
    const DisplaySettingsRecord before = DisplaySettings;
    // Subclassed only after the dialog and the palette are in place, so that paints caused by
    // opening and moving them are not counted.
    clientProc = WinSubclassWindow(run_->Client(), CountingProc);
    clientPaints = 0;

    // With Ctrl held the drop sets the foreground parameter instead of the background.
    DropColour(kRed, EmptyClientPoint(), KC_CTRL);
    ULONG found = 0, value = 0;
    // QPF_NOINHERIT keeps an owner's colour from answering here, so a value found was set on the
    // client itself. Without this check, a drop that missed the window would pass the test too.
    WinQueryPresParam(run_->Client(), PP_FOREGROUNDCOLOR, 0, &found, sizeof value, &value, QPF_NOINHERIT);
    EXPECT_EQ(found, static_cast<ULONG>(PP_FOREGROUNDCOLOR)) << "the drop reached the client";
    char font[] = "12.Helvetica";
    WinSetPresParam(run_->Client(), PP_FONTNAMESIZE, sizeof font, font);
    layer_testing::WaitIdle();
    EXPECT_EQ(clientPaints.load(), 0);
    EXPECT_FALSE(RepaintPending);

    WinSetPresParam(fontSampleWindow, PP_FONTNAMESIZE, sizeof font, font);
    layer_testing::WaitIdle();
    EXPECT_EQ(DisplaySettings.foregroundColor, before.foregroundColor);
    EXPECT_EQ(DisplaySettings.backgroundColor, before.backgroundColor);
    EXPECT_EQ(std::memcmp(&DisplaySettings.textFont, &before.textFont, sizeof(FATTRS)), 0);
    EXPECT_EQ(clientPaints.load(), 0) << "not even through UM_REFRESH";
    // The original procedure goes back before the dialog closes, so the client no longer depends
    // on the counter.
    WinSubclassWindow(run_->Client(), clientProc);
    stddlgtest::ClickOn(WinWindowFromID(dialog, DID_CANCEL));
}

namespace {

// A colour set on the view or on the dialog's sample as a presentation
// parameter, the way another program's palette may set it: as RGB or as an
// index of the colour table.
struct ParameterDrop {
    const char* name;
    bool onSample;  // on the font dialog's sample, else on the view
    ULONG id;       // PP_BACKGROUNDCOLOR or PP_BACKGROUNDCOLORINDEX
    LONG value;     // RGB or index
    LONG colour;    // the index the view then uses
    ULONG rgb;      // and its pixels
};

// Takes the running program and the helpers from the fixture and adds one ParameterDrop for each
// case.
class ColourParameter : public FontDialogCommand, public ::testing::WithParamInterface<ParameterDrop> {};

// Sets the parameter directly, without a palette or a drag. On the view it becomes the background,
// on the sample the foreground, and the other colour must keep its default.
TEST_P(ColourParameter, SetsTheViewsColour) {
    const ParameterDrop& c = GetParam();
    HWND dialog = OpenFonts();
    ASSERT_NE(dialog, 0u);
    MoveDialogAside(dialog);
    HWND target = c.onSample ? fontSampleWindow : run_->Client();
    // A local copy, since the case is const and the call takes a pointer to plain data.
    LONG value = c.value;
    WinSetPresParam(target, c.id, sizeof value, &value);
    layer_testing::WaitIdle();
    if (c.onSample) {
        EXPECT_EQ(DisplaySettings.foregroundColor, c.colour);
        EXPECT_EQ(DisplaySettings.backgroundColor, CLR_WHITE);
        EXPECT_EQ(fontDialogData.clrFore, c.colour);
        EXPECT_GT(CountPixels(run_->Client(), TextArea(), c.rgb), 20) << "the view's characters";
    } else {
        EXPECT_EQ(DisplaySettings.backgroundColor, c.colour);
        EXPECT_EQ(DisplaySettings.foregroundColor, CLR_BLACK);
        EXPECT_EQ(fontDialogData.clrBack, c.colour);
        EXPECT_EQ(layer_testing::WindowPixel(run_->Client(), clientRect.xRight / 2, 20), c.rgb)
            << "the view's background";
        EXPECT_EQ(layer_testing::WindowPixel(fontSampleWindow, 3, 3), c.rgb) << "the sample's background";
    }
    stddlgtest::ClickOn(WinWindowFromID(dialog, DID_CANCEL));
}

// RGB cases check the conversion to an index, as 0xFFFF00 becomes CLR_YELLOW; index cases must
// arrive unchanged and be painted in the listed RGB, as CLR_PALEGRAY is in 0xCCCCCC.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColourParameter,
    ::testing::Values(ParameterDrop{"ViewRgb", false, PP_BACKGROUNDCOLOR, 0xFFFF00, CLR_YELLOW, 0xFFFF00},
                      ParameterDrop{"ViewIndex", false, PP_BACKGROUNDCOLORINDEX, CLR_RED, CLR_RED, 0xFF0000},
                      ParameterDrop{"ViewIndexPaleGray", false, PP_BACKGROUNDCOLORINDEX, CLR_PALEGRAY, CLR_PALEGRAY,
                                    0xCCCCCC},
                      ParameterDrop{"SampleRgb", true, PP_BACKGROUNDCOLOR, 0x0000FF, CLR_BLUE, 0x0000FF},
                      ParameterDrop{"SampleIndex", true, PP_BACKGROUNDCOLORINDEX, CLR_RED, CLR_RED, 0xFF0000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
