/*
 * Keeps a column of text items with at most one selected, and draws it in a sunken well beside a
 * scroll bar child. Proc finds the object made for the window at WM_CREATE and passes the message
 * to Handle, which hands keys, mouse, scrolling and LM_ messages to their own methods. Those
 * methods meet in three places: Select changes the selection and tells the owner, Scroll changes
 * the first row shown, and UpdateScrollBar copies the result to the bar. Row geometry comes from
 * ItemArea and ItemHeight, for painting, hit testing and invalidation alike, so the three agree.
 * Indices travel as signed 16-bit values, which limits the number of items.
 */
#include "controls/ListBox.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "controls/DialogCodes.h"
#include "controls/DialogLook.h"
#include "controls/FrameControlState.h"
#include "controls/FrameDrawing.h"
#include "gpi/Gpi.h"
#include "win/Win.h"

namespace controls {

namespace {

ControlStateTable<ListBox>& States() {
    static ControlStateTable<ListBox> table;
    return table;
}

// The id the scroll bar child is created with; Wheel puts the same id into the WM_VSCROLL messages
// it sends.
constexpr USHORT kScrollBarId = FID_VERTSCROLL;
// Space to the left of an item's text.
constexpr LONG kTextIndent = 3;
// The LM_ messages, which ItemMessage answers.
constexpr ULONG kFirstItemMessage = LM_QUERYITEMCOUNT;
// Handle tests for a range, so an LM_ message beyond this value would not reach ItemMessage until
// the range is widened.
constexpr ULONG kLastItemMessage = LM_DELETEALL;

// Orders by folded characters, then by length, and only then by the exact bytes, so that texts
// differing in case alone still have a fixed order: "Apple" comes before "apple" because 'A' is 65
// and 'a' is 97. The casts to unsigned char matter, since tolower is undefined for negative values
// other than EOF.
int FoldedCompare(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

std::string Folded(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The local shared_ptr keeps the object alive until the call returns, even when an owner destroys
// the window from within a notification and WM_DESTROY takes the object out of the table. Messages
// that come before WM_CREATE or after WM_DESTROY find no object and get the default handling.
MRESULT ListBox::Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        // The object enters the table before Create runs, so a message sent to the window
        // meanwhile already finds it; scrollBar_ is still 0 then, which Layout and UpdateScrollBar
        // check for.
        States().Add(hwnd, std::make_shared<ListBox>(hwnd))->Create();
        return 0;
    }
    std::shared_ptr<ListBox> l = States().Find(hwnd);
    if (!l) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (msg == WM_DESTROY) {
        // A window destroyed in the middle of a drag still holds the capture, which must not
        // outlive it.
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        States().Remove(hwnd);
        return 0;
    }
    return l->Handle(msg, mp1, mp2);
}

void ListBox::Create() {
    draw::SetDefaultFont(hwnd_);
    font_ = draw::FontOf(hwnd_);
    // The list box is both parent and owner of the bar, so the bar's WM_VSCROLL comes back to
    // Handle. It starts with no size; Layout gives it its place.
    scrollBar_ = WinCreateWindow(hwnd_, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, hwnd_, HWND_TOP,
                                 kScrollBarId, nullptr, nullptr);
    Layout();
}

// Puts the bar inside the well's border at the right edge. The height is held at 0 or more for
// windows lower than the two borders. The bar is then updated because a new height changes how
// many rows fit.
void ListBox::Layout() {
    if (!scrollBar_) return;
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    LONG width = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    LONG b = look::kWellBorder;
    WinSetWindowPos(scrollBar_, 0, r.xRight - b - width, b, width, std::max<LONG>(r.yTop - 2 * b, 0),
                    SWP_MOVE | SWP_SIZE);
    UpdateScrollBar();
}

LONG ListBox::ItemHeight() const { return gpi::QueryFontInfo(font_).lineHeight + 2; }

// The well without its border and the bar. Each upper bound is kept from falling below its lower
// one, so a tiny window gives an empty rectangle and not an inverted one.
RECTL ListBox::ItemArea() const {
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    LONG b = look::kWellBorder;
    LONG bar = scrollBar_ ? WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL) : 0;
    return RECTL{r.xLeft + b, r.yBottom + b, std::max(r.xLeft + b, r.xRight - b - bar),
                 std::max(r.yBottom + b, r.yTop - b)};
}

// Counts whole rows only: an area 90 high with rows of 20 gives 4, though Paint also draws the cut
// fifth. The minimum of 1 keeps the paging and scrolling sums meaningful in a very low window.
LONG ListBox::VisibleRows() const {
    RECTL a = ItemArea();
    return std::max<LONG>(1, (a.yTop - a.yBottom) / ItemHeight());
}

// y grows upwards, so rows are counted down from the top edge. With yTop 100 and height 20, y 99
// to 80 is row 0 and y 79 is row 1. The result may lie outside the items; callers check or clamp
// it.
LONG ListBox::IndexAt(LONG y) const {
    RECTL a = ItemArea();
    LONG row = (a.yTop - 1 - y) / ItemHeight();
    // Division truncates towards zero, so a point just above the area would otherwise count as row
    // 0. Row -1 lets a drag above the list scroll it up.
    if (y >= a.yTop) row = -1;
    return top_ + row;
}

// Does nothing for -1 or a row out of view, so Select can pass the old and the new selection
// unchecked. With yTop 100, height 20 and top_ 3, item 5 takes the strip from 40 to 60; a row cut
// by the lower edge is clipped to the area.
void ListBox::InvalidateItem(LONG index) {
    if (!Valid(index) || index < top_) return;
    RECTL a = ItemArea();
    LONG h = ItemHeight();
    LONG rowTop = a.yTop - (index - top_) * h;
    if (rowTop <= a.yBottom) return;
    RECTL row{a.xLeft, std::max(a.yBottom, rowTop - h), a.xRight, rowTop};
    WinInvalidateRect(hwnd_, &row, FALSE);
}

void ListBox::UpdateScrollBar() {
    if (!scrollBar_) return;
    LONG rows = VisibleRows();
    // The largest top index that still fills the window: 10 items with 4 rows give 6, and a list
    // that fits entirely gives 0, which disables the bar below.
    LONG maxTop = std::max<LONG>(0, Count() - rows);
    WinSendMsg(scrollBar_, SBM_SETSCROLLBAR, MPFROMSHORT(static_cast<USHORT>(top_)),
               MPFROM2SHORT(0, static_cast<USHORT>(maxTop)));
    WinSendMsg(scrollBar_, SBM_SETTHUMBSIZE,
               MPFROM2SHORT(static_cast<USHORT>(rows), static_cast<USHORT>(std::max<LONG>(Count(), 1))), 0);
    WinEnableWindow(scrollBar_, maxTop > 0);
}

// Clamps any request, so callers may pass positions before the start or past the end. An unchanged
// position returns early, without a repaint or a bar update.
void ListBox::Scroll(LONG top) {
    top = std::clamp<LONG>(top, 0, std::max<LONG>(0, Count() - VisibleRows()));
    if (top == top_) return;
    top_ = top;
    WinInvalidateRect(hwnd_, nullptr, FALSE);
    UpdateScrollBar();
}

// Scrolls as little as possible: with top_ 0 and 4 rows, item 6 gives a top of 3, so that it
// becomes the last whole row. The index is checked again here because the owner may have deleted
// items while it handled the LN_SELECT sent just before.
void ListBox::MakeVisible(LONG index) {
    if (!Valid(index)) return;
    LONG rows = VisibleRows();
    if (index < top_)
        Scroll(index);
    else if (index >= top_ + rows)
        Scroll(index - rows + 1);
}

// Any invalid index means no selection. The owner is told last, when selected_ already holds the
// new value, and not at all when nothing changed.
void ListBox::Select(LONG index, bool notify) {
    if (!Valid(index)) index = -1;
    if (index == selected_) return;
    InvalidateItem(selected_);
    selected_ = index;
    InvalidateItem(selected_);
    if (notify) NotifyOwner(hwnd_, LN_SELECT);
}

LONG ListBox::Insert(LONG where, const std::string& text) {
    LONG at;
    if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
        bool ascending = where == LIT_SORTASCENDING;
        // The binary search needs the items to be in this same order already. upper_bound places a
        // text after its equals: "b" put into "a", "b", "c" goes to index 2.
        auto pos = std::upper_bound(items_.begin(), items_.end(), text, [&](const std::string& t, const Item& item) {
            int c = FoldedCompare(t, item.text);
            return ascending ? c < 0 : c > 0;
        });
        at = static_cast<LONG>(pos - items_.begin());
    } else if (where == LIT_END || where >= Count()) {
        at = Count();
    } else if (where >= 0) {
        at = where;
    } else {
        return LIT_ERROR;
    }
    // At 32767 items the list is full, so every index still fits the signed 16-bit values of the
    // messages.
    if (Count() >= 0x7FFF) return LIT_ERROR;
    items_.insert(items_.begin() + at, Item{text, 0});
    // The selection stays with its item: with item 2 selected, an insertion at 2 makes it 3. The
    // owner gets no LN_SELECT for this, and -1 is never moved because at is 0 or more.
    if (selected_ >= at) ++selected_;
    WinInvalidateRect(hwnd_, nullptr, FALSE);
    UpdateScrollBar();
    return at;
}

