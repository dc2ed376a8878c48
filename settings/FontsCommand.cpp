// The Fonts command, the font dialog's hook, the subclass of its sample
// window and the client's handling of a dropped colour. A background colour
// dropped on the client becomes the view's background; one dropped on the
// dialog's sample becomes the colour of the characters.
#include "settings/FontsCommand.h"

#include <cstring>

#include "app/AppState.h"
#include "settings/DisplaySettings.h"

FONTDLG fontDialogData;
HWND fontSampleWindow = 0;

namespace {

PFNWP previousSampleProc = nullptr;  // the sample window's procedure before FontSampleProc
FONTDLG* dialogRecord = nullptr;     // the record as the hook found it in QWL_USER
HWND fontDialogFrame = 0;            // the open font dialog, brought forward by a second Fonts command

FONTDLG* Record() { return dialogRecord ? dialogRecord : &fontDialogData; }

// The colour of a dropped parameter as an index; false when there is none.
// An RGB colour becomes the nearest index; an index is taken as it is.
bool DroppedColour(HWND window, ULONG id, HPS hps, LONG* index) {
    ULONG found = 0;
    LONG value = 0;
    if (id == PP_BACKGROUNDCOLORINDEX) {
        WinQueryPresParam(window, id, 0, &found, sizeof value, &value, QPF_NOINHERIT);
        if (!found) return false;
        *index = value;
        return true;
    }
    WinQueryPresParam(window, id, 0, &found, sizeof value, &value, QPF_NOINHERIT | QPF_PURERGBCOLOR);
    if (!found) return false;
    *index = GpiQueryColorIndex(hps, 0, value);
    return true;
}

}  // namespace

void OpenFontDialog() {
    // One font dialog: a second Fonts command brings it forward rather than
    // rebuilding the record the open dialog still works on.
    if (fontSampleWindow && WinIsWindow(anchorBlock, fontDialogFrame)) {
        WinSetWindowPos(fontDialogFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
        return;
    }
    DisplaySettings.fontFamilyName[0] = 0;
    std::memset(&fontDialogData, 0, sizeof fontDialogData);
    fontDialogData.cbSize = sizeof(FONTDLG);
    fontDialogData.hpsScreen = WinGetPS(clientWindow);
    fontDialogData.pfnDlgProc = FontDlgHookProc;
    fontDialogData.pszFamilyname = DisplaySettings.fontFamilyName;
    fontDialogData.usFamilyBufLen = sizeof DisplaySettings.fontFamilyName;
    fontDialogData.fl = FNTS_CENTER | FNTS_APPLYBUTTON | FNTS_RESETBUTTON | FNTS_MODELESS | FNTS_INITFROMFATTRS;
    fontDialogData.clrFore = DisplaySettings.foregroundColor;
    fontDialogData.clrBack = DisplaySettings.backgroundColor;
    std::memcpy(&fontDialogData.fAttrs, &DisplaySettings.textFont, sizeof(FATTRS));
    fontDialogFrame = WinFontDlg(HWND_DESKTOP, clientWindow, &fontDialogData);
    if (!fontDialogFrame && fontDialogData.hpsScreen) {
        // No dialog will ever close and give the presentation space back.
        WinReleasePS(fontDialogData.hpsScreen);
        fontDialogData.hpsScreen = 0;
        fontSampleWindow = 0;
    }
}

MRESULT FontDlgHookProc(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
    switch (message) {
    case WM_INITDLG:
        fontSampleWindow = WinWindowFromID(window, DID_SAMPLE);
        previousSampleProc = WinSubclassWindow(fontSampleWindow, FontSampleProc);
        dialogRecord = static_cast<FONTDLG*>(WinQueryWindowPtr(window, QWL_USER));
        return WinDefFontDlgProc(window, message, mp1, mp2);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == DID_APPLY_BUTTON) {
            WinDefFontDlgProc(window, message, mp1, mp2);
            // The family name arrived through pszFamilyname; textFont alone
            // decides the font (the point size is not used).
            std::memcpy(&DisplaySettings.textFont, &Record()->fAttrs, sizeof(FATTRS));
            WinPostMsg(clientWindow, UM_REFRESH, 0, 0);
            return 0;
        }
        break;
    case WM_CLOSE:
        fontSampleWindow = 0;
        // Cleared, so that a second close cannot release a space that by then
        // belongs to someone else.
        if (Record()->hpsScreen) WinReleasePS(Record()->hpsScreen);
        Record()->hpsScreen = 0;
        break;
    default: break;
    }
    return WinDefFontDlgProc(window, message, mp1, mp2);
}

MRESULT FontSampleProc(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
    const ULONG id = LONGFROMMP(mp1);
    if (message != WM_PRESPARAMCHANGED || (id != PP_BACKGROUNDCOLOR && id != PP_BACKGROUNDCOLORINDEX))
        return previousSampleProc ? previousSampleProc(window, message, mp1, mp2)
                                  : WinDefWindowProc(window, message, mp1, mp2);
    HPS hps = WinGetPS(window);
    DroppedColour(window, id, hps, &DisplaySettings.foregroundColor);
    Record()->clrFore = DisplaySettings.foregroundColor;
    Record()->clrBack = DisplaySettings.backgroundColor;
    WinInvalidateRect(window, nullptr, FALSE);
    WinPostMsg(clientWindow, UM_REFRESH, 0, 0);
    WinReleasePS(hps);
    return 0;
}

MRESULT ClientColourDrop(HWND window, ULONG parameterId) {
    RepaintPending = true;
    if (parameterId != PP_BACKGROUNDCOLOR && parameterId != PP_BACKGROUNDCOLORINDEX) {
        // A foreground colour or a font means nothing to the view.
        RepaintPending = false;
        return 0;
    }
    HPS hps = WinGetPS(window);
    DroppedColour(window, parameterId, hps, &DisplaySettings.backgroundColor);
    WinQueryWindowRect(window, &clientRect);
    WinFillRect(hps, &clientRect, DisplaySettings.backgroundColor);
    WinReleasePS(hps);
    if (fontSampleWindow) {
        fontDialogData.clrBack = DisplaySettings.backgroundColor;
        WinInvalidateRect(fontSampleWindow, nullptr, FALSE);
    }
    return 0;
}
