// The Statistics and Product Information dialogs, both modal on the main
// thread. Statistics shows a snapshot taken when it opens.
#include "help/InfoDialogs.h"

#include <cstdio>

#include "app/AppState.h"
#include "app/Resources.h"
#include "document/FileBuffer.h"
#include "help/Help.h"
#include "search/SeekDialog.h"
#include "view/ViewState.h"

// Both dialogs show this string: Statistics puts "Ver " in front of it, About shows it bare. With
// the prefix it takes 17 characters and a terminator, so version[32] in InitStatistics leaves room
// for a longer one.
const char versionText[] = "V2.00.12.C.5F";

namespace {

void InitStatistics(HWND dialog) {
    CentreDialog(dialog);
    // "%#.8x" writes zero as "00000000", without the "0x" of other values.
    char actual[16], allocated[16], version[32];
    // The cast gives %x the unsigned int it requires. A size of 0x1234 comes out as "0x00001234",
    // ten characters and a terminator in a buffer of 16.
    std::snprintf(actual, sizeof actual, "%#.8x", static_cast<unsigned>(FileBuffer.dataSize));
    std::snprintf(allocated, sizeof allocated, "%#.8x", static_cast<unsigned>(FileBuffer.committedSize));
    std::snprintf(version, sizeof version, "Ver %s", versionText);
    WinSetDlgItemText(dialog, IDC_STAT_ACTUAL, actual);
    WinSetDlgItemText(dialog, IDC_STAT_ALLOCATED, allocated);
    WinSetDlgItemText(dialog, IDC_STAT_VERSION, version);
    WinSetDlgItemText(dialog, IDC_STAT_MODE, ViewState.mode == ViewMode::Text ? "ASCII mode" : "HEX mode");
    WinSetDlgItemText(dialog, IDC_STAT_FILENAME, fileName);
}

// A one-pixel sunken frame just outside a control.
void FramePane(HPS hps, HWND dialog, USHORT id) {
    SWP swp;
    // An id that has no window in the dialog draws no frame.
    if (!WinQueryWindowPos(WinWindowFromID(dialog, id), &swp)) return;
    // A control at (10, 20) of 100 by 50 pixels gives the rectangle 9, 19, 111, 71, so the border
    // lies outside the control and is not covered by it.
    RECTL r{swp.x - 1, swp.y - 1, swp.x + swp.cx + 1, swp.y + swp.cy + 1};
    WinDrawBorder(hps, &r, 1, 1, CLR_DARKGRAY, CLR_WHITE, DB_DEPRESSED);
}

void PaintAbout(HWND dialog) {
    HPS hps = WinBeginPaint(dialog, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(dialog, &r);
    // The fill covers the whole dialog, so it has to come before the border and the two pane
    // frames.
    WinFillRect(hps, &r, CLR_PALEGRAY);
    WinDrawBorder(hps, &r, WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME), WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME),
                  SYSCLR_ACTIVETITLE, 0, DB_PATCOPY);
    FramePane(hps, dialog, IDC_ABOUT_UPPER);
    FramePane(hps, dialog, IDC_ABOUT_LOWER);
    WinSetDlgItemText(dialog, IDC_ABOUT_VERSION, versionText);
    WinEndPaint(hps);
}

}  // namespace

MRESULT StatisticsDlgProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
    switch (message) {
    case WM_INITDLG: InitStatistics(dialog); return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: WinDismissDlg(dialog, 1); return 0;
        // Help topic 33 is asked for by its resource id. The dialog stays open, and
        // SendHelpMessage creates the help instance if there is none yet.
        case IDC_STAT_HELP: SendHelpMessage(HM_DISPLAY_HELP, MPFROMSHORT(33), MPFROMSHORT(HM_RESOURCEID)); return 0;
        default: break;
        }
        return WinDefDlgProc(dialog, message, mp1, mp2);
    default: return WinDefDlgProc(dialog, message, mp1, mp2);
    }
}

MRESULT AboutDlgProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
    switch (message) {
    case WM_INITDLG:
        CentreDialog(dialog);
        WinSetDlgItemText(dialog, IDC_ABOUT_VERSION, versionText);
        return 0;
    case WM_PAINT: PaintAbout(dialog); return 0;
    // The command's id is not looked at, so Escape, which arrives as DID_CANCEL, closes the dialog
    // just as OK does.
    case WM_COMMAND: WinDismissDlg(dialog, 1); return 0;
    default: return WinDefDlgProc(dialog, message, mp1, mp2);
    }
}
