/*
 * Turns a WM_CHAR that reached a dialog into focus moves, button clicks and dialog commands. Key
 * decodes the stroke and hands it to tab, group, default-button or mnemonic handling; its answer
 * tells the caller whether the key was used up. The searches run over the list from DialogItems or
 * GroupOf, fetched anew for each call, so items may come and go between keys. NoteDialogFocus
 * records the focused control in the frame's state, and PassFocusOn later reads it back.
 * MoveFocusFrom serves a control that can no longer keep the focus.
 */
#include "controls/DialogNavigation.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "controls/DialogCodes.h"
#include "controls/DialogFrame.h"
#include "win/Win.h"

namespace controls {

namespace {

bool HasTabStop(HWND item) { return (WinQueryWindowULong(item, QWL_STYLE) & WS_TABSTOP) != 0; }

// The dialog item that holds the focus window (the focus may sit in a
// child of an item), or 0.
HWND ItemHolding(HWND dialog, HWND focus) {
    // Climbs from the focus window until the parent is the dialog. When the dialog itself has the
    // focus, the climb passes it by and ends at the desktop, so the answer is 0.
    while (focus && focus != HWND_DESKTOP) {
        HWND parent = WinQueryWindow(focus, QW_PARENT);
        if (parent == dialog) return focus;
        focus = parent;
    }
    return 0;
}

}  // namespace

// Two passes, so a tab stop late in the order wins over an earlier item without WS_TABSTOP.
HWND DialogNavigator::FirstFocus() const {
    std::vector<HWND> items = DialogItems(dialog_);
    for (HWND item : items)
        if (HasTabStop(item) && TakesFocus(item)) return item;
    for (HWND item : items)
        if (TakesFocus(item)) return item;
    return 0;
}

HWND DialogNavigator::NextTabStop(HWND from, bool forward) const {
    std::vector<HWND> items = DialogItems(dialog_);
    if (items.empty()) return 0;
    if (!forward) std::reverse(items.begin(), items.end());
    auto at = std::find(items.begin(), items.end(), from);
    // Of items A, B, C, D with from = B the search starts at index 2 and tries C, D, A. Going
    // back, the reversed list D, C, B, A starts at index 3 and tries A, D, C. A from that is not
    // in the list starts at index 0.
    size_t start = at == items.end() ? 0 : static_cast<size_t>(at - items.begin()) + 1;
    for (size_t k = 0; k < items.size(); ++k) {
        HWND item = items[(start + k) % items.size()];
        if (item == from) continue;
        if (HasTabStop(item) && TakesFocus(item)) return item;
    }
    return 0;
}

void DialogNavigator::PassFocusOn() {
    HWND target = 0;
    if (auto state = DialogFrame::StateOf(dialog_)) {
        HWND last = state->lastFocus;
        // The remembered item may have been destroyed, moved to another parent, hidden or disabled
        // since, so it is checked again before it is used.
        if (last && WinIsWindow(0, last) && WinQueryWindow(last, QW_PARENT) == dialog_ && TakesFocus(last))
            target = last;
    }
    if (!target) target = FirstFocus();
    if (target) WinSetFocus(HWND_DESKTOP, target);
}

bool DialogNavigator::MoveInGroup(HWND from, bool forward) {
    std::vector<HWND> group = GroupOf(from);
    if (!forward) std::reverse(group.begin(), group.end());
    auto at = std::find(group.begin(), group.end(), from);
    if (at == group.end()) return false;
    size_t start = static_cast<size_t>(at - group.begin()) + 1;
    // Visits the rest of the group but not from itself: in a group of three, starting at the last
    // item, it tries index 0 and then 1. When none takes the focus the arrow still counts as
    // handled.
    for (size_t k = 0; k + 1 < group.size(); ++k) {
        HWND item = group[(start + k) % group.size()];
        if (!TakesFocus(item)) continue;
        WinSetFocus(HWND_DESKTOP, item);
        ULONG style = WinQueryWindowULong(item, QWL_STYLE);
        // The low four style bits hold the button type. Other radio buttons get the focus without
        // being clicked.
        if ((DialogCode(item) & DLGC_RADIOBUTTON) && (style & 0x000F) == BS_AUTORADIOBUTTON)
            WinSendMsg(item, BM_CLICK, 0, 0);
        return true;
    }
    return true;
}

bool DialogNavigator::PressDefault() {
    HWND focus = ItemHolding(dialog_, WinQueryFocus(HWND_DESKTOP));
    if (focus && (DialogCode(focus) & DLGC_PUSHBUTTON) && TakesFocus(focus)) {
        WinSendMsg(focus, BM_CLICK, 0, 0);
        return true;
    }
    // Any other item leaves Enter to the default button; a disabled one
    // is not pressed, and the key is still the dialog's.
    HWND button = DefaultButton(dialog_);
    if (button && TakesFocus(button)) WinSendMsg(button, BM_CLICK, 0, 0);
    return button != 0;
}

bool DialogNavigator::Mnemonic(char ch) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 0x7F become where char is signed.
    char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::vector<HWND> items = DialogItems(dialog_);
    for (size_t i = 0; i < items.size(); ++i) {
        HWND item = items[i];
        ULONG code = DialogCode(item);
        // Only buttons and statics name themselves; an entry field's text is the user's.
        if (!(code & (DLGC_BUTTON | DLGC_STATIC))) continue;
        if (MnemonicOf(win::WindowText(item)) != wanted) continue;
        if (code & DLGC_STATIC) {
            // The search runs forward without wrapping, so a static with no focusable item after
            // it leaves the key unhandled.
            for (size_t k = i + 1; k < items.size(); ++k) {
                if (TakesFocus(items[k])) {
                    WinSetFocus(HWND_DESKTOP, items[k]);
                    return true;
                }
            }
            return false;
        }
        // The first item with a matching letter decides: if it cannot take the focus, later items
        // with the same letter are not tried.
        if (!TakesFocus(item)) return false;
        WinSetFocus(HWND_DESKTOP, item);
        WinSendMsg(item, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

bool DialogNavigator::Key(MPARAM mp1, MPARAM mp2) {
    const auto [fs, vk, ch] = win::KeyStrokeOf(mp1, mp2);
    if (fs & KC_KEYUP) return false;
    HWND focus = ItemHolding(dialog_, WinQueryFocus(HWND_DESKTOP));
    switch (vk) {
    case VK_TAB:
    case VK_BACKTAB: {
        bool forward = vk == VK_TAB && !(fs & KC_SHIFT);
        HWND next = focus ? NextTabStop(focus, forward) : FirstFocus();
        if (next) WinSetFocus(HWND_DESKTOP, next);
        // Tab is used up even when there is nowhere to go.
        return true;
    }
    case VK_RIGHT:
    case VK_DOWN:
    case VK_LEFT:
    case VK_UP:
        if (!focus) return false;
        return MoveInGroup(focus, vk == VK_RIGHT || vk == VK_DOWN);
    case VK_NEWLINE:
    case VK_ENTER: return PressDefault();
    case VK_ESC:
        WinSendMsg(dialog_, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return true;
    case VK_F4:
        // As the desktop's close button: the dialog hears WM_CLOSE.
        if (!(fs & KC_ALT)) return false;
        // Posted, so the dialog handles it after this key message has returned; the Esc command
        // above is sent and finishes before Key does.
        WinPostMsg(dialog_, WM_CLOSE, 0, 0);
        return true;
    default: break;
    }
    if (!ch || ch < 0x20 || (fs & KC_CTRL)) return false;
    // A plain letter names a control only where it would not be typed.
    bool plainAllowed = !focus || (DialogCode(focus) & (DLGC_BUTTON | DLGC_STATIC));
    if (!(fs & KC_ALT) && !plainAllowed) return false;
    return Mnemonic(static_cast<char>(ch));
}

void NoteDialogFocus(HWND control) {
    HWND dialog = WinQueryWindow(control, QW_PARENT);
    if (auto state = DialogFrame::StateOf(dialog)) state->lastFocus = control;
}

// Tries the next tab stop, then the first focusable item, which need not be a tab stop, and last
// the dialog frame, so the focus does not stay on the control. Does nothing when the parent is not
// a dialog frame.
void MoveFocusFrom(HWND control) {
    HWND dialog = WinQueryWindow(control, QW_PARENT);
    if (!DialogFrame::StateOf(dialog)) return;
    DialogNavigator nav(dialog);
    HWND next = nav.NextTabStop(control, true);
    if (!next) next = nav.FirstFocus();
    WinSetFocus(HWND_DESKTOP, next && next != control ? next : dialog);
}

}  // namespace controls
