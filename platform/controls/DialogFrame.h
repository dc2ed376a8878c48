// The dialog's own window: a frame with a border (FS_DLGBORDER: the thick
// dialog border; FS_BORDER: one line) and, with FCF_TITLEBAR, a title bar
// child (id FID_TITLEBAR) that shows the window text and moves the dialog
// when dragged. Its client area, where the controls sit, is the rest; the
// default painting fills it with the dialog background
// (PP_BACKGROUNDCOLOR, else SYSCLR_DIALOGBACKGROUND).
//
// A dialog procedure subclasses this window, so it hears every message
// first; what it passes to WinDefDlgProc that is not dialog behaviour ends
// here (FrameProc), and what this does not handle in WinDefWindowProc.
//
// Focus: the frame gives the focus on to its items. When it gains the
// focus itself (activation with no item remembered) the focus goes to the
// item that had it last, or to the first item that takes it.
//
// Threads: everything runs on the thread of the dialog's window; the state
// table may be searched from any thread.
#pragma once

#include <memory>

#include "api.h"

namespace controls {

// One run of WinProcessDlg: it ends when done is set.
struct ModalLoop {
    bool done = false;           // WinDismissDlg or the dialog's destruction ended it
    ULONG result = DID_ERROR;    // the value given to WinDismissDlg
    ModalLoop* outer = nullptr;  // the run it is nested in, for the same dialog
};

struct DialogState {
    ULONG frameFlags = 0;       // FCF_* the dialog was made with
    HWND titleBar = 0;          // the FID_TITLEBAR child, or 0
    HWND lastFocus = 0;         // the item that had the focus last
    ModalLoop* loop = nullptr;  // the innermost WinProcessDlg running for it
    bool dismissed = false;     // WinDismissDlg was called since it was last shown
    bool everShown = false;     // it has been shown (a dismissal in WM_INITDLG comes before)
    ULONG result = DID_ERROR;   // the value given to WinDismissDlg
};

// WM_CREATE's control data for a dialog frame.
struct DialogCreateData {
    ULONG cb;          // sizeof(DialogCreateData)
    ULONG frameFlags;  // FCF_*
};

class DialogFrame {
public:
    static constexpr PCSZ kClassName = "#DialogFrame";

    // The class procedure: the default dialog procedure (WinDefDlgProc).
    static MRESULT ClassProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
    // The frame's part of the default dialog procedure.
    static MRESULT FrameProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
    // The state of a dialog made by the dialog manager, or null.
    static std::shared_ptr<DialogState> StateOf(HWND dialog);

    // Border thickness and title bar height for a frame style and flags.
    static LONG BorderWidth(ULONG style);
    static LONG TitleHeight(ULONG frameFlags);

private:
    static void Create(HWND dialog, const DialogCreateData* data);
    static void LayoutTitleBar(HWND dialog, const DialogState& state);
    static void Paint(HWND dialog);
};

void RegisterDialogClasses();

}  // namespace controls
