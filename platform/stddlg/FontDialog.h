// The standard font dialog: a dialog from the layer's own template (module
// kFontDialogModule, id DID_FONT_DIALOG) with lists of families, styles and
// sizes, the code page (850 or UTF-8, fAttrs.usCodePage 1208), a sample,
// and OK, Apply, Reset, Cancel and Help buttons as the FONTDLG record asks.
//
// Message flow: the dialog's procedure is the record's pfnDlgProc (the
// hook), which sees every message first and passes what it does not
// consume to WinDefFontDlgProc, where the dialog's own behaviour lives.
// The record is in the dialog's QWL_USER window word from the first
// message on, so WM_INITDLG finds it there. OK and Apply write the choice
// into the record; OK and Cancel then close the dialog the way every
// close goes: WM_CLOSE through the hook, then the dialog is dismissed (a
// modal one) or hidden and destroyed (a modeless one, once the message that
// closed it has returned).
//
// Threads: a font dialog lives on the thread that opened it; its state is
// reached by its window handle under a lock of its own.
#pragma once

#include <memory>
#include <vector>

#include "api.h"
#include "stddlg/FontDialogCatalog.h"

namespace stddlg {

// The module handle under which the layer registers its dialog templates.
constexpr HMODULE kFontDialogModule = 0x46444C47;

class FontDialog {
public:
    explicit FontDialog(FONTDLG* record);

    // The state of the open font dialog, or null.
    static FontDialog* Of(HWND dialog);
    // Opens a dialog for the record (the body of WinFontDlg).
    static HWND Open(HWND parent, HWND owner, FONTDLG* record);
    // The dialog's procedure: binds the state, then hands every message to
    // the hook (or to WinDefFontDlgProc when there is none).
    static MRESULT DialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
    // WinDefFontDlgProc.
    MRESULT DefaultProc(ULONG msg, MPARAM mp1, MPARAM mp2);

private:
    static MRESULT SampleProc(HWND sample, ULONG msg, MPARAM mp1, MPARAM mp2);
    static void Bind(HWND dialog, std::unique_ptr<FontDialog> state);
    static void Forget(HWND dialog);

    // Before the hook sees WM_INITDLG: the buttons the flags ask for, the
    // sample's painting.
    void PrepareControls();
    // WM_INITDLG: the lists, from the record.
    void Initialise();
    void StartFrom(const FATTRS& attrs);
    void ShowFamilies();
    void ShowChoice();
    void FamilySelected();
    void StyleOrSizeSelected();
    void EmphasisClicked(USHORT id);
    void CodePageClicked(USHORT id);
    void WriteChoice(LONG result);
    void Close();
    void PaintSample(HWND sample);
    const FontFamilyEntry* FamilyOfAttributes(const FATTRS& attrs) const;
    LONG SelectedIndex(USHORT listId) const;

    FONTDLG* record_;                               // the caller's record (also in QWL_USER)
    HWND dialog_ = 0;                               // the dialog frame
    PFNWP sampleProc_ = nullptr;                    // the sample static's own procedure
    std::vector<const FontFamilyEntry*> families_;  // the family list, in list order
    std::vector<FontStyle> styles_;                 // the style list, in list order
    std::vector<double> sizes_;                     // the size list (points), in list order
    const FontFamilyEntry* family_ = nullptr;       // the family shown selected
    FontStyle style_ = kStyleNormal;                // the style shown selected
    double points_ = 0;                             // the size shown selected
    FATTRS initial_{};                              // what the dialog started with, for Reset
    FATTRS current_{};                              // the choice: what OK and Apply write
    bool syncing_ = false;                          // the lists are being set by the dialog, not the user
    bool resultSet_ = false;                        // OK or Cancel has set lReturn for the close
    bool closed_ = false;                           // WM_CLOSE has been handled
    bool modal_ = false;                            // run by WinProcessDlg
};

}  // namespace stddlg
