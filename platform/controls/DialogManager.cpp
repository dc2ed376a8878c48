/*
 * Builds dialogs from templates, runs them modally and gives the default answers to their
 * messages. Build creates the hidden frame, then its items, then attaches the dialog procedure and
 * sends WM_INITDLG, and shows the dialog last. WinProcessDlg links a ModalLoop into the dialog's
 * state and pumps messages until WinDismissDlg or the window's destruction sets done. Dismissing
 * only hides a dialog; WinDlgBox is the call that also destroys it. The item functions at the end
 * look a child up by id and pass the request on.
 */
#include "controls/DialogManager.h"

#include <cstring>

#include "controls/Controls.h"
#include "controls/DialogCodes.h"
#include "controls/DialogFrame.h"
#include "controls/DialogNavigation.h"
#include "controls/EntryField.h"
#include "gpi/Gpi.h"
#include "win/Win.h"

namespace controls {

namespace {

void AppendParam(std::vector<BYTE>& out, ULONG id, const void* data, ULONG cb) {
    size_t at = out.size();
    // An entry is the id, the byte count and the data, without padding: a ULONG value takes 12
    // bytes, and the text "Ab" with its final zero takes 11.
    out.resize(at + 8 + cb);
    std::memcpy(out.data() + at, &id, 4);
    std::memcpy(out.data() + at + 4, &cb, 4);
    if (cb) std::memcpy(out.data() + at + 8, data, cb);
}

HWND OwnerFrameOf(HWND dialog) {
    HWND owner = WinQueryWindow(dialog, QW_OWNER);
    HWND frame = owner ? win::TopLevelOf(owner) : 0;
    // An owner inside the dialog's own top-level window counts as none; otherwise WinProcessDlg
    // would disable the very dialog it runs.
    return frame == win::TopLevelOf(dialog) ? 0 : frame;
}

}  // namespace

DialogUnits DialogUnits::ForFont(const std::string& fontNameSize) {
    gpi::FontInfo fi = gpi::QueryFontInfo(fontNameSize);
    return DialogUnits{fi.aveCharWidth, fi.lineHeight};
}

std::vector<BYTE> DialogBuilder::PresParams(const PRESPARAMDEF* defs, ULONG count, const char* font) {
    std::vector<BYTE> entries;
    bool hasFont = false;
    for (ULONG i = 0; defs && i < count; ++i) {
        const PRESPARAMDEF& p = defs[i];
        if (p.text) {
            AppendParam(entries, p.id, p.text, static_cast<ULONG>(std::strlen(p.text) + 1));
            hasFont = hasFont || p.id == PP_FONTNAMESIZE;
        } else {
            AppendParam(entries, p.id, &p.value, sizeof p.value);
        }
    }
    // The given font is only a default, used when the definitions name none.
    if (font && !hasFont) AppendParam(entries, PP_FONTNAMESIZE, font, static_cast<ULONG>(std::strlen(font) + 1));
    if (entries.empty()) return {};
    // The leading count covers the entries but not itself: one ULONG parameter gives a count of 12
    // in a list of 16 bytes.
    std::vector<BYTE> list(4 + entries.size());
    ULONG cb = static_cast<ULONG>(entries.size());
    std::memcpy(list.data(), &cb, 4);
    std::memcpy(list.data() + 4, entries.data(), entries.size());
    return list;
}

HWND DialogBuilder::CreateFrame() {
    ULONG style = template_.style;
    border_ = DialogFrame::BorderWidth(style);
    LONG title = DialogFrame::TitleHeight(template_.frameFlags);
    // The template's size is that of the area inside: 200 by 100 pixels with border 4 and title 20
    // make a frame of 208 by 128.
    LONG cx = units_.X(template_.cx) + 2 * border_;
    LONG cy = units_.Y(template_.cy) + 2 * border_ + title;
    DialogCreateData data{sizeof(DialogCreateData), template_.frameFlags};
    std::vector<BYTE> pp = PresParams(nullptr, 0, kDialogFont);
    // WS_VISIBLE is held back, so the dialog is not seen while its items are made and WM_INITDLG
    // changes them; Build shows it afterwards.
    return WinCreateWindow(parent_ ? parent_ : HWND_DESKTOP, DialogFrame::kClassName,
                           template_.title ? template_.title : "", style & ~WS_VISIBLE, units_.X(template_.x),
                           units_.Y(template_.y), cx, cy, owner_, HWND_TOP, template_.id, &data, pp.data());
}

void DialogBuilder::CreateItem(HWND frame, const DLGITEMDEF& item) {
    // Only the border is added to y: the origin is at the bottom left, and the title bar lies
    // above the items.
    LONG x = border_ + units_.X(item.x), y = border_ + units_.Y(item.y);
    LONG cx = units_.X(item.cx), cy = units_.Y(item.cy);
    if (item.className && std::strcmp(item.className, WC_ENTRYFIELD) == 0 && (item.style & ES_MARGIN)) {
        // The template gives the field without its margin, so the window grows outward on all four
        // sides and the text stays where the template put it.
        x -= kEntryMargin;
        y -= kEntryMargin;
        cx += 2 * kEntryMargin;
        cy += 2 * kEntryMargin;
    }
    std::vector<BYTE> pp = PresParams(item.presParams, item.presParamCount, nullptr);
    // A class that is not (yet) there leaves its item out rather than the whole dialog.
    WinCreateWindow(frame, item.className, item.text ? item.text : "", item.style, x, y, cx, cy, frame, HWND_TOP,
                    item.id, nullptr, pp.empty() ? nullptr : pp.data());
}

HWND DialogBuilder::Build() {
    units_ = DialogUnits::ForFont(kDialogFont);
    HWND frame = CreateFrame();
    if (!frame) return 0;
    for (ULONG i = 0; i < template_.itemCount && template_.items; ++i) CreateItem(frame, template_.items[i]);
    // Attached after the items exist, so the procedure can reach all of them in WM_INITDLG; it
    // does not hear the frame's WM_CREATE.
    if (proc_) WinSubclassWindow(frame, proc_);

    DialogNavigator nav(frame);
    MRESULT answer = WinSendMsg(frame, WM_INITDLG, MPFROMHWND(nav.FirstFocus()), createParams_);
    // Looked up only after WM_INITDLG, because the procedure may have destroyed the dialog, which
    // then counts as not loaded.
    std::shared_ptr<DialogState> state = DialogFrame::StateOf(frame);
    if (!state) return 0;
    // A dialog dismissed in WM_INITDLG is returned hidden, and WinProcessDlg then gives its result
    // without waiting.
    if (state->dismissed) return frame;
    HWND first = 0;
    if (!answer) {
        // Asked afresh, since WM_INITDLG may have disabled or hidden the item proposed before. A
        // nonzero answer means that the procedure chose the focus itself, so none is set here.
        first = nav.FirstFocus();
        state->lastFocus = first;
    }
    if (template_.style & WS_VISIBLE) {
        WinShowWindow(frame, TRUE);
        if (first)
            WinSetFocus(HWND_DESKTOP, first);
        else
            WinSetActiveWindow(HWND_DESKTOP, frame);
    }
    return frame;
}

HWND LoadDialog(HWND parent, HWND owner, PFNWP dialogProc, const DLGTEMPLATEDEF& dialogTemplate, PVOID createParams) {
    return DialogBuilder(parent, owner, dialogProc, dialogTemplate, createParams).Build();
}

}  // namespace controls

