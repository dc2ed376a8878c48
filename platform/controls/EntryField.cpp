/*
 * Implements a one-line text field over a string of code page 850 bytes, one byte per character,
 * so positions are plain byte offsets. The selection lies between anchor_ and cursor_, in either
 * order, and is empty when they are equal. Keys, mouse and EM_ messages end in MoveCursor for
 * movement or Replace for edits; both scroll, restart the caret's blinking and ask for a repaint.
 * Changes to the text after creation pass through TextChanged, which updates the window text and
 * tells the owner. Paint draws from firstVisible_, which ScrollToCursor keeps such that the cursor
 * is in view.
 */
#include "controls/EntryField.h"

#include <algorithm>
#include <cctype>

#include "controls/Controls.h"
#include "controls/DialogCodes.h"
#include "controls/DialogLook.h"
#include "controls/FrameControlState.h"
#include "controls/FrameDrawing.h"
#include "gpi/Gpi.h"
#include "win/Win.h"

namespace controls {

namespace {

ControlStateTable<EntryField>& States() {
    static ControlStateTable<EntryField> table;
    return table;
}

// Space between the border (or the window's edge) and the first character.
constexpr LONG kPadding = 1;

// Punctuation counts as part of a word; blanks and tabs alone separate words.
bool IsWordByte(char c) { return c != ' ' && c != '\t'; }

}  // namespace

MRESULT EntryField::Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto field = States().Add(hwnd, std::make_shared<EntryField>(hwnd));
        field->Create(static_cast<const ENTRYFDATA*>(mp1));
        return 0;
    }
    // Holds a reference for the whole call, because the owner hears notifications from inside
    // Handle and may destroy the window there.
    std::shared_ptr<EntryField> f = States().Find(hwnd);
    if (!f) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (msg == WM_DESTROY) {
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        // The caret timer and the capture belong to the window and are given up before its state
        // goes.
        WinStopTimer(0, hwnd, kCaretTimer);
        States().Remove(hwnd);
        return 0;
    }
    return f->Handle(msg, mp1, mp2);
}

void EntryField::Create(const ENTRYFDATA* data) {
    draw::SetDefaultFont(hwnd_);
    font_ = draw::FontOf(hwnd_);
    // cb tells how much of the structure the caller filled in: the limit needs its first two
    // USHORTs, the selection below needs all of it. A limit of 0 keeps the default.
    if (data && data->cb >= sizeof(USHORT) * 2 && data->cchEditLimit > 0) limit_ = data->cchEditLimit;
    text_ = win::WindowText(hwnd_);
    if (static_cast<LONG>(text_.size()) > limit_) {
        text_.resize(limit_);
        // Goes straight to the default procedure, so the window text follows the cut without an
        // EN_CHANGE during creation.
        WinDefWindowProc(hwnd_, win::WM_SETWINDOWPARAMS, MPFROMP(text_.c_str()), 0);
    }
    if (data && data->cb >= sizeof(ENTRYFDATA)) {
        anchor_ = std::min<LONG>(data->ichMinSel, static_cast<LONG>(text_.size()));
        cursor_ = std::min<LONG>(data->ichMaxSel, static_cast<LONG>(text_.size()));
    }
}

LONG EntryField::SelStart() const { return std::min(anchor_, cursor_); }
LONG EntryField::SelEnd() const { return std::max(anchor_, cursor_); }
bool EntryField::ReadOnly() const { return (WinQueryWindowULong(hwnd_, QWL_STYLE) & ES_READONLY) != 0; }

void EntryField::TextChanged() {
    // Calls the default procedure directly: sending the message to the window would come back
    // through SetText, which resets the cursor and calls TextChanged again without end. The owner
    // is told last, when text, cursor and changed_ are already up to date.
    WinDefWindowProc(hwnd_, win::WM_SETWINDOWPARAMS, MPFROMP(text_.c_str()), 0);
    changed_ = true;
    NotifyOwner(hwnd_, EN_CHANGE);
}