// An invalid index removes nothing and answers the unchanged count. Losing the selected item
// clears the selection without an LN_SELECT.
LONG ListBox::Delete(LONG index) {
    if (!Valid(index)) return Count();
    items_.erase(items_.begin() + index);
    if (selected_ == index)
        selected_ = -1;
    else if (selected_ > index)
        --selected_;
    // A shorter list may no longer reach the old top: with 4 rows and top 6, going from 10 items
    // to 9 moves the top to 5. Scroll is not used, since it would skip the repaint when the top
    // stays put.
    top_ = std::clamp<LONG>(top_, 0, std::max<LONG>(0, Count() - VisibleRows()));
    WinInvalidateRect(hwnd_, nullptr, FALSE);
    UpdateScrollBar();
    return Count();
}

void ListBox::DeleteAll() {
    items_.clear();
    selected_ = -1;
    top_ = 0;
    WinInvalidateRect(hwnd_, nullptr, FALSE);
    UpdateScrollBar();
}

// Starts after the given item and wraps round, testing that item last: with 5 items and after 3
// the order is 4, 0, 1, 2, 3. An invalid after starts at item 0. When both options are set,
// LSS_SUBSTRING wins over LSS_PREFIX.
LONG ListBox::Search(USHORT options, LONG after, const std::string& text) const {
    if (items_.empty()) return LIT_NONE;
    bool folded = !(options & LSS_CASESENSITIVE);
    std::string wanted = folded ? Folded(text) : text;
    LONG start = Valid(after) ? after + 1 : 0;
    for (LONG k = 0; k < Count(); ++k) {
        LONG i = (start + k) % Count();
        std::string item = folded ? Folded(items_[i].text) : items_[i].text;
        bool hit = (options & LSS_SUBSTRING) ? item.find(wanted) != std::string::npos
                   : (options & LSS_PREFIX)  ? item.compare(0, wanted.size(), wanted) == 0
                                             : item == wanted;
        if (hit) return i;
    }
    return LIT_NONE;
}

