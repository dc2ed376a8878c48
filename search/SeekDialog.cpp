// The Seek dialog: modeless, on a thread of its own with its own anchor
// block and queue, so that the main window keeps working while the dialog
// is open and while a scan runs.
//
// The thread waits for messages rather than polling. A stop from the main
// thread still ends it at once: StopSeekDialog clears seekActive, posts
// WM_QUIT to the thread (which also ends a message box the thread shows)
// and destroys the dialog, then waits for the thread while handling what
// the thread sends to the main thread meanwhile, so neither waits for the
// other.
#include "search/SeekDialog.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "app/AppState.h"
#include "app/Messages.h"
#include "app/Resources.h"
#include "document/FileBuffer.h"
#include "help/Help.h"
#include "search/SearchEngine.h"
#include "view/Scrolling.h"
#include "view/ViewState.h"

std::atomic<bool> seekActive{false};  // a Seek dialog is open (or opening)
std::atomic<HWND> seekDialog{0};      // the open dialog's window
TID seekThreadId = 0;                 // the thread of the open dialog

namespace {

// Seek threads that ended through Done but were not waited for yet.
std::vector<TID> endedThreads;

// Done on this thread's dialog: its loop ends even when a new Seek dialog
// has set seekActive again before the loop looked at it.
thread_local bool doneOnThisThread = false;

constexpr ULONG kSeekStack = 16384;  // the layer raises it to its minimum

// Vertical scrolling on the main thread writes the start offset too, under
// the view lock.
void SetStartOffsetToZero() {
    std::lock_guard<std::recursive_mutex> view(ViewLock());
    SearchState.startOffset = 0;
}

void ReadControls(HWND dialog) {
    WinQueryDlgItemText(dialog, IDC_SEEK_ENTRY, 255, SearchState.patternText);
    if (WinSendDlgItemMsg(dialog, IDC_SEEK_HEX, BM_QUERYCHECK, 0, 0))
        SearchState.kind = SearchKind::Hex;
    else if (WinSendDlgItemMsg(dialog, IDC_SEEK_ASCII, BM_QUERYCHECK, 0, 0))
        SearchState.kind = SearchKind::AsciiCaseSensitive;
    else
        SearchState.kind = SearchKind::AsciiNoCase;
}

void Find(HWND dialog) {
    ReadControls(dialog);
    if (SearchState.kind == SearchKind::Hex) {
        if (!ParseHexPattern()) {
            SearchState.patternLength = 0;
            SearchState.patternBytes[0] = 0;
        }
    } else {
        SearchState.patternLength = static_cast<LONG>(std::strlen(SearchState.patternText));
        std::memcpy(SearchState.patternBytes, SearchState.patternText, SearchState.patternLength + 1);
    }
    if (SearchState.patternLength == 0) return;
    if (FindNext(SearchState.patternBytes, SearchState.patternLength, SearchState.kind == SearchKind::AsciiNoCase)) {
        WinSetDlgItemText(dialog, IDC_SEEK_FOUND, FormatSearchResult());
    } else {
        ShowMessage(clientWindow, SearchState.patternText, 8);
        WinSetDlgItemText(dialog, IDC_SEEK_FOUND, "None");
    }
    WinPostMsg(clientWindow, UM_REFRESH, 0, 0);
}

void Home() {
    {
        std::shared_lock<std::shared_mutex> document(DocumentLock());
        std::lock_guard<std::recursive_mutex> view(ViewLock());
        MoveToOffset(0);
        SyncScrollPosition();
        SearchState.startOffset = 0;
    }
    WinPostMsg(clientWindow, UM_REFRESH, 0, 0);
}

void Done(HWND dialog) {
    ReadControls(dialog);
    doneOnThisThread = true;
    seekActive = false;
    WinDestroyWindow(dialog);
}

void SeekThreadMain(void*) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND dialog = hmq ? WinLoadDlg(HWND_DESKTOP, clientWindow, SeekDlgProc, 0, IDD_SEEK, nullptr) : 0;
    seekDialog = dialog;
    if (!dialog) seekActive = false;  // Search can be tried again
    QMSG message;
    while (seekActive && !doneOnThisThread) {
        if (!WinGetMsg(hab, &message, 0, 0, 0)) {
            seekActive = false;
            break;
        }
        WinDispatchMsg(hab, &message);
    }
    if (hmq) WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

}  // namespace