// Replaces the bytes [from, to) with as much of insert as the limit allows and puts the cursor
// behind it. With a limit of 10 and 8 bytes of text, replacing 2..5 by "abcdef" leaves room for 10
// - (8 - 3) = 5 bytes: "abcde" goes in and the cursor lands at 7. An empty insert deletes the
// range.
void EntryField::Replace(LONG from, LONG to, const std::string& insert) {
    LONG room = limit_ - (static_cast<LONG>(text_.size()) - (to - from));
    std::string piece = insert.substr(0, static_cast<size_t>(std::max<LONG>(room, 0)));
    // Typing into a full field ends here, so the owner gets no EN_CHANGE for it.
    if (piece.empty() && from == to) return;
    text_.replace(from, to - from, piece);
    cursor_ = anchor_ = from + static_cast<LONG>(piece.size());
    ScrollToCursor();
    RestartBlink();
    WinInvalidateRect(hwnd_, nullptr, FALSE);
    TextChanged();
}

// Unlike Replace, starts afresh: cursor and view go back to the beginning. A read-only field
// accepts it too, since ES_READONLY holds back the user's edits and not the program's text.
void EntryField::SetText(const std::string& text) {
    text_ = text.substr(0, static_cast<size_t>(limit_));
    anchor_ = cursor_ = 0;
    firstVisible_ = 0;
    WinInvalidateRect(hwnd_, nullptr, FALSE);
    TextChanged();
}

void EntryField::MoveCursor(LONG position, bool extend) {
    // The clamp lets callers pass cursor_ - 1 or cursor_ + 1 at either end of the text without
    // checking.
    position = std::clamp<LONG>(position, 0, static_cast<LONG>(text_.size()));
    cursor_ = position;
    if (!extend) anchor_ = position;
    ScrollToCursor();
    RestartBlink();
    WinInvalidateRect(hwnd_, nullptr, FALSE);
}

void EntryField::Copy() {
    // The text of an ES_UNREADABLE field, shown as asterisks, must not reach the clipboard.
    if (SelStart() == SelEnd() || (WinQueryWindowULong(hwnd_, QWL_STYLE) & ES_UNREADABLE)) return;
    win::SetClipboardText(Cp850ToUtf8(text_.substr(SelStart(), SelEnd() - SelStart())));
}

void EntryField::Clear() {
    if (ReadOnly() || SelStart() == SelEnd()) return;
    Replace(SelStart(), SelEnd(), "");
}

void EntryField::Cut() {
    if (ReadOnly()) return;
    Copy();
    Clear();
}

void EntryField::Paste() {
    if (ReadOnly()) return;
    std::string utf8 = win::GetClipboardText();
    // One line only: the first line of what was copied.
    utf8 = utf8.substr(0, utf8.find_first_of("\r\n"));
    std::string bytes;
    Utf8ToCp850(utf8, &bytes);
    // Runs after the conversion and drops control bytes such as tabs. Without the cast, accented
    // letters above 0x7F would be negative where char is signed and would be dropped too.
    bytes.erase(std::remove_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                bytes.end());
    // With nothing usable on the clipboard the selection stays; Replace would otherwise delete it.
    if (bytes.empty()) return;
    Replace(SelStart(), SelEnd(), bytes);
}

// Skips separators first, then the word before them: in "one two", 7 goes to 4 and 4 goes to 0.
LONG EntryField::WordLeft(LONG from) const {
    LONG i = from;
    while (i > 0 && !IsWordByte(text_[i - 1])) --i;
    while (i > 0 && IsWordByte(text_[i - 1])) --i;
    return i;
}

// Skips the rest of the word, then the separators, and so stops at the start of the next word: in
// "one two", 0 goes to 4.
LONG EntryField::WordRight(LONG from) const {
    LONG n = static_cast<LONG>(text_.size()), i = from;
    while (i < n && IsWordByte(text_[i])) ++i;
    while (i < n && !IsWordByte(text_[i])) ++i;
    return i;
}

