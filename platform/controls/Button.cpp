/*
 * Proc keeps one Button object per window in a table, from WM_CREATE to WM_DESTROY, and passes it
 * the window's other messages through Handle. Mouse and keyboard presses end in Click, which posts
 * WM_COMMAND for a push button and otherwise settles the check and notifies the owner. SetCheck
 * and SetHilite only store the value and invalidate the window; Paint later draws from the fields,
 * the window's style and its text. Whether a push button wears the default frame depends on where
 * the focus is, so a change of focus must repaint other buttons as well.
 */
#include "controls/Button.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/DialogCodes.h"
#include "controls/DialogFrame.h"
#include "controls/DialogLook.h"
#include "controls/FrameControlState.h"
#include "controls/FrameDrawing.h"
#include "gpi/Gpi.h"
#include "win/Win.h"

namespace controls {

namespace {

ControlStateTable<Button>& States() {
    static ControlStateTable<Button> table;
    return table;
}

// The low four bits of the style hold the kind of button as a number, so kinds are compared with
// == after masking; BS_DEFAULT is a separate flag.
constexpr ULONG kKindMask = 0x000F;

// A radio button's round indicator, size by size, anti-aliased: a sunken
// ring around a white (grey when disabled) well, with a dot when checked.
std::vector<uint32_t> RadioImage(LONG size, bool checked, bool enabled) {
    // Starts fully transparent; pixels outside the circle are skipped below and let the background
    // through.
    std::vector<uint32_t> px(static_cast<size_t>(size) * size, 0);
    float c = size / 2.0f, r = size / 2.0f;
    uint32_t dark = gpi::ColorToRgb(SYSCLR_BUTTONDARK), light = gpi::ColorToRgb(SYSCLR_BUTTONLIGHT);
    uint32_t well = enabled ? gpi::ColorToRgb(SYSCLR_ENTRYFIELD) : gpi::ColorToRgb(SYSCLR_BUTTONMIDDLE);
    uint32_t dot = enabled ? 0x000000 : dark;
    for (LONG y = 0; y < size; ++y) {
        for (LONG x = 0; x < size; ++x) {
            // Measured from the pixel's centre, hence the half: at size 13 the centre is 6.5 and
            // pixel 6 lies exactly on it.
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            float d = std::hypot(dx, dy);
            // Fades the rim over one pixel. At size 12 the radius is 6; pixel (0, 6) is about 5.52
            // from the centre, so it is covered by 0.48 and gets an alpha of 121.
            float cover = std::clamp(r - d, 0.0f, 1.0f);
            if (cover <= 0) continue;
            // Rows run downwards: the upper left half of the ring is in shadow.
            bool upperLeft = dx + dy < 0;
            uint32_t rgb;
            // The bands run inwards from the rim. With a radius of 6 the outer ring lies beyond
            // 4.8, the inner ring beyond 3.8 and the dot within 2.52; the well fills the rest.
            if (d > r - 1.2f)
                rgb = upperLeft ? dark : light;
            else if (d > r - 2.2f)
                rgb = upperLeft ? 0x000000 : gpi::ColorToRgb(SYSCLR_BUTTONMIDDLE);
            else if (checked && d < r * 0.42f)
                rgb = dot;
            else
                rgb = well;
            px[static_cast<size_t>(y) * size + x] = (static_cast<uint32_t>(cover * 255) << 24) | rgb;
        }
    }
    return px;
}

}  // namespace

MRESULT Button::Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        States().Add(hwnd, std::make_shared<Button>(hwnd));
        return 0;
    }
    // This shared pointer keeps the object alive until the handler returns, even if a message sent
    // meanwhile destroys the window and removes the table's entry. Messages before WM_CREATE or
    // after WM_DESTROY find no object and get the default treatment.
    std::shared_ptr<Button> b = States().Find(hwnd);
    if (!b) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (msg == WM_DESTROY) {
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        States().Remove(hwnd);
        return 0;
    }
    return b->Handle(msg, mp1, mp2);
}

