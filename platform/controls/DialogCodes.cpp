/*
 * Classifies and lists a dialog's items from the live windows; nothing is cached, so each call
 * asks again. DialogItems supplies the order that GroupOf and DefaultButton rely on, and
 * DialogCode supplies, through a sent message, the kind that TakesFocus and DefaultButton test.
 * Notifications find their receiver through NotifyTarget. The mnemonic helpers work on text alone.
 */
#include "controls/DialogCodes.h"

#include <algorithm>
#include <cctype>

#include "win/Win.h"

namespace controls {

ULONG DialogCode(HWND control) { return LONGFROMMR(WinSendMsg(control, WM_LAYER_QUERYDLGCODE, 0, 0)); }

bool TakesFocus(HWND control) {
    // The item's own state: a dialog still hidden (in WM_INITDLG) has items that will take it.
    ULONG style = WinQueryWindowULong(control, QWL_STYLE);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) return false;
    ULONG code = DialogCode(control);
    if (code & DLGC_STATIC) return false;
    // A window of the program's own class takes the focus when it asks for tab stops.
    return code != 0 || (style & WS_TABSTOP);
}

std::vector<HWND> DialogItems(HWND dialog) {
    std::vector<HWND> children = win::Children(dialog);
    std::vector<HWND> items;
    items.reserve(children.size());
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        USHORT id = WinQueryWindowUShort(*it, QWS_ID);
        // The test is by id alone, so a dialog item must not use an id from this range, or it
        // drops out of focus, group and default handling.
        if (id >= FID_SYSMENU && id <= FID_HORZSCROLL) continue;
        items.push_back(*it);
    }
    return items;
}

std::vector<HWND> GroupOf(HWND control) {
    std::vector<HWND> items = DialogItems(WinQueryWindow(control, QW_PARENT));
    auto at = std::find(items.begin(), items.end(), control);
    if (at == items.end()) return {control};
    // The search starts on the control itself, and the end search one past it, so its own WS_GROUP
    // opens the group without closing it. With A(group) B C(group) D, B gives A B and C gives C D.
    auto first = at;
    while (first != items.begin() && !(WinQueryWindowULong(*first, QWL_STYLE) & WS_GROUP)) --first;
    auto last = at + 1;
    while (last != items.end() && !(WinQueryWindowULong(*last, QWL_STYLE) & WS_GROUP)) ++last;
    return std::vector<HWND>(first, last);
}

HWND DefaultButton(HWND dialog) {
    HWND ok = 0;
    for (HWND item : DialogItems(dialog)) {
        ULONG code = DialogCode(item);
        if (!(code & DLGC_PUSHBUTTON)) continue;
        if (code & DLGC_DEFAULT) return item;
        // Only noted: a later button may still be marked as the default.
        if (!ok && WinQueryWindowUShort(item, QWS_ID) == DID_OK) ok = item;
    }
    return ok;
}

HWND NotifyTarget(HWND control) {
    HWND owner = WinQueryWindow(control, QW_OWNER);
    if (owner && WinIsWindow(0, owner)) return owner;
    HWND parent = WinQueryWindow(control, QW_PARENT);
    return parent == HWND_DESKTOP ? 0 : parent;
}

MRESULT NotifyOwner(HWND control, USHORT code) {
    HWND target = NotifyTarget(control);
    if (!target) return 0;
    return WinSendMsg(target, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(control, QWS_ID), code),
                      MPFROMHWND(control));
}

std::string StripMnemonic(const std::string& text, int* mnemonicIndex) {
    std::string out;
    out.reserve(text.size());
    int index = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~' && i + 1 < text.size()) {
            if (text[i + 1] == '~') {
                out += '~';
                ++i;
                continue;
            }
            // The index counts in the stripped text, and the first mark wins: "A~~B~C" gives
            // "A~BC" and 3. A "~" at the very end marks nothing and stays as a character.
            if (index < 0) index = static_cast<int>(out.size());
            continue;
        }
        out += text[i];
    }
    if (mnemonicIndex) *mnemonicIndex = index;
    return out;
}

char MnemonicOf(const std::string& text) {
    int index = -1;
    std::string plain = StripMnemonic(text, &index);
    if (index < 0) return 0;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(plain[index])));
}

}  // namespace controls