// Answers true for keys the field uses up, even where they change nothing, such as Backspace in a
// read-only field. Handle gives the others to WinDefWindowProc, among them Tab, Enter, Esc and
// combinations with Alt.
bool EntryField::Key(MPARAM mp1, MPARAM mp2) {
    const auto [fs, vk, ch] = win::KeyStrokeOf(mp1, mp2);
    if (fs & KC_KEYUP) return false;
    bool shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL, alt = fs & KC_ALT;
    if (alt) return false;
    LONG n = static_cast<LONG>(text_.size());
    // Space has a virtual key but is typed text, so it goes on to the character part below.
    if (vk && vk != VK_SPACE) {
        switch (vk) {
        case VK_LEFT:
            if (ctrl)
                MoveCursor(WordLeft(cursor_), shift);
            else if (!shift && SelStart() != SelEnd())
                MoveCursor(SelStart(), false);
            else
                MoveCursor(cursor_ - 1, shift);
            return true;
        case VK_RIGHT:
            if (ctrl)
                MoveCursor(WordRight(cursor_), shift);
            else if (!shift && SelStart() != SelEnd())
                MoveCursor(SelEnd(), false);
            else
                MoveCursor(cursor_ + 1, shift);
            return true;
        case VK_HOME: MoveCursor(0, shift); return true;
        case VK_END: MoveCursor(n, shift); return true;
        case VK_BACKSPACE:
            if (ReadOnly()) return true;
            if (SelStart() != SelEnd())
                Clear();
            else if (cursor_ > 0)
                Replace(cursor_ - 1, cursor_, "");
            return true;
        case VK_DELETE:
            if (shift) {
                Cut();
            } else if (!ReadOnly()) {
                if (SelStart() != SelEnd())
                    Clear();
                else if (cursor_ < n)
                    Replace(cursor_, cursor_ + 1, "");
            }
            return true;
        case VK_INSERT:
            if (ctrl) Copy();
            if (shift) Paste();
            return true;
        default: return false;
        }
    }
    if (!ch) return false;
    if (ctrl) {
        switch (std::tolower(ch)) {
        case 'x': Cut(); return true;
        case 'c': Copy(); return true;
        case 'v': Paste(); return true;
        // Other Ctrl combinations are left to the default procedure and never typed as text.
        default: return false;
        }
    }
    // Text is stored as single bytes, so control characters and codes that do not fit in a byte
    // are refused.
    if (ch < 0x20 || ch == 0x7F || ch > 0xFF) return false;
    if (!ReadOnly()) Replace(SelStart(), SelEnd(), std::string(1, static_cast<char>(ch)));
    return true;
}

RECTL EntryField::TextArea() const {
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    LONG m = (WinQueryWindowULong(hwnd_, QWL_STYLE) & ES_MARGIN) ? kEntryMargin : 0;
    return RECTL{r.xLeft + m, r.yBottom + m, r.xRight - m, r.yTop - m};
}

LONG EntryField::Width(LONG from, LONG to) const {
    if (to <= from) return 0;
    return gpi::TextWidth(font_, text_.substr(from, to - from), false);
}

// Finds the gap between characters nearest to x by comparing it with each character's middle. A
// first character from 1 to 9 has its middle at 5: x = 4 gives the position before it, x = 5 the
// one after it. Left of the text it answers one position before the first visible one, so a drag
// there scrolls back one character per mouse move.
LONG EntryField::IndexAt(LONG x) const {
    RECTL area = TextArea();
    LONG left = area.xLeft + kPadding;
    if (x < left) return std::max<LONG>(firstVisible_ - 1, 0);
    LONG n = static_cast<LONG>(text_.size());
    for (LONG i = firstVisible_; i < n; ++i) {
        LONG a = left + Width(firstVisible_, i), b = left + Width(firstVisible_, i + 1);
        if (x < (a + b) / 2) return i;
    }
    return n;
}

void EntryField::ScrollToCursor() {
    RECTL area = TextArea();
    // The extra 1 leaves room for the one-pixel caret after the last character: an area 100 wide
    // has 100 - 2 - 1 = 97 for text.
    LONG room = std::max<LONG>(area.xRight - area.xLeft - 2 * kPadding - 1, 1);
    firstVisible_ = std::min(firstVisible_, static_cast<LONG>(text_.size()));
    if (cursor_ < firstVisible_) firstVisible_ = cursor_;
    while (firstVisible_ < cursor_ && Width(firstVisible_, cursor_) > room) ++firstVisible_;
    // Text that fits again after a deletion comes back into view.
    while (firstVisible_ > 0 && Width(firstVisible_ - 1, static_cast<LONG>(text_.size())) <= room) --firstVisible_;
}