ULONG Button::Kind() const { return WinQueryWindowULong(hwnd_, QWL_STYLE) & kKindMask; }
bool Button::IsPush() const { return Kind() == BS_PUSHBUTTON; }
bool Button::IsRadio() const { return Kind() == BS_RADIOBUTTON || Kind() == BS_AUTORADIOBUTTON; }

// Worked out afresh at each painting and stored nowhere, so whatever changes the answer has to
// invalidate the buttons concerned, as FocusChanged and BM_SETDEFAULT do.
bool Button::ShowsAsDefault() const {
    if (!IsPush()) return false;
    if (focused_) return true;
    HWND dialog = WinQueryWindow(hwnd_, QW_PARENT);
    if (!(WinQueryWindowULong(hwnd_, QWL_STYLE) & BS_DEFAULT)) {
        // The OK button of a dialog that marks no default is the default.
        if (WinQueryWindowUShort(hwnd_, QWS_ID) != DID_OK || !DialogFrame::StateOf(dialog) ||
            DefaultButton(dialog) != hwnd_)
            return false;
    }
    // While another push button of the dialog has the focus, Enter presses
    // that one, so it wears the default frame instead.
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    return !(focus && focus != hwnd_ && WinQueryWindow(focus, QW_PARENT) == dialog &&
             (DialogCode(focus) & DLGC_PUSHBUTTON));
}

void Button::Click(bool fromMouse) {
    USHORT id = WinQueryWindowUShort(hwnd_, QWS_ID);
    switch (Kind()) {
    case BS_PUSHBUTTON:
        // Posted, not sent: the input handler finishes before the owner acts on the command, which
        // may well destroy this button. A push button returns here and sends no BN_CLICKED.
        WinPostMsg(NotifyTarget(hwnd_), WM_COMMAND, MPFROMSHORT(id),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, fromMouse ? 1 : 0));
        return;
    // The indeterminate state counts as checked: 0 becomes 1, while 1 and 2 both become 0.
    case BS_AUTOCHECKBOX: SetCheck(check_ ? 0 : 1); break;
    case BS_AUTORADIOBUTTON:
        // The others are cleared before this one is checked, and the owner hears of the click only
        // afterwards, so it finds the group already settled.
        for (HWND other : GroupOf(hwnd_))
            if (other != hwnd_ && (DialogCode(other) & DLGC_RADIOBUTTON))
                WinSendMsg(other, BM_SETCHECK, MPFROMSHORT(0), 0);
        SetCheck(1);
        break;
    default: break;
    }
    NotifyOwner(hwnd_, BN_CLICKED);
}

void Button::SetCheck(USHORT state) {
    // No repaint for an unchanged state; mouse moves during a press call SetHilite over and over,
    // and it has the same test.
    if (state == check_) return;
    check_ = state;
    WinInvalidateRect(hwnd_, nullptr, FALSE);
}

void Button::SetHilite(bool on) {
    if (on == hilite_) return;
    hilite_ = on;
    WinInvalidateRect(hwnd_, nullptr, FALSE);
}