// Searching from the selection makes repeated presses step through the matching items and wrap
// round. If the selected item is the only match it is found again, and Select does nothing.
void ListBox::JumpToCharacter(char ch) {
    LONG found = Search(LSS_PREFIX, selected_ >= 0 ? selected_ : -1, std::string(1, ch));
    if (found == LIT_NONE) return;
    Select(found);
    MakeVisible(found);
}

// Answers true for a key the list has used up; on false, Handle passes it to WinDefWindowProc.
bool ListBox::Key(MPARAM mp1, MPARAM mp2) {
    const auto [fs, vk, ch] = win::KeyStrokeOf(mp1, mp2);
    if (fs & KC_KEYUP) return false;
    if (fs & KC_ALT) return false;
    LONG current = selected_ >= 0 ? selected_ : -1;
    // One row less than is shown, so a row of the old page stays in view.
    LONG page = std::max<LONG>(1, VisibleRows() - 1);
    // -2 stands for no movement key, because -1 can be a real result: Up on item 0 gives -1, which
    // is clamped to 0 below. Without a selection the arrow and page keys start at the first row
    // shown.
    LONG next = -2;
    switch (vk) {
    case VK_UP: next = current < 0 ? top_ : current - 1; break;
    case VK_DOWN: next = current < 0 ? top_ : current + 1; break;
    case VK_PAGEUP: next = current < 0 ? top_ : current - page; break;
    case VK_PAGEDOWN: next = current < 0 ? top_ : current + page; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = Count() - 1; break;
    case VK_NEWLINE:
    case VK_ENTER: NotifyOwner(hwnd_, LN_ENTER); return true;
    default: break;
    }
    if (next != -2) {
        // Must come before the clamp, whose upper bound would be -1 for an empty list. The key
        // still counts as used.
        if (Count() == 0) return true;
        next = std::clamp<LONG>(next, 0, Count() - 1);
        Select(next);
        MakeVisible(next);
        return true;
    }
    if (vk && vk != VK_SPACE) return false;
    if (ch > 0x20 && ch <= 0xFF && ch != 0x7F && !(fs & KC_CTRL)) {
        JumpToCharacter(static_cast<char>(ch));
        return true;
    }
    return false;
}