// Shows the caret at once and starts a full period, so it stays visible while the user types or
// moves. Without the focus no timer is started.
void EntryField::RestartBlink() {
    if (!focused_) return;
    cursorOn_ = true;
    WinStartTimer(0, hwnd_, kCaretTimer, static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_CURSORRATE)));
}

MRESULT EntryField::Handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_LAYER_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case win::WM_SETWINDOWPARAMS: SetText(mp1 ? static_cast<PCSZ>(mp1) : ""); return MRFROMLONG(TRUE);
    case WM_CHAR:
        if (Key(mp1, mp2)) return MRFROMLONG(TRUE);
        return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    case WM_BUTTON1DOWN: {
        if (WinQueryFocus(HWND_DESKTOP) != hwnd_) WinSetFocus(HWND_DESKTOP, hwnd_);
        bool shift = (SHORT2FROMMP(mp2) & KC_SHIFT) != 0;
        MoveCursor(IndexAt(static_cast<SHORT>(SHORT1FROMMP(mp1))), shift);
        dragging_ = true;
        WinSetCapture(HWND_DESKTOP, hwnd_);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
        if (dragging_) {
            LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
            LONG index = IndexAt(x);
            // Past the right edge the selection grows by one character per mouse move, which
            // scrolls the text along instead of jumping to its end.
            if (x >= TextArea().xRight) index = std::min<LONG>(cursor_ + 1, static_cast<LONG>(text_.size()));
            if (index != cursor_) MoveCursor(index, true);
        }
        // Text is typed here: the I-beam, as desktops show over text fields.
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE));
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
        if (dragging_) {
            dragging_ = false;
            if (WinQueryCapture(HWND_DESKTOP) == hwnd_) WinSetCapture(HWND_DESKTOP, 0);
        }
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
        if (WinQueryFocus(HWND_DESKTOP) != hwnd_) WinSetFocus(HWND_DESKTOP, hwnd_);
        // The anchor goes to 0 and the cursor to the end, so a double click selects the whole
        // text.
        anchor_ = 0;
        MoveCursor(static_cast<LONG>(text_.size()), true);
        return MRFROMLONG(TRUE);
    case WM_TIMER:
        if (LONGFROMMP(mp1) == kCaretTimer) {
            cursorOn_ = !cursorOn_;
            WinInvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        }
        return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    case WM_SETFOCUS:
        focused_ = LONGFROMMP(mp2) != 0;
        if (focused_) {
            RestartBlink();
            NoteDialogFocus(hwnd_);
        } else {
            WinStopTimer(0, hwnd_, kCaretTimer);
            cursorOn_ = false;
            // A drag ends with the focus; otherwise the capture would stay here and later mouse
            // moves would go on changing the selection.
            if (dragging_) {
                dragging_ = false;
                if (WinQueryCapture(HWND_DESKTOP) == hwnd_) WinSetCapture(HWND_DESKTOP, 0);
            }
        }
        WinInvalidateRect(hwnd_, nullptr, FALSE);
        NotifyOwner(hwnd_, focused_ ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        // A field being disabled while it has the focus passes it on, so that the keyboard does
        // not stay with a field that is disabled.
        if (!LONGFROMMP(mp1) && focused_) MoveFocusFrom(hwnd_);
        WinInvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_SIZE: ScrollToCursor(); return 0;
    case WM_PRESPARAMCHANGED:
        // A new font changes the character widths, so the first visible position is worked out
        // again before the repaint.
        font_ = draw::FontOf(hwnd_);
        ScrollToCursor();
        WinInvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case EM_SETSEL: {
        LONG n = static_cast<LONG>(text_.size());
        // The anchor is set first because MoveCursor with extend leaves it alone. Both ends are
        // cut to the text: 0 and 32767 on five bytes select 0..5.
        anchor_ = std::min<LONG>(SHORT1FROMMP(mp1), n);
        MoveCursor(std::min<LONG>(SHORT2FROMMP(mp1), n), true);
        return MRFROMLONG(TRUE);
    }
    case EM_QUERYSEL: return MRFROM2SHORT(static_cast<USHORT>(SelStart()), static_cast<USHORT>(SelEnd()));
    case EM_SETTEXTLIMIT: {
        limit_ = std::max<LONG>(SHORT1FROMMP(mp1), 0);
        // Text over the new limit is cut and the change reported; shorter text leaves cursor and
        // selection alone.
        if (static_cast<LONG>(text_.size()) > limit_) {
            text_.resize(limit_);
            anchor_ = std::min(anchor_, limit_);
            cursor_ = std::min(cursor_, limit_);
            ScrollToCursor();
            WinInvalidateRect(hwnd_, nullptr, FALSE);
            TextChanged();
        }
        return MRFROMLONG(TRUE);
    }
    case EM_QUERYCHANGED: {
        bool was = changed_;
        // Asking clears the flag, so the answer covers the time since the previous query.
        changed_ = false;
        return MRFROMLONG(was);
    }
    case EM_CUT: Cut(); return MRFROMLONG(TRUE);
    case EM_COPY: Copy(); return MRFROMLONG(TRUE);
    case EM_CLEAR: Clear(); return MRFROMLONG(TRUE);
    case EM_PASTE: Paste(); return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
}