using namespace controls;

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id, PVOID createParams) {
    const DLGTEMPLATEDEF* t = WinQueryDialogResource(module, id);
    if (!t) return 0;
    return LoadDialog(parent, owner, dialogProc, *t, createParams);
}

ULONG WinProcessDlg(HWND dialog) {
    std::shared_ptr<DialogState> state = DialogFrame::StateOf(dialog);
    // The loop below reads the calling thread's queue, so a dialog of another thread is refused.
    if (!state || !win::IsOwnThread(dialog)) return DID_ERROR;
    HWND ownerFrame = OwnerFrameOf(dialog);
    // Lives on this call's stack while the state points to it, so it must be unlinked before the
    // function returns.
    ModalLoop loop;
    loop.outer = state->loop;
    state->loop = &loop;
    bool disabled = false;
    // Dismissed in WM_INITDLG: over before it began. A dialog dismissed
    // later and run again starts anew.
    if (state->dismissed && !state->everShown) {
        loop.done = true;
        loop.result = state->result;
    } else {
        state->dismissed = false;
        // Only an owner that was enabled is disabled and later enabled again; one already disabled
        // by an outer dialog stays that way.
        if (ownerFrame && WinIsWindowEnabled(ownerFrame)) {
            WinEnableWindow(ownerFrame, FALSE);
            disabled = true;
        }
        if (!WinIsWindowVisible(dialog)) WinShowWindow(dialog, TRUE);
        if (WinQueryActiveWindow(HWND_DESKTOP) != dialog) WinSetActiveWindow(HWND_DESKTOP, dialog);
    }
    state.reset();  // the dialog may be destroyed while the loop runs

    HAB hab = WinQueryAnchorBlock(dialog);
    QMSG qmsg;
    bool quit = false;
    while (!loop.done) {
        if (!WinGetMsg(hab, &qmsg, 0, 0, 0)) {
            quit = true;
            break;
        }
        WinDispatchMsg(hab, &qmsg);
    }
    // The state is looked up again, as the dialog may be gone; loop.outer makes an enclosing run
    // the current one again.
    if (auto s = DialogFrame::StateOf(dialog)) s->loop = loop.outer;
    // Comes before the activation below, so the owner is enabled again by the time it may become
    // active.
    if (disabled && WinIsWindow(0, ownerFrame)) WinEnableWindow(ownerFrame, TRUE);
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    if (!active || active == dialog || !WinIsWindowVisible(active)) {
        // Back to the window that was active before the dialog, else to its owner.
        HWND back = win::ActiveBefore(dialog);
        if (!back && ownerFrame && WinIsWindow(0, ownerFrame)) back = ownerFrame;
        if (back) WinSetActiveWindow(HWND_DESKTOP, back);
    }
    if (quit) {
        // This loop has consumed the quit message, so it is posted again for the loops further
        // out, after the owner has been restored.
        win::RepostQuit();
        return DID_ERROR;
    }
    return loop.result;
}

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id, PVOID createParams) {
    HWND dialog = WinLoadDlg(parent, owner, dialogProc, module, id, createParams);
    if (!dialog) return DID_ERROR;
    ULONG result = WinProcessDlg(dialog);
    // The dialog may have been destroyed during its run, so the handle is checked first.
    if (WinIsWindow(0, dialog)) WinDestroyWindow(dialog);
    return result;
}