void ListBox::VerticalScroll(MPARAM mp2) {
    LONG page = std::max<LONG>(1, VisibleRows() - 1);
    switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP: Scroll(top_ - 1); break;
    case SB_LINEDOWN: Scroll(top_ + 1); break;
    case SB_PAGEUP: Scroll(top_ - page); break;
    case SB_PAGEDOWN: Scroll(top_ + page); break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: Scroll(static_cast<SHORT>(SHORT1FROMMP(mp2))); break;
    default: break;
    }
}

// The wheel scrolls through the list's own line commands, three items a
// notch as desktops do. Shift+wheel is the sideways wheel, as in a frame:
// the list does not scroll sideways, so that turn, like the sideways
// wheel's, goes on to the parent.
bool ListBox::Wheel(MPARAM mp2) {
    constexpr LONG kItemsPerNotch = 3;
    if (SHORT2FROMMP(mp2) & KC_SHIFT) return false;
    LONG notches = static_cast<SHORT>(SHORT1FROMMP(mp2));
    USHORT command = notches < 0 ? SB_LINEDOWN : SB_LINEUP;
    // Two notches down send six SB_LINEDOWN. The window is checked before each one, as handling a
    // message may have destroyed it.
    for (LONG i = 0; i < std::abs(notches) * kItemsPerNotch && WinIsWindow(0, hwnd_); ++i)
        WinSendMsg(hwnd_, WM_VSCROLL, MPFROM2SHORT(kScrollBarId, 0), MPFROM2SHORT(static_cast<USHORT>(top_), command));
    return true;
}

MRESULT ListBox::Handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_LAYER_QUERYDLGCODE: return MRFROMLONG(DLGC_LISTBOX);
    case WM_SIZE: Layout(); return 0;
    case WM_PRESPARAMCHANGED:
        font_ = draw::FontOf(hwnd_);
        // A new font changes the number of rows, so the top is clamped anew; the explicit bar
        // update is needed because Scroll skips it when the top does not move.
        Scroll(top_);
        UpdateScrollBar();
        WinInvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_CHAR:
        if (Key(mp1, mp2)) return MRFROMLONG(TRUE);
        return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    case WM_VSCROLL: VerticalScroll(mp2); return 0;
    case WM_MOUSEWHEEL:
        if (Wheel(mp2)) return MRFROMLONG(TRUE);
        return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP: return Mouse(msg, mp1, mp2);
    case WM_SETFOCUS:
        focused_ = LONGFROMMP(mp2) != 0;
        if (focused_) NoteDialogFocus(hwnd_);
        // The same choice of row as in Paint: the focus dots sit on the selected item or, without
        // one, on the first row shown.
        InvalidateItem(selected_ >= 0 ? selected_ : top_);
        NotifyOwner(hwnd_, focused_ ? LN_SETFOCUS : LN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        // A disabled window must not keep the keyboard, so the focus moves on first.
        if (!LONGFROMMP(mp1) && focused_) MoveFocusFrom(hwnd_);
        WinInvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    default:
        if (msg >= kFirstItemMessage && msg <= kLastItemMessage) return ItemMessage(msg, mp1, mp2);
        return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
}