bool Button::Inside(MPARAM mp1) const {
    // With the mouse captured, positions left of or below the window are negative. The cast to
    // SHORT reads 0xFFFF as -1; without it, it would be 65535. The right and top edges are
    // outside.
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

// Space presses the button when it goes up, as a mouse button does; Enter
// presses a push button at once. Everything else is the dialog's.
bool Button::Key(MPARAM mp1, MPARAM mp2) {
    // Returns true for a key used up here; for false, Handle gives the key to WinDefWindowProc.
    const auto [fs, vk, ch] = win::KeyStrokeOf(mp1, mp2);
    if (fs & (KC_ALT | KC_CTRL)) return false;
    // Space may come as a virtual key or as a bare character with no virtual key; both count.
    bool space = vk == VK_SPACE || (!vk && ch == ' ');
    if (space) {
        if (fs & KC_KEYUP) {
            // A release whose press was not seen here, as when the focus arrived with Space
            // already down, is no click.
            if (!spaceDown_) return false;
            spaceDown_ = false;
            SetHilite(false);
            Click(false);
        } else if (!(fs & KC_PREVDOWN)) {
            spaceDown_ = true;
            SetHilite(true);
        }
        return true;
    }
    if ((vk == VK_NEWLINE || vk == VK_ENTER) && IsPush()) {
        // Only the first press clicks, so holding Enter down posts one command. Repeats and the
        // release are used up all the same, so that the dialog does not act on them.
        if (!(fs & KC_KEYUP) && !(fs & KC_PREVDOWN)) Click(false);
        return true;
    }
    return false;
}

void Button::FocusChanged(bool gained) {
    focused_ = gained;
    // Losing the focus calls off a press begun with Space: the release will go to another window,
    // and the button would otherwise stay drawn pressed in.
    if (!gained && spaceDown_) {
        spaceDown_ = false;
        SetHilite(false);
    }
    WinInvalidateRect(hwnd_, nullptr, FALSE);
    if (gained) NoteDialogFocus(hwnd_);
    // The default frame moves between the push buttons with the focus.
    if (IsPush()) {
        HWND dialog = WinQueryWindow(hwnd_, QW_PARENT);
        // The default button is looked up separately because an OK button that is default only for
        // want of a marked one does not report DLGC_DEFAULT. Other push buttons keep their frame
        // and need no repaint.
        HWND byDefault = DefaultButton(dialog);
        for (HWND other : DialogItems(dialog))
            if (other != hwnd_ && (other == byDefault || (DialogCode(other) & DLGC_DEFAULT)))
                WinInvalidateRect(other, nullptr, FALSE);
    }
}

MRESULT Button::Handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_LAYER_QUERYDLGCODE: {
        ULONG style = WinQueryWindowULong(hwnd_, QWL_STYLE);
        switch (Kind()) {
        case BS_PUSHBUTTON:
            return MRFROMLONG(DLGC_BUTTON | DLGC_PUSHBUTTON | ((style & BS_DEFAULT) ? ULONG(DLGC_DEFAULT) : 0u));
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return MRFROMLONG(DLGC_BUTTON | DLGC_RADIOBUTTON);
        default: return MRFROMLONG(DLGC_BUTTON | DLGC_CHECKBOX);
        }
    }
    case WM_BUTTON1DOWN:
    // The second press of a quick pair arrives as a double click; treated as a plain press, it
    // makes two fast clicks count as two.
    case WM_BUTTON1DBLCLK:
        if (WinQueryFocus(HWND_DESKTOP) != hwnd_) WinSetFocus(HWND_DESKTOP, hwnd_);
        // The capture brings moves and the release here even when the pointer has left the button;
        // Button 1 up relies on that to end the press.
        WinSetCapture(HWND_DESKTOP, hwnd_);
        tracking_ = true;
        SetHilite(true);
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
        // Dragging off the button lets it spring out, and dragging back presses it in again;
        // tracking_ stays set throughout.
        if (tracking_) SetHilite(Inside(mp1));
        return WinDefWindowProc(hwnd_, msg, mp1, mp2);  // the arrow
    case WM_BUTTON1UP:
        if (tracking_) {
            tracking_ = false;
            if (WinQueryCapture(HWND_DESKTOP) == hwnd_) WinSetCapture(HWND_DESKTOP, 0);
            // A release outside ends the press without a click. A release that no press here
            // preceded is answered but otherwise ignored.
            bool inside = Inside(mp1);
            SetHilite(false);
            if (inside) Click(true);
        }
        return MRFROMLONG(TRUE);
    case WM_CHAR:
        if (Key(mp1, mp2)) return MRFROMLONG(TRUE);
        return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    case WM_SETFOCUS: FocusChanged(LONGFROMMP(mp2) != 0); return 0;
    case WM_ENABLE:
        if (!LONGFROMMP(mp1)) {
            // Disabling in the middle of a press calls it off and frees the capture, so the later
            // release does not click. hilite_ is set directly because the invalidation below
            // follows in either case.
            if (tracking_) {
                tracking_ = false;
                if (WinQueryCapture(HWND_DESKTOP) == hwnd_) WinSetCapture(HWND_DESKTOP, 0);
            }
            hilite_ = false;
            if (focused_) MoveFocusFrom(hwnd_);
        }
        WinInvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_PRESPARAMCHANGED: WinInvalidateRect(hwnd_, nullptr, FALSE); return 0;
    case BM_CLICK: Click(false); return 0;
    case BM_SETCHECK: {
        USHORT previous = check_;
        // Values above 2 are taken as 2. A push button ignores the message and answers its check
        // state, which stays 0.
        if (!IsPush()) SetCheck(std::min<USHORT>(SHORT1FROMMP(mp1), 2));
        return MRFROMSHORT(previous);
    }
    case BM_QUERYCHECK: return MRFROMSHORT(check_);
    case BM_QUERYCHECKINDEX: {
        LONG index = 0;
        for (HWND other : GroupOf(hwnd_)) {
            // Only radio buttons are counted: in a group of a text and two radio buttons with the
            // second one checked, the answer is 1.
            if (!(DialogCode(other) & DLGC_RADIOBUTTON)) continue;
            if (WinSendMsg(other, BM_QUERYCHECK, 0, 0)) return MRFROMLONG(static_cast<ULONG>(index));
            ++index;
        }
        return MRFROMLONG(static_cast<ULONG>(-1));
    }
    case BM_SETHILITE: {
        bool previous = hilite_;
        SetHilite(SHORT1FROMMP(mp1) != 0);
        return MRFROMLONG(previous);
    }
    case BM_QUERYHILITE: return MRFROMLONG(hilite_);
    case BM_SETDEFAULT: {
        ULONG style = WinQueryWindowULong(hwnd_, QWL_STYLE);
        // The mark lives in the window's style, where Handle and ShowsAsDefault read it. Other
        // buttons keep theirs; moving the default takes one message to each.
        WinSetWindowULong(hwnd_, QWL_STYLE, SHORT1FROMMP(mp1) ? (style | BS_DEFAULT) : (style & ~BS_DEFAULT));
        WinInvalidateRect(hwnd_, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    default: return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
}

void Button::Paint() {
    HPS hps = WinBeginPaint(hwnd_, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    if (IsPush())
        PaintPush(hps, r);
    else
        PaintIndicator(hps, r);
    WinEndPaint(hps);
}

void Button::PaintPush(HPS hps, const RECTL& whole) {
    bool enabled = win::IsEffectivelyEnabled(hwnd_);
    RECTL r = whole;
    // The frame: one dark line, two for the default button.
    draw::Outline(hps, r, SYSCLR_BUTTONDEFAULT);
    // Each frame line takes one pixel off every side. A button of 80 by 24 leaves 1, 1, 79, 23 for
    // the face, or 2, 2, 78, 22 with the default frame.
    r = RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
    if (ShowsAsDefault()) {
        draw::Outline(hps, r, SYSCLR_BUTTONDEFAULT);
        r = RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
    }
    draw::Fill(hps, r, SYSCLR_BUTTONMIDDLE);
    draw::Edge(hps, r, 2, !hilite_);

    std::string font = draw::FontOf(hwnd_);
    gpi::FontInfo fi = gpi::QueryFontInfo(font);
    int mnemonic = -1;
    std::string label = StripMnemonic(win::WindowText(hwnd_), &mnemonic);
    LONG width = gpi::TextWidth(font, label, true);
    LONG shift = hilite_ ? 1 : 0;
    // Centred, then moved one pixel right and down when pressed. With a face from 2 to 78 and a
    // label 40 wide, x is 20, or 21 pressed; y grows upwards, so the baseline loses the shift.
    LONG x = r.xLeft + (r.xRight - r.xLeft - width) / 2 + shift;
    LONG baseline = draw::CentredBaseline(fi, r) - shift;
    LONG color = win::PresParamColor(hwnd_, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
    if (enabled) {
        draw::MnemonicText(hps, font, x, baseline, label, mnemonic, color);
    } else {
        // Grey text cut into the face.
        draw::MnemonicText(hps, font, x + 1, baseline - 1, label, mnemonic, SYSCLR_BUTTONLIGHT);
        // Drawn second, so that the grey covers the light copy and leaves only its lower right rim
        // showing.
        draw::MnemonicText(hps, font, x, baseline, label, mnemonic, SYSCLR_MENUDISABLEDTEXT);
    }
    if (focused_) {
        // The dots surround the label but stay three pixels inside the face, even when the label
        // is too long for the button.
        RECTL dots{std::max(r.xLeft + 3, x - 3), std::max(r.yBottom + 3, baseline - fi.descender - 1),
                   std::min(r.xRight - 3, x + width + 3), std::min(r.yTop - 3, baseline + fi.ascender + 1)};
        look::FocusDots(hps, dots, SYSCLR_WINDOWTEXT);
    }
}

void Button::PaintIndicator(HPS hps, const RECTL& r) {
    bool enabled = win::IsEffectivelyEnabled(hwnd_);
    draw::Fill(hps, r,
               win::PresParamColor(hwnd_, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
    std::string font = draw::FontOf(hwnd_);
    gpi::FontInfo fi = gpi::QueryFontInfo(font);
    // An ascender of 12 gives an indicator of 15. It is never under 9 and otherwise no taller than
    // the window; the inner max keeps the upper limit from falling below 9, as std::clamp
    // requires.
    LONG size = std::clamp<LONG>(fi.ascender + 3, 9, std::max<LONG>(9, r.yTop - r.yBottom));
    // Centres the box vertically: a height of 20 and a size of 15 put the top at 17 and the bottom
    // at 2.
    LONG top = r.yBottom + (r.yTop - r.yBottom + size) / 2;
    RECTL box{r.xLeft + 1, top - size, r.xLeft + 1 + size, top};
    if (IsRadio()) {
        // Any state but 0 shows the dot, so a radio button set to 2 looks checked.
        std::vector<uint32_t> img = RadioImage(size, check_ != 0, enabled);
        gpi::DrawImage(hps, box.xLeft, box.yBottom, size, size, img.data());
    } else {
        draw::Edge(hps, box, 1, false);
        RECTL inner{box.xLeft + 1, box.yBottom + 1, box.xRight - 1, box.yTop - 1};
        draw::Outline(hps, inner, SYSCLR_BUTTONDEFAULT);
        RECTL well{inner.xLeft + 1, inner.yBottom + 1, inner.xRight - 1, inner.yTop - 1};
        draw::Fill(hps, well, enabled ? SYSCLR_ENTRYFIELD : SYSCLR_BUTTONMIDDLE);
        if (check_) {
            // The well is square, the box less two pixels on each side, so one length serves both
            // directions: 11 for a box of 15.
            LONG s = well.xRight - well.xLeft;
            // The indeterminate state has the same tick as the checked one, told apart only by its
            // grey ink; on a disabled button both are grey.
            uint32_t ink = gpi::ColorToRgb(check_ == 2 || !enabled ? SYSCLR_BUTTONDARK : SYSCLR_WINDOWTEXT);
            std::vector<uint32_t> tick = draw::CheckMark(s, ink);
            gpi::DrawImage(hps, well.xLeft, well.yBottom, s, s, tick.data());
        }
    }
    int mnemonic = -1;
    std::string label = StripMnemonic(win::WindowText(hwnd_), &mnemonic);
    LONG x = box.xRight + 5;
    LONG baseline = draw::CentredBaseline(fi, r);
    LONG color = enabled ? win::PresParamColor(hwnd_, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                         : SYSCLR_MENUDISABLEDTEXT;
    draw::MnemonicText(hps, font, x, baseline, label, mnemonic, color);
    if (focused_) {
        LONG width = gpi::TextWidth(font, label, true);
        RECTL dots{x - 2, std::max(r.yBottom, baseline - fi.descender - 1), std::min(r.xRight, x + width + 2),
                   std::min(r.yTop, baseline + fi.ascender + 1)};
        look::FocusDots(hps, dots, SYSCLR_WINDOWTEXT);
    }
}

void RegisterButtonClass() { win::RegisterSystemClass(WC_BUTTON, Button::Proc, 0, 0); }

}  // namespace controls
