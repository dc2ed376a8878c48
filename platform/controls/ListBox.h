// The list box (class WC_LISTBOX): a column of text items, one of which
// may be selected, in a sunken well with a vertical scroll bar (a
// WC_SCROLLBAR child) on its right.
//
// What the owner hears, as WM_CONTROL(id, code) with the list box as mp2:
// LN_SELECT when the selection changes (by the user or LM_SELECTITEM),
// LN_ENTER on Enter or a double click, LN_SETFOCUS and LN_KILLFOCUS.
// Keys: Up, Down, PgUp, PgDn, Home and End move the selection; a typed
// character selects the next item that starts with it (case-blind);
// Enter sends LN_ENTER; Tab, Esc and the rest go on to the dialog.
// Mouse: a click (or a drag) selects, a double click sends LN_ENTER, the
// scroll bar scrolls, and so does the wheel: three items a notch, as
// WM_VSCROLL SB_LINEUP / SB_LINEDOWN to the list itself. The list does not
// scroll sideways: Shift+wheel and the sideways wheel go on to the parent.
//
// Messages (indices are signed 16-bit; LIT_* as in api/win.h):
//   LM_INSERTITEM    mp1: index, LIT_END, LIT_SORTASCENDING or
//                    LIT_SORTDESCENDING; mp2: text. Answers the index, or
//                    LIT_ERROR.
//   LM_DELETEITEM    mp1: index. Answers the items left.
//   LM_DELETEALL, LM_QUERYITEMCOUNT
//   LM_SELECTITEM    mp1: index (LIT_NONE with mp2 FALSE: none); mp2: select.
//   LM_QUERYSELECTION  answers the selected index or LIT_NONE.
//   LM_QUERYITEMTEXT   mp1: (index, buffer size); mp2: buffer. Answers the
//                      characters copied (the buffer ends with a NUL).
//   LM_QUERYITEMTEXTLENGTH, LM_SETITEMTEXT (mp1: index, mp2: text)
//   LM_SETITEMHANDLE (mp1: index, mp2: value), LM_QUERYITEMHANDLE
//   LM_SEARCHSTRING  mp1: (LSS_* options, index to start after or
//                    LIT_FIRST); mp2: text. Without options an item must
//                    equal the text; LSS_PREFIX: start with it;
//                    LSS_SUBSTRING: contain it; case-blind unless
//                    LSS_CASESENSITIVE. Answers the index or LIT_NONE.
//   LM_SETTOPINDEX, LM_QUERYTOPINDEX
//
// Threads: the procedure runs on the thread of the list box's window.
#pragma once

#include <string>
#include <vector>

#include "api.h"

namespace controls {

class ListBox {
public:
    static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    explicit ListBox(HWND hwnd) : hwnd_(hwnd) {}

private:
    struct Item {
        std::string text;  // as given, code page 850 or UTF-8
        ULONG handle = 0;  // the owner's value for the item
    };

    MRESULT Handle(ULONG msg, MPARAM mp1, MPARAM mp2);
    MRESULT Mouse(ULONG msg, MPARAM mp1, MPARAM mp2);
    MRESULT ItemMessage(ULONG msg, MPARAM mp1, MPARAM mp2);
    void Create();
    LONG Count() const { return static_cast<LONG>(items_.size()); }
    bool Valid(LONG index) const { return index >= 0 && index < Count(); }
    LONG Insert(LONG where, const std::string& text);
    LONG Delete(LONG index);
    void DeleteAll();
    // Selects index (or nothing, -1); tells the owner when it changed.
    void Select(LONG index, bool notify = true);
    LONG Search(USHORT options, LONG after, const std::string& text) const;
    bool Key(MPARAM mp1, MPARAM mp2);
    void JumpToCharacter(char ch);
    void Scroll(LONG top);
    void MakeVisible(LONG index);
    void VerticalScroll(MPARAM mp2);
    // A wheel turn (WM_MOUSEWHEEL's mp2); false when the list leaves it to its parent.
    bool Wheel(MPARAM mp2);
    void Layout();
    void UpdateScrollBar();
    LONG ItemHeight() const;
    LONG VisibleRows() const;
    RECTL ItemArea() const;
    LONG IndexAt(LONG y) const;
    void InvalidateItem(LONG index);
    void Paint();

    HWND hwnd_;                // the list box's window
    HWND scrollBar_ = 0;       // the vertical scroll bar child, or 0 when none could be made
    std::vector<Item> items_;  // the items in order
    LONG selected_ = -1;       // the selected item, or -1
    LONG top_ = 0;             // the first item shown
    bool focused_ = false;     // it has the keyboard focus
    bool tracking_ = false;    // button 1 is held after a click on an item
    std::string font_;         // the font it measures with
};

void RegisterListBoxClass();

}  // namespace controls
