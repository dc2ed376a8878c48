// The client window procedure. Every message ends with the repaint rule:
// if a repaint is pending, the whole client is invalidated once.
#include "app/MainWindow.h"

#include <cstring>

#include "app/AppState.h"
#include "app/Resources.h"
#include "document/FileBuffer.h"
#include "help/Help.h"
#include "help/InfoDialogs.h"
#include "render/RenderPage.h"
#include "search/SeekDialog.h"
#include "settings/DisplaySettings.h"
#include "settings/FontsCommand.h"
#include "settings/Persistence.h"
#include "view/Scrolling.h"
#include "view/ViewState.h"

namespace {

// The first MIA_CHECKED is the mask, so only the check mark changes and the item's other
// attributes stay as they are. It runs when the Options menu opens and again after a toggle, and
// needs menuWindow, which Create sets.
void SetLineNumbersCheck() {
    WinSendMsg(menuWindow, MM_SETITEMATTR, MPFROM2SHORT(IDM_LINENUMBERS, TRUE),
               MPFROM2SHORT(MIA_CHECKED, ViewState.showLineNumbers ? MIA_CHECKED : 0));
}

void Create(HWND window) {
    // The frame's creation hands the client's handle back only when it
    // returns; everything done here (the boxes of the reservation and the
    // first load, the fatal close, the load's invalidation) needs it now.
    clientWindow = window;
    // frameWindow is still empty here, because WinCreateStdWindow has not returned yet, so the
    // frame is reached as the client's parent. The menu and scroll bars are its children, found by
    // their FID_ ids.
    HWND frame = WinQueryWindow(window, QW_PARENT);
    menuWindow = WinWindowFromID(frame, FID_MENU);
    vertScrollBar = WinWindowFromID(frame, FID_VERTSCROLL);
    horzScrollBar = WinWindowFromID(frame, FID_HORZSCROLL);
    WinSetFocus(HWND_DESKTOP, window);
    LoadSettings();
    ReserveFileBuffer();
    FillHexFontAttrs();
}

// The font comes first because its metrics decide the layout of the page; the scroll bars come
// last because they follow the page just drawn.
void Paint(HWND window) {
    HPS hps = WinBeginPaint(window, 0, nullptr);
    FONTMETRICS metrics = SelectViewFont(hps, ViewState.mode);
    RenderPage(hps, clientRect, metrics);
    // The page may have another number of rows than the thumb was sized
    // for: the first paint after the start-up rescale, a resize.
    FitVerticalScrollToPage();
    UpdateScrollBars(vertScrollBar, horzScrollBar, ViewState.maxColumn);
    // Cleared before MainDlgProc reaches its closing test; left set, it would invalidate the
    // client after each paint and the painting would never end.
    RepaintPending = false;
    GpiDeleteSetId(hps, VIEW_FONT_ID);
    WinEndPaint(hps);
}

// Settings are saved while everything still exists, and the Seek dialog is stopped before the
// buffer holding the file goes away. The window itself is left to the default processing of
// WM_CLOSE.
void Close() {
    SaveSettings();
    if (helpCreated) DestroyHelp();
    StopSeekDialog();
    ReleaseFileBuffer();
}

// Called from WM_INITMENU, before the submenu appears, so the items show the present state. Help
// is created on first need; after a failure its four items are disabled, and the next opening of
// the menu tries again.
void PrepareMenu(USHORT submenu) {
    if (submenu == IDM_OPTIONS) {
        SetLineNumbersCheck();
    } else if (submenu == IDM_HELP) {
        if (!helpCreated) helpCreated = CreateHelp();
        for (USHORT item : {IDM_HELPINDEX, IDM_USINGHELP, IDM_GENERALHELP, IDM_KEYSHELP})
            WinSendMsg(menuWindow, MM_SETITEMATTR, MPFROM2SHORT(item, TRUE),
                       MPFROM2SHORT(MIA_DISABLED, helpCreated ? 0 : MIA_DISABLED));
    }
}

// Returns false for commands the table does not know (default processing).
bool Command(HWND window, USHORT command) {
    switch (command) {
    case IDM_OPEN: OpenFileCommand(); return true;
    // Posted, so this command finishes first and the close takes the same WM_CLOSE path as the
    // system menu's.
    case IDM_EXIT: WinPostMsg(window, WM_CLOSE, 0, 0); return true;
    case IDM_SEARCH:
        if (FileBuffer.dataSize != 0) OpenSeekDialog();
        return true;
    case IDM_LINENUMBERS:
        ViewState.showLineNumbers = !ViewState.showLineNumbers;
        RepaintPending = true;
        SetLineNumbersCheck();
        return true;
    case IDM_FONTS: OpenFontDialog(); return true;
    case IDM_STATISTICS: WinDlgBox(HWND_DESKTOP, window, StatisticsDlgProc, 0, IDD_STATISTICS, nullptr); return true;
    case IDM_HEX:
        // Choosing the mode already shown, or any mode without data, is accepted but changes
        // nothing and asks for no repaint.
        if (FileBuffer.dataSize != 0 && ViewState.mode == ViewMode::Text) {
            RepaintPending = true;
            EnterHexMode();
        }
        return true;
    case IDM_ASCII:
        if (FileBuffer.dataSize != 0 && ViewState.mode == ViewMode::Hex) {
            RepaintPending = true;
            EnterTextMode();
        }
        return true;
    case IDM_HELPINDEX: SendHelpMessage(HM_HELP_INDEX, 0, 0); return true;
    case IDM_GENERALHELP: SendHelpMessage(HM_EXT_HELP, 0, 0); return true;
    case IDM_USINGHELP: SendHelpMessage(HM_DISPLAY_HELP, 0, 0); return true;
    case IDM_KEYSHELP: SendHelpMessage(HM_KEYS_HELP, 0, 0); return true;
    case IDM_PRODUCTINFO: WinDlgBox(HWND_DESKTOP, window, AboutDlgProc, 0, IDD_ABOUT, nullptr); return true;
    default: return false;
    }
}

// One scroll step for each paint: while a repaint is pending further keys are dropped, so a held
// Page Down cannot run ahead of the drawing. The first press scrolls and sets the flag, repeats
// are ignored until Paint clears it, and the next repeat scrolls again.
void CursorKey(MPARAM mp1, MPARAM mp2) {
    if (RepaintPending || (SHORT1FROMMP(mp1) & KC_KEYUP)) return;
    switch (SHORT2FROMMP(mp2)) {
    case VK_PAGEUP: VerticalScroll(SB_PAGEUP, 0); break;
    case VK_PAGEDOWN: VerticalScroll(SB_PAGEDOWN, 0); break;
    case VK_LEFT: HorizontalScroll(SB_LINELEFT, 0); break;
    case VK_UP: VerticalScroll(SB_LINEUP, 0); break;
    case VK_RIGHT: HorizontalScroll(SB_LINERIGHT, 0); break;
    case VK_DOWN: VerticalScroll(SB_LINEDOWN, 0); break;
    default: return;  // Home, End and every other key do nothing
    }
    RepaintPending = true;
}

}  // namespace