void EntryField::Paint() {
    HPS hps = WinBeginPaint(hwnd_, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    bool enabled = win::IsEffectivelyEnabled(hwnd_);
    RECTL area = TextArea();
    LONG background = look::OwnColor(hwnd_, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_ENTRYFIELD);
    if (WinQueryWindowULong(hwnd_, QWL_STYLE) & ES_MARGIN) {
        RECTL inside = look::SunkenWell(hps, r);
        draw::Fill(hps, inside, background);
    } else {
        draw::Fill(hps, r, background);
    }
    gpi::FontInfo fi = gpi::QueryFontInfo(font_);
    LONG baseline = draw::CentredBaseline(fi, area);
    LONG left = area.xLeft + kPadding;
    LONG limitX = area.xRight - kPadding;
    LONG color = enabled ? win::PresParamColor(hwnd_, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                         : SYSCLR_MENUDISABLEDTEXT;
    bool unreadable = (WinQueryWindowULong(hwnd_, QWL_STYLE) & ES_UNREADABLE) != 0;
    // One asterisk per byte, so cursor and selection offsets fit the shown string as well.
    std::string shown = unreadable ? std::string(text_.size(), '*') : text_;
    // Whole characters only: the last one that fits ends the line.
    LONG n = static_cast<LONG>(shown.size());
    LONG last = firstVisible_;
    while (last < n &&
           left + gpi::TextWidth(font_, shown.substr(firstVisible_, last + 1 - firstVisible_), false) <= limitX)
        ++last;
    // The selection is cut to the visible part [firstVisible_, last). Without the focus both ends
    // become last, so the first run below draws the whole line in the plain colour.
    LONG selStart = focused_ ? std::clamp(SelStart(), firstVisible_, last) : last;
    LONG selEnd = focused_ ? std::clamp(SelEnd(), firstVisible_, last) : last;
    auto x = [&](LONG i) {
        // Measures the whole stretch from the first visible character, so the runs, the highlight
        // and the caret share the same positions.
        return left + gpi::TextWidth(font_, shown.substr(firstVisible_, i - firstVisible_), false);
    };
    auto run = [&](LONG from, LONG to, LONG ink) {
        if (to <= from) return;
        POINTL at{x(from), baseline};
        GpiSetColor(hps, ink);
        GpiCharStringAt(hps, &at, to - from, shown.data() + from);
    };
    // The highlight is filled before the text is drawn, or it would cover the selected characters.
    if (selEnd > selStart) {
        draw::Fill(hps, x(selStart), baseline - fi.descender, x(selEnd), baseline + fi.ascender,
                   SYSCLR_HILITEBACKGROUND);
    }
    run(firstVisible_, selStart, color);
    run(selStart, selEnd, SYSCLR_HILITEFOREGROUND);
    run(selEnd, last, color);
    if (focused_ && cursorOn_) {
        // Keeps the caret inside the text area even when the cursor lies beyond the last whole
        // character shown.
        LONG cx = std::min(x(std::clamp(cursor_, firstVisible_, last)), limitX);
        draw::Fill(hps, cx, baseline - fi.descender, cx + 1, baseline + fi.ascender, SYSCLR_WINDOWTEXT);
    }
    WinEndPaint(hps);
}

void RegisterEntryFieldClass() { win::RegisterSystemClass(WC_ENTRYFIELD, EntryField::Proc, 0, 0); }

}  // namespace controls
