// The dialog manager: dialogs built from templates (WinLoadDlg), run
// modally (WinDlgBox, WinProcessDlg) and dismissed (WinDismissDlg), the
// default dialog procedure (WinDefDlgProc) and the item calls.
//
// Building a dialog: the template's sizes are dialog units of the dialog
// font (kDialogFont, which the frame carries as its PP_FONTNAMESIZE for the
// controls to inherit): a horizontal unit is a quarter of its average character
// width, a vertical unit an eighth of its line height. (cx, cy) of the
// template is the client area; the frame adds its border and title bar.
// The frame stands at the template's (x, y) in its parent (the screen for
// a dialog of the desktop). Controls stand at their (x, y) from the
// client area's lower-left corner, in template order, each created over
// the ones before it; an entry field with ES_MARGIN grows by its margin
// on every side, so its text area is the template's rectangle. The dialog
// procedure subclasses the frame, then hears WM_INITDLG(focus candidate,
// creation data); when it answers FALSE the first item that takes the
// focus gets it. A template with WS_VISIBLE is shown and activated.
//
// A modal run disables the owner's top-level window, loops on the calling
// thread until WinDismissDlg, and gives the activation back to the owner.
// WM_QUIT ends it too: the run answers DID_ERROR and leaves WM_QUIT for
// the loop outside.
//
// Threads: a dialog belongs to the thread that built it; WinProcessDlg
// runs there. WinDismissDlg may come from another thread.
#pragma once

#include <string>
#include <vector>

#include "api.h"

namespace controls {

inline constexpr const char* kDialogFont = "10.Helvetica";

// Dialog units to pixels for one font.
struct DialogUnits {
    LONG charWidth = 0;   // average character width
    LONG lineHeight = 0;  // line height
    LONG X(LONG units) const { return units * charWidth / 4; }
    LONG Y(LONG units) const { return units * lineHeight / 8; }
    static DialogUnits ForFont(const std::string& fontNameSize);
};

class DialogBuilder {
public:
    DialogBuilder(HWND parent, HWND owner, PFNWP proc, const DLGTEMPLATEDEF& dialogTemplate, PVOID createParams)
        : parent_(parent), owner_(owner), proc_(proc), template_(dialogTemplate), createParams_(createParams) {}

    // The dialog frame, or 0 when it could not be made (or its procedure
    // destroyed it while it was being initialised).
    HWND Build();

private:
    HWND CreateFrame();
    void CreateItem(HWND frame, const DLGITEMDEF& item);
    // A PRESPARAMS list for WinCreateWindow; the buffer keeps it.
    static std::vector<BYTE> PresParams(const PRESPARAMDEF* defs, ULONG count, const char* font);

    HWND parent_;                     // the dialog's parent (HWND_DESKTOP for a top-level dialog)
    HWND owner_;                      // its owner
    PFNWP proc_;                      // the dialog procedure, or null
    const DLGTEMPLATEDEF& template_;  // what to build
    PVOID createParams_;              // mp2 of WM_INITDLG
    DialogUnits units_;               // the dialog font's units
    LONG border_ = 0;                 // the frame's border, pixels
};

}  // namespace controls