void OpenFileCommand() {
    FILEDLG dialog;
    std::memset(&dialog, 0, sizeof dialog);
    dialog.cbSize = sizeof(FILEDLG);
    dialog.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    // The dialog opens on the current file; both buffers hold CCHMAXPATH characters, so the copy
    // fits.
    std::strcpy(dialog.szFullFile, fileName);
    WinFileDlg(HWND_DESKTOP, clientWindow, &dialog);
    if (dialog.lReturn == DID_OK) {
        std::memcpy(fileName, dialog.szFullFile, sizeof fileName);
        fileName[sizeof fileName - 1] = 0;
        WinSetWindowText(frameWindow, BuildWindowTitle(fileName));
        LoadDocument(fileName);
    }
    // Also after a cancel, which leaves the name, title and document untouched. The flag takes
    // effect when the current message ends in MainDlgProc.
    RepaintPending = true;
}

// A case that leaves handled true answers with its own result; otherwise WinDefWindowProc gets the
// message too and its answer replaces result. The help cases that return directly skip the closing
// invalidation, so a pending repaint waits for the next message.
MRESULT MainDlgProc(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
    bool handled = true;
    MRESULT result = 0;
    switch (message) {
    case WM_CREATE: Create(window); break;
    // The new width and height arrive in mp2: a client of 640 by 400 gives {0, 0, 640, 400}, with
    // the origin at the lower left.
    case WM_SIZE: clientRect = RECTL{0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)}; break;
    case WM_COMMAND: handled = Command(window, SHORT1FROMMP(mp1)); break;
    case WM_HELP:
        if (!helpCreated)
            SendHelpMessage(HM_DISPLAY_HELP, MPFROMSHORT(60), MPFROMSHORT(HM_RESOURCEID));
        else
            handled = false;
        break;
    case WM_PAINT: Paint(window); break;
    case WM_CLOSE:
        // Clean-up comes first; default processing then posts WM_QUIT, which ends the message loop
        // in MoxtMain.
        Close();
        handled = false;
        break;
    case WM_PRESPARAMCHANGED: result = ClientColourDrop(window, LONGFROMMP(mp1)); break;
    // A command that changes nothing (the end of a drag, a drag to where
    // the thumb is) leaves a repaint that another message asked for.
    case WM_VSCROLL:
        // mp2 holds the thumb position in its low half and the scroll command in its high half,
        // hence the swapped order of the arguments.
        if (FileBuffer.dataSize != 0 && VerticalScroll(SHORT2FROMMP(mp2), SHORT1FROMMP(mp2)) != 0)
            RepaintPending = true;
        break;
    case WM_HSCROLL:
        if (FileBuffer.dataSize != 0 && HorizontalScroll(SHORT2FROMMP(mp2), SHORT1FROMMP(mp2)) != 0)
            RepaintPending = true;
        break;
    case WM_INITMENU:
        PrepareMenu(SHORT1FROMMP(mp1));
        handled = false;
        break;
    case WM_ERASEBACKGROUND:
        WinFillRect(static_cast<HPS>(LONGFROMMP(mp1)), static_cast<PRECTL>(PVOIDFROMMP(mp2)), CLR_WHITE);
        result = MRFROMLONG(TRUE);
        break;
    case WM_CHAR:
        CursorKey(mp1, mp2);
        handled = false;
        break;
    case PL_ALTERED: LoadSettings(); break;
    case HM_HELPSUBITEM_NOT_FOUND:
        // These two items have no entry in the help subtable, so help asked for on them arrives
        // here. TRUE reports the request as dealt with; other items go on to default processing.
        if (SHORT2FROMMP(mp2) == IDM_HELPINDEX) {
            SendHelpMessage(HM_HELP_INDEX, 0, 0);
            return MRFROMLONG(TRUE);
        }
        if (SHORT2FROMMP(mp2) == IDM_USINGHELP) {
            SendHelpMessage(HM_DISPLAY_HELP, 0, 0);
            return MRFROMLONG(TRUE);
        }
        handled = false;
        break;
    // The same panel that the help subtable gives for IDM_KEYSHELP.
    case HM_QUERY_KEYS_HELP: return MRFROMSHORT(61);
    case UM_RESCALE:
        RescaleVerticalScroll();
        RepaintPending = true;
        break;
    case UM_REFRESH: RepaintPending = true; break;
    case UM_ENSURE_HELP:
        if (!helpCreated) helpCreated = CreateHelp();
        break;
    default: handled = false; break;
    }
    // The flag stays set until Paint, so messages in between invalidate again; the system merges
    // these into one WM_PAINT.
    if (RepaintPending) WinInvalidateRect(clientWindow, nullptr, FALSE);
    if (!handled) result = WinDefWindowProc(window, message, mp1, mp2);
    return result;
}