// Button 1 selects the item under it and, held, the item it is dragged
// to; a double click is Enter.
MRESULT ListBox::Mouse(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        if (WinQueryFocus(HWND_DESKTOP) != hwnd_) WinSetFocus(HWND_DESKTOP, hwnd_);
        LONG index = IndexAt(static_cast<SHORT>(SHORT2FROMMP(mp1)));
        // A click below the last item gives the list the focus but keeps the selection.
        if (!Valid(index)) return MRFROMLONG(TRUE);
        Select(index);
        MakeVisible(index);
        if (msg == WM_BUTTON1DBLCLK) {
            NotifyOwner(hwnd_, LN_ENTER);
        } else {
            tracking_ = true;
            // With the capture, moves outside the window still arrive, with y possibly negative;
            // hence the signed cast and the clamp in WM_MOUSEMOVE. Each such move can scroll the
            // list further.
            WinSetCapture(HWND_DESKTOP, hwnd_);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
        if (tracking_ && Count() > 0) {
            LONG index = std::clamp<LONG>(IndexAt(static_cast<SHORT>(SHORT2FROMMP(mp1))), 0, Count() - 1);
            Select(index);
            MakeVisible(index);
        }
        return WinDefWindowProc(hwnd_, msg, mp1, mp2);  // the arrow
    case WM_BUTTON1UP:
        if (tracking_) {
            tracking_ = false;
            // Releases the capture only if the list still has it, so as not to end another
            // window's.
            if (WinQueryCapture(HWND_DESKTOP) == hwnd_) WinSetCapture(HWND_DESKTOP, 0);
        }
        return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
}

// The LM_ messages: the items, the selection and the top index.
MRESULT ListBox::ItemMessage(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case LM_QUERYITEMCOUNT: return MRFROMLONG(static_cast<ULONG>(Count()));
    case LM_INSERTITEM:
        return MRFROMLONG(
            static_cast<ULONG>(Insert(static_cast<SHORT>(SHORT1FROMMP(mp1)), mp2 ? static_cast<PCSZ>(mp2) : "")));
    case LM_DELETEITEM: return MRFROMLONG(static_cast<ULONG>(Delete(static_cast<SHORT>(SHORT1FROMMP(mp1)))));
    case LM_DELETEALL: DeleteAll(); return MRFROMLONG(TRUE);
    case LM_SELECTITEM: {
        LONG index = static_cast<SHORT>(SHORT1FROMMP(mp1));
        bool select = LONGFROMMP(mp2) != 0;
        if (select) {
            if (!Valid(index)) return MRFROMLONG(FALSE);
            Select(index);
            MakeVisible(index);
        } else if (index == LIT_NONE || index == selected_) {
            Select(-1);
        }
        return MRFROMLONG(TRUE);
    }
    // Suits callers that loop, passing the last answer back: with item 4 selected, LIT_FIRST
    // answers 4, and 4 then answers LIT_NONE, which ends the loop.
    case LM_QUERYSELECTION: {
        LONG after = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // Single selection: there is nothing after the selected item.
        if (selected_ < 0 || (after != LIT_FIRST && after >= selected_))
            return MRFROMLONG(static_cast<ULONG>(LIT_NONE));
        return MRFROMLONG(static_cast<ULONG>(selected_));
    }
    case LM_QUERYITEMTEXTLENGTH: {
        LONG index = static_cast<SHORT>(SHORT1FROMMP(mp1));
        return MRFROMLONG(static_cast<ULONG>(Valid(index) ? static_cast<LONG>(items_[index].text.size()) : LIT_ERROR));
    }
    case LM_QUERYITEMTEXT: {
        LONG index = static_cast<SHORT>(SHORT1FROMMP(mp1));
        LONG size = SHORT2FROMMP(mp1);
        auto* buffer = static_cast<char*>(mp2);
        if (!buffer || size <= 0) return 0;
        if (!Valid(index)) {
            // The caller gets an empty string and not its buffer's old content.
            buffer[0] = 0;
            return 0;
        }
        return MRFROMLONG(static_cast<ULONG>(win::CopyToBuffer(items_[index].text, size, buffer)));
    }
    case LM_SETITEMTEXT: {
        LONG index = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (!Valid(index)) return MRFROMLONG(FALSE);
        // The item keeps its place, even in a list filled with sorted insertions.
        items_[index].text = mp2 ? static_cast<PCSZ>(mp2) : "";
        InvalidateItem(index);
        return MRFROMLONG(TRUE);
    }
    case LM_SETITEMHANDLE: {
        LONG index = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (!Valid(index)) return MRFROMLONG(FALSE);
        items_[index].handle = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMHANDLE: {
        LONG index = static_cast<SHORT>(SHORT1FROMMP(mp1));
        return MRFROMLONG(Valid(index) ? items_[index].handle : 0);
    }
    case LM_SEARCHSTRING:
        return MRFROMLONG(static_cast<ULONG>(
            Search(SHORT1FROMMP(mp1), static_cast<SHORT>(SHORT2FROMMP(mp1)), mp2 ? static_cast<PCSZ>(mp2) : "")));
    case LM_SETTOPINDEX: Scroll(static_cast<SHORT>(SHORT1FROMMP(mp1))); return MRFROMLONG(TRUE);
    case LM_QUERYTOPINDEX: return MRFROMLONG(static_cast<ULONG>(Count() ? top_ : LIT_NONE));
    default: return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
}

void ListBox::Paint() {
    HPS hps = WinBeginPaint(hwnd_, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    bool enabled = win::IsEffectivelyEnabled(hwnd_);
    RECTL inside = look::SunkenWell(hps, r);
    LONG background = look::OwnColor(hwnd_, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_ENTRYFIELD);
    LONG foreground = enabled
                          ? win::PresParamColor(hwnd_, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                          : SYSCLR_MENUDISABLEDTEXT;
    draw::Fill(hps, inside, background);
    RECTL a = ItemArea();
    gpi::FontInfo fi = gpi::QueryFontInfo(font_);
    LONG h = ItemHeight();
    LONG rowTop = a.yTop;
    // Runs while a row still begins above the lower edge, so the last one may be cut. Its fill is
    // clipped to the area, but its text and focus dots are placed by the full row height.
    for (LONG i = top_; i < Count() && rowTop > a.yBottom; ++i, rowTop -= h) {
        RECTL row{a.xLeft, std::max(a.yBottom, rowTop - h), a.xRight, rowTop};
        LONG ink = foreground;
        if (i == selected_) {
            draw::Fill(hps, row, SYSCLR_HILITEBACKGROUND);
            ink = SYSCLR_HILITEFOREGROUND;
        }
        // The ascender is measured down from the row's top pixel: a top of 100 and an ascender of
        // 12 give a baseline at 87.
        LONG baseline = rowTop - 1 - fi.ascender;
        gpi::DrawTextUtf8(hps, a.xLeft + kTextIndent, baseline, items_[i].text, ink);
        if (focused_ && i == (selected_ >= 0 ? selected_ : top_))
            look::FocusDots(hps, RECTL{row.xLeft, rowTop - h, row.xRight, rowTop},
                            i == selected_ ? SYSCLR_HILITEFOREGROUND : SYSCLR_WINDOWTEXT);
    }
    // Text that ran past the well's lower edge is covered again.
    look::SunkenWell(hps, r);
    WinEndPaint(hps);
}

void RegisterListBoxClass() { win::RegisterSystemClass(WC_LISTBOX, ListBox::Proc, 0, 0); }

}  // namespace controls