BOOL WinDismissDlg(HWND dialog, ULONG result) {
    std::shared_ptr<DialogState> state = DialogFrame::StateOf(dialog);
    if (!state) return FALSE;
    state->dismissed = true;
    state->result = result;
    bool modal = state->loop != nullptr;
    if (state->loop) {
        state->loop->done = true;
        state->loop->result = result;
    }
    bool wasActive = WinQueryActiveWindow(HWND_DESKTOP) == dialog;
    WinShowWindow(dialog, FALSE);
    // For a modal run WinProcessDlg picks the next active window, after enabling the owner again;
    // only a modeless dialog needs it done here.
    if (!modal && wasActive) {
        HWND back = win::ActiveBefore(dialog);
        HWND ownerFrame = OwnerFrameOf(dialog);
        if (!back && ownerFrame && WinIsWindowEnabled(ownerFrame)) back = ownerFrame;
        if (back) WinSetActiveWindow(HWND_DESKTOP, back);
    }
    // The modal loop may be waiting in WinGetMsg (the dismissal came in a
    // sent message, or from another thread): it wakes to see that it is over.
    if (modal) WinPostMsg(dialog, WM_NULL, 0, 0);
    return TRUE;
}

MRESULT WinDefDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // WM_CREATE must pass although there is no state yet, because FrameProc creates the state from
    // it.
    if (msg != WM_CREATE && !DialogFrame::StateOf(dialog)) return WinDefWindowProc(dialog, msg, mp1, mp2);
    switch (msg) {
    case WM_INITDLG: return MRFROMLONG(FALSE);
    case WM_CHAR:
        if (DialogNavigator(dialog).Key(mp1, mp2)) return MRFROMLONG(TRUE);
        break;
    // Any command that the dialog procedure leaves to this default closes the dialog, with the
    // command's id as the result.
    case WM_COMMAND: WinDismissDlg(dialog, SHORT1FROMMP(mp1)); return 0;
    // Sent as a command to the dialog rather than dismissing directly, so the dialog procedure can
    // handle closing and Cancel in one place.
    case WM_CLOSE: WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE)); return 0;
    case WM_CONTROL: return 0;
    default: break;
    }
    return DialogFrame::FrameProc(dialog, msg, mp1, mp2);
}

ULONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG bufferSize, PSZ buffer) {
    HWND item = WinWindowFromID(dialog, id);
    if (!item) {
        // A missing item still leaves a terminated, empty string in the buffer.
        if (buffer && bufferSize > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<ULONG>(WinQueryWindowText(item, bufferSize, buffer));
}

LONG WinQueryDlgItemTextLength(HWND dialog, ULONG id) {
    HWND item = WinWindowFromID(dialog, id);
    return item ? WinQueryWindowTextLength(item) : 0;
}

BOOL WinSetDlgItemText(HWND dialog, ULONG id, PCSZ text) {
    HWND item = WinWindowFromID(dialog, id);
    return item ? WinSetWindowText(item, text) : FALSE;
}

MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND item = WinWindowFromID(dialog, id);
    // A missing item answers 0, which the caller cannot tell from an item's own answer of 0.
    return item ? WinSendMsg(item, msg, mp1, mp2) : 0;
}
