/*
 * Keeps one DialogState for each dialog frame, found by window handle, and handles the frame's
 * share of the messages. A message enters at ClassProc, goes through WinDefDlgProc and reaches
 * FrameProc when it is not dialog behaviour. WM_CREATE adds the state that the other messages
 * need, and WM_DESTROY removes it. Title bar layout and painting both use BorderWidth, so they
 * agree on where the border ends.
 */
#include "controls/DialogFrame.h"

#include "controls/DialogCodes.h"
#include "controls/DialogNavigation.h"
#include "controls/DialogTitle.h"
#include "controls/FrameControlState.h"
#include "controls/FrameDrawing.h"
#include "win/Win.h"

namespace controls {

namespace {

ControlStateTable<DialogState>& States() {
    static ControlStateTable<DialogState> table;
    return table;
}

}  // namespace

std::shared_ptr<DialogState> DialogFrame::StateOf(HWND dialog) { return States().Find(dialog); }

LONG DialogFrame::BorderWidth(ULONG style) {
    // The order decides when a style has several border bits: the dialog border wins over the
    // sizing border, and that over the single line.
    if (style & FS_DLGBORDER) return WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    if (style & FS_SIZEBORDER) return WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    if (style & FS_BORDER) return WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER);
    return 0;
}

LONG DialogFrame::TitleHeight(ULONG frameFlags) {
    return (frameFlags & FCF_TITLEBAR) ? WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) : 0;
}

void DialogFrame::Create(HWND dialog, const DialogCreateData* data) {
    auto state = States().Add(dialog, std::make_shared<DialogState>());
    // Absent or too short data leaves the flags at 0, and so the dialog without a title bar.
    if (data && data->cb >= sizeof(DialogCreateData)) state->frameFlags = data->frameFlags;
    if (state->frameFlags & FCF_TITLEBAR) {
        // Created with no size; LayoutTitleBar places it now and again at each WM_SIZE.
        state->titleBar = WinCreateWindow(dialog, DialogTitle::kClassName, "", WS_VISIBLE, 0, 0, 0, 0, dialog,
                                          HWND_BOTTOM, FID_TITLEBAR, nullptr, nullptr);
        LayoutTitleBar(dialog, *state);
    }
}

void DialogFrame::LayoutTitleBar(HWND dialog, const DialogState& state) {
    if (!state.titleBar) return;
    RECTL r;
    WinQueryWindowRect(dialog, &r);
    LONG b = BorderWidth(WinQueryWindowULong(dialog, QWL_STYLE));
    LONG h = TitleHeight(state.frameFlags);
    // The origin is at the bottom, so the bar hangs below the top border: with height 200, border
    // 4 and title 20 it starts at 176 and ends at 196.
    WinSetWindowPos(state.titleBar, 0, b, r.yTop - b - h, std::max<LONG>(r.xRight - 2 * b, 0), h, SWP_MOVE | SWP_SIZE);
}

void DialogFrame::Paint(HWND dialog) {
    HPS hps = WinBeginPaint(dialog, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(dialog, &r);
    draw::Fill(hps, r,
               win::PresParamColor(dialog, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
    ULONG style = WinQueryWindowULong(dialog, QWL_STYLE);
    LONG b = BorderWidth(style);
    if (b > 0) {
        draw::Outline(hps, r, SYSCLR_WINDOWFRAME);
        // The outline has used one pixel of the border, so the edge starts one pixel further in
        // and is b - 1 thick.
        if (b > 1) draw::Edge(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, b - 1, true);
    }
    WinEndPaint(hps);
}

MRESULT DialogFrame::ClassProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

MRESULT DialogFrame::FrameProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        Create(dialog, static_cast<const DialogCreateData*>(mp1));
        return 0;
    }
    std::shared_ptr<DialogState> state = StateOf(dialog);
    if (!state) return WinDefWindowProc(dialog, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        // A modal loop still running for the dialog ends with it.
        for (ModalLoop* loop = state->loop; loop; loop = loop->outer) loop->done = true;
        // A loop ended here without a dismissal keeps its DID_ERROR result. The local shared
        // pointer still holds the state after the removal.
        States().Remove(dialog);
        return 0;
    case WM_PAINT: Paint(dialog); return 0;
    case WM_SIZE: LayoutTitleBar(dialog, *state); return 0;
    case win::WM_SETWINDOWPARAMS: {
        MRESULT r = WinDefWindowProc(dialog, msg, mp1, mp2);
        if (state->titleBar) WinInvalidateRect(state->titleBar, nullptr, FALSE);
        return r;
    }
    case WM_SHOW:
        if (LONGFROMMP(mp1)) {
            state->dismissed = false;
            // Never cleared again: WinProcessDlg needs it to tell a dismissal during WM_INITDLG
            // from one after the dialog was shown.
            state->everShown = true;
        }
        return 0;
    case WM_ACTIVATE:
        if (state->titleBar) WinInvalidateRect(state->titleBar, nullptr, FALSE);
        if (!LONGFROMMP(mp1)) {
            HWND focus = WinQueryFocus(HWND_DESKTOP);
            // Only an item inside this dialog is remembered; if the focus is already elsewhere,
            // the earlier lastFocus stays.
            if (focus && focus != dialog && win::TopLevelOf(focus) == dialog) state->lastFocus = focus;
        }
        return 0;
    case WM_SETFOCUS:
        if (LONGFROMMP(mp2)) DialogNavigator(dialog).PassFocusOn();
        return 0;
    default: return WinDefWindowProc(dialog, msg, mp1, mp2);
    }
}

void RegisterDialogClasses() {
    win::RegisterSystemClass(DialogFrame::kClassName, DialogFrame::ClassProc, CS_SAVEBITS, 0);
    win::RegisterSystemClass(DialogTitle::kClassName, DialogTitle::Proc, 0, 0);
}

}  // namespace controls