void CentreDialog(HWND dialog) {
    LONG screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    RECTL rect;
    WinQueryWindowRect(dialog, &rect);
    // A dialog larger than the screen keeps its top-left corner on it, so
    // its title bar and buttons stay reachable.
    LONG x = std::max<LONG>(0, (screenWidth - rect.xRight) / 2);
    LONG y = (screenHeight - rect.yTop) / 2;
    if (y < 0) y = screenHeight - rect.yTop;
    WinSetWindowPos(dialog, HWND_TOP, x, y, 0, 0, SWP_MOVE | SWP_ACTIVATE);
}

MRESULT SeekDlgProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
    switch (message) {
    case WM_INITDLG: {
        CentreDialog(dialog);
        WinEnableWindow(WinWindowFromID(dialog, DID_OK), SearchState.patternText[0] != 0);
        HWND entry = WinWindowFromID(dialog, IDC_SEEK_ENTRY);
        WinSetWindowText(entry, SearchState.patternText);
        WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(0, static_cast<USHORT>(std::strlen(SearchState.patternText))), 0);
        SetStartOffsetToZero();
        USHORT radio = SearchState.kind == SearchKind::Hex                  ? IDC_SEEK_HEX
                       : SearchState.kind == SearchKind::AsciiCaseSensitive ? IDC_SEEK_ASCII
                                                                            : IDC_SEEK_NOCASE;
        WinSendDlgItemMsg(dialog, radio, BM_SETCHECK, MPFROMSHORT(1), 0);
        // Typing replaces the selected text only if the entry field has the focus.
        WinSetFocus(HWND_DESKTOP, entry);
        return MRFROMLONG(TRUE);
    }
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == IDC_SEEK_ENTRY && SHORT2FROMMP(mp1) == EN_CHANGE) {
            WinEnableWindow(WinWindowFromID(dialog, DID_OK), WinQueryDlgItemTextLength(dialog, IDC_SEEK_ENTRY) > 0);
            SetStartOffsetToZero();
        }
        return 0;
    case WM_CHAR: {
        // Enter in the entry field runs Find.
        USHORT fs = SHORT1FROMMP(mp1);
        USHORT vk = SHORT2FROMMP(mp2);
        if (!(fs & KC_KEYUP) && (fs & KC_VIRTUALKEY) && (vk == VK_NEWLINE || vk == VK_ENTER) &&
            WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(dialog, IDC_SEEK_ENTRY)) {
            if (WinIsWindowEnabled(WinWindowFromID(dialog, DID_OK))) Find(dialog);
            return MRFROMLONG(TRUE);
        }
        return WinDefDlgProc(dialog, message, mp1, mp2);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: Find(dialog); break;
        case DID_CANCEL: Done(dialog); break;
        case IDC_SEEK_HOME: Home(); break;
        case IDC_SEEK_HELP: SendHelpMessage(HM_DISPLAY_HELP, MPFROMSHORT(20), MPFROMSHORT(HM_RESOURCEID)); break;
        default: break;
        }
        return 0;
    default: return WinDefDlgProc(dialog, message, mp1, mp2);
    }
}

HWND OpenSeekDialog() {
    if (seekActive) {
        WinSetActiveWindow(HWND_DESKTOP, seekDialog);
        return seekDialog;
    }
    // A thread that ended through Done is reaped here, if it has ended.
    for (auto it = endedThreads.begin(); it != endedThreads.end();) {
        TID t = *it;
        if (DosWaitThread(&t, DCWW_NOWAIT) != ERROR_THREAD_NOT_TERMINATED)
            it = endedThreads.erase(it);
        else
            ++it;
    }
    if (seekThreadId) endedThreads.push_back(seekThreadId);
    seekDialog = 0;
    seekActive = true;
    seekThreadId = DosStartThread(SeekThreadMain, nullptr, kSeekStack);
    if (!seekThreadId) seekActive = false;
    return seekDialog;
}

void StopSeekDialog() {
    if (seekActive.exchange(false)) {
        HWND dialog = seekDialog;
        if (dialog) {
            WinPostMsg(dialog, WM_QUIT, 0, 0);
            WinDestroyWindow(dialog);
        }
        // When the Seek thread waits for the message this thread is handling
        // (the close came inside it), its end is waited for at the next stop.
        if (!WinWaitThread(anchorBlock, seekThreadId)) endedThreads.push_back(seekThreadId);
        seekThreadId = 0;
    } else if (seekThreadId) {
        // Done ended the dialog's thread (or it is ending): it is waited
        // for with the others, so no thread outlives the program's end.
        endedThreads.push_back(seekThreadId);
        seekThreadId = 0;
    }
    std::vector<TID> stillWaiting;
    for (TID t : endedThreads)
        if (!WinWaitThread(anchorBlock, t)) stillWaiting.push_back(t);
    endedThreads.swap(stillWaiting);
}
