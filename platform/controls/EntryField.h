// The entry field (class WC_ENTRYFIELD): one line of code page 850 text
// with a blinking cursor and a selection.
//
// The text is the window text; it never grows past the text limit (32
// characters, ENTRYFIELD_DEFAULT_LIMIT, unless the control data or
// EM_SETTEXTLIMIT say otherwise): what would pass it is cut off at the
// limit. Every change of the text (typing, deleting, cutting, pasting,
// WinSetWindowText, a lowered limit) sends WM_CONTROL(id, EN_CHANGE) to the
// owner; gaining and losing the focus send EN_SETFOCUS and EN_KILLFOCUS.
//
// Keys: characters replace the selection; Left, Right (Ctrl: by word),
// Home and End move the cursor, with Shift they extend the selection;
// Backspace and Delete remove the selection or a character; Ctrl+X,
// Ctrl+C, Ctrl+V and Shift+Del, Ctrl+Ins, Shift+Ins cut, copy and paste
// through the desktop's clipboard (which holds UTF-8). Enter, Tab, Esc,
// Up and Down are not the field's: they go on to the dialog.
// Mouse: a click places the cursor (Shift+click extends the selection), a
// drag selects, a double click selects everything; the pointer over the
// field (and while a selection is dragged) is the I-beam, SPTR_TEXT.
// Styles: ES_MARGIN draws a sunken border in the outer kEntryMargin pixels
// (the dialog manager adds them around the template's rectangle),
// ES_READONLY refuses edits, ES_AUTOSCROLL is always in effect.
//
// Messages: EM_SETSEL (mp1: first = anchor, last = cursor), EM_QUERYSEL
// (answers (start, end)), EM_SETTEXTLIMIT, EM_QUERYCHANGED (whether the
// text changed since the last query), EM_CUT, EM_COPY, EM_CLEAR,
// EM_PASTE.
//
// Threads: the procedure runs on the thread of the field's window.
#pragma once

#include <string>

#include "api.h"

namespace controls {

// The border of ES_MARGIN, in pixels on each side.
inline constexpr LONG kEntryMargin = 3;
// The timer that blinks the cursor.
inline constexpr ULONG kCaretTimer = 0x5E01;

class EntryField {
public:
    static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    explicit EntryField(HWND hwnd) : hwnd_(hwnd) {}

private:
    MRESULT Handle(ULONG msg, MPARAM mp1, MPARAM mp2);
    void Create(const ENTRYFDATA* data);
    LONG SelStart() const;
    LONG SelEnd() const;
    bool ReadOnly() const;
    // Replaces [from, to) with insert (cut to fit the limit) and puts the
    // cursor after it.
    void Replace(LONG from, LONG to, const std::string& insert);
    // Stores text_ as the window text and tells the owner.
    void TextChanged();
    void SetText(const std::string& text);
    void MoveCursor(LONG position, bool extend);
    void Copy();
    void Cut();
    void Paste();
    void Clear();
    bool Key(MPARAM mp1, MPARAM mp2);
    LONG WordLeft(LONG from) const;
    LONG WordRight(LONG from) const;
    RECTL TextArea() const;
    LONG Width(LONG from, LONG to) const;
    LONG IndexAt(LONG x) const;
    void ScrollToCursor();
    void RestartBlink();
    void Paint();

    HWND hwnd_;                              // the field's window
    std::string text_;                       // the text, code page 850 bytes (mirrors the window text)
    LONG limit_ = ENTRYFIELD_DEFAULT_LIMIT;  // the most characters the text may hold
    LONG anchor_ = 0;                        // the fixed end of the selection
    LONG cursor_ = 0;                        // the cursor, the moving end of the selection
    LONG firstVisible_ = 0;                  // the first character shown at the left edge
    bool focused_ = false;                   // it has the keyboard focus
    bool cursorOn_ = false;                  // the blinking cursor is drawn now
    bool changed_ = false;                   // the text changed since EM_QUERYCHANGED last asked
    bool dragging_ = false;                  // button 1 is held after a click in the field
    std::string font_;                       // the font it measures with
};

void RegisterEntryFieldClass();

}  // namespace controls
