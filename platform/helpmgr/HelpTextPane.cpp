// The text pane scrolls by whole lines: the scroll bar's position is the
// number of lines above the pane's top edge, so a line is never cut at the
// top and the thumb moves one step a line.
#include "helpmgr/HelpTextPane.h"

#include <algorithm>
#include <cstring>

#include "gpi/Gpi.h"
#include "win/Win.h"

namespace helpmgr {

namespace {

constexpr PCSZ kClass = "#HelpText";
constexpr LONG kTextColor = CLR_BLACK;
constexpr LONG kLinkColor = CLR_DARKBLUE;
constexpr LONG kFocusBack = SYSCLR_HILITEBACKGROUND;
constexpr LONG kFocusText = SYSCLR_HILITEFOREGROUND;
// Multiplies the wheel count taken from mp2: a count of 1 at row 10 scrolls to row 7, and a
// negative count moves down.
constexpr LONG kWheelLines = 3;
const char* const kBullet = "\xE2\x80\xA2";  // U+2022

// Null before WM_CREATE has stored the pointer and again after WM_DESTROY has cleared it, so Proc
// checks the result before using it.
HelpTextPane* From(HWND hwnd) { return static_cast<HelpTextPane*>(WinQueryWindowPtr(hwnd, QWL_USER)); }

}  // namespace

// The extra window bytes hold one pointer, the slot that From reads and Proc fills through
// QWL_USER.
void HelpTextPane::RegisterClass() { win::RegisterSystemClass(kClass, Proc, CS_SIZEREDRAW, sizeof(void*)); }

// The object is made by Proc while WinCreateWindow handles WM_CREATE, so From already finds it
// when the call returns. The window owns the object: WM_DESTROY deletes it, and callers must not.
HelpTextPane* HelpTextPane::Create(HWND parent, HWND owner, ULONG id) {
    HWND hwnd = WinCreateWindow(parent, kClass, "", WS_VISIBLE, 0, 0, 0, 0, owner, HWND_TOP, id, nullptr, nullptr);
    if (!hwnd) return nullptr;
    HelpTextPane* pane = From(hwnd);
    // The bar is a sibling of the pane but is owned by it, so its WM_VSCROLL messages come to
    // Handle. It takes id + 1, which the parent must leave free.
    pane->scrollBar_ = WinCreateWindow(parent, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, hwnd, HWND_TOP,
                                       id + 1, nullptr, nullptr);
    return pane;
}

MRESULT HelpTextPane::Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto* pane = new HelpTextPane(hwnd);
        WinSetWindowPtr(hwnd, QWL_USER, pane);
        WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(kFont) + 1), const_cast<char*>(kFont));
        gpi::FontInfo fi = gpi::QueryFontInfo(kFont);
        pane->ascender_ = fi.ascender;
        // With a line height of 16, an ascender of 12 and a descender of 4, this gives max(16, 16)
        // + 3 = 19 pixels a line. Scrolling and painting both count in this unit, so it has to be
        // set before the first layout.
        pane->descender_ = fi.descender;
        // A little air between lines reads better than the font's own spacing.
        pane->lineHeight_ = std::max<LONG>(fi.lineHeight, fi.ascender + fi.descender) + 3;
        return 0;
    }
    HelpTextPane* pane = From(hwnd);
    if (!pane) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (msg == WM_DESTROY) {
        // The slot is emptied before the delete, so a later message to this window gets default
        // processing and not a dangling pointer.
        WinSetWindowPtr(hwnd, QWL_USER, nullptr);
        delete pane;
        return 0;
    }
    return pane->Handle(msg, mp1, mp2);
}

MRESULT HelpTextPane::Handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_SIZE: Relayout(); return 0;
    case WM_VSCROLL: ScrollCommand(SHORT2FROMMP(mp2), static_cast<SHORT>(SHORT1FROMMP(mp2))); return 0;
    case WM_CHAR: {
        const auto [flags, vk, ch] = win::KeyStrokeOf(mp1, mp2);
        if (Key(flags, vk, ch)) return MRFROMLONG(TRUE);
        return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
    case WM_BUTTON1DOWN: {
        WinSetFocus(HWND_DESKTOP, hwnd_);
        RECTL r;
        WinQueryWindowRect(hwnd_, &r);
        LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
        // Window y grows upward from the bottom edge, layout y downward from the top of the text.
        // In a pane 200 high, scrolled by 2 lines of 19, a click at y 190 is at 200 - 190 + 38 =
        // 48 in the layout.
        pressedLink_ = layout_.LinkAt(x, r.yTop - y + topRow_ * lineHeight_);
        WinDefWindowProc(hwnd_, msg, mp1, mp2);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP: {
        RECTL r;
        WinQueryWindowRect(hwnd_, &r);
        LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
        LONG link = layout_.LinkAt(x, r.yTop - y + topRow_ * lineHeight_);
        // A link is followed only when the button goes down and up on the same one; releasing
        // elsewhere cancels the click.
        bool follow = link >= 0 && link == pressedLink_;
        // Reset before Follow, because the owner may put another panel in the pane before Follow
        // returns, and the old link number would mean nothing there.
        pressedLink_ = -1;
        if (follow) Follow(link);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEWHEEL: {
        SHORT lines = static_cast<SHORT>(SHORT1FROMMP(mp2));
        ScrollTo(topRow_ - lines * kWheelLines);
        return MRFROMLONG(TRUE);
    }
    default: return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
}

void HelpTextPane::SetPanel(const Panel* panel, LONG topRow) {
    panel_ = panel;
    focusLink_ = -1;
    pressedLink_ = -1;
    // Relayout rebuilds only when the width differs from this one, so -1 forces a rebuild for a
    // new panel at an unchanged width.
    layoutWidth_ = -1;
    Relayout();
    ScrollTo(topRow);
    WinInvalidateRect(hwnd_, nullptr, FALSE);
}

// The scroll bar takes a strip at the right edge and the pane the rest. Sizes are held at zero or
// more, so a rectangle narrower than the bar gives no negative width.
void HelpTextPane::Place(const RECTL& r) {
    LONG bar = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    LONG width = std::max<LONG>(0, r.xRight - r.xLeft - bar);
    LONG height = std::max<LONG>(0, r.yTop - r.yBottom);
    WinSetWindowPos(hwnd_, 0, r.xLeft, r.yBottom, width, height, SWP_MOVE | SWP_SIZE);
    if (scrollBar_) WinSetWindowPos(scrollBar_, 0, r.xLeft + width, r.yBottom, bar, height, SWP_MOVE | SWP_SIZE);
    Relayout();
}

void HelpTextPane::Show(bool show) {
    WinShowWindow(hwnd_, show);
    if (scrollBar_) WinShowWindow(scrollBar_, show);
}

// Breaks the text into lines again only when the width has changed, since measuring text is the
// costly part. A change of height alone still needs the steps below, because it alters how far the
// text can scroll.
void HelpTextPane::Relayout() {
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    if (panel_ && r.xRight != layoutWidth_) {
        LayoutMetrics m;
        m.width = r.xRight;
        m.lineHeight = lineHeight_;
        m.measure = [](const std::string& text) { return gpi::TextWidth(kFont, text, true); };
        layout_.Build(*panel_, m);
        layoutWidth_ = r.xRight;
    } else if (!panel_) {
        layout_ = PanelLayout{};
    }
    topRow_ = std::clamp<LONG>(topRow_, 0, MaxRow());
    UpdateScrollBar();
    WinInvalidateRect(hwnd_, nullptr, FALSE);
}

// Counts only lines that fit whole: 200 pixels at 19 a line give 10. The minimum of 1 keeps paging
// and the thumb size meaningful in a tiny pane.
LONG HelpTextPane::VisibleRows() const {
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    return std::max<LONG>(1, r.yTop / lineHeight_);
}

LONG HelpTextPane::MaxRow() const {
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    LONG excess = layout_.Height() - r.yTop;
    // Rounds up so that the end of the text can come fully into view. Text 500 high in a pane of
    // 200 leaves 300 over, and (300 + 18) / 19 = 16 lines, or 304 pixels.
    return excess <= 0 ? 0 : (excess + lineHeight_ - 1) / lineHeight_;
}

void HelpTextPane::UpdateScrollBar() {
    if (!scrollBar_) return;
    // The position comes back from the bar as a signed 16-bit number, hence the limit of 32767.
    LONG maxRow = std::min<LONG>(MaxRow(), 32767);
    WinSendMsg(scrollBar_, SBM_SETSCROLLBAR, MPFROMSHORT(static_cast<USHORT>(topRow_)),
               MPFROM2SHORT(0, static_cast<USHORT>(maxRow)));
    LONG visible = VisibleRows();
    // The thumb shows the visible part of the whole: with 10 lines visible and 16 to scroll, it is
    // 10 of 26.
    WinSendMsg(scrollBar_, SBM_SETTHUMBSIZE,
               MPFROM2SHORT(static_cast<USHORT>(std::min<LONG>(visible, 32767)),
                            static_cast<USHORT>(std::min<LONG>(visible + maxRow, 32767))),
               0);
    WinEnableWindow(scrollBar_, maxRow > 0);
}

// Takes any row and limits it to the text, so callers can pass topRow_ plus or minus a step
// unchecked. The bar is refreshed even when the row stays the same; the pane is repainted only
// when it moves.
void HelpTextPane::ScrollTo(LONG row) {
    row = std::clamp<LONG>(row, 0, MaxRow());
    if (row == topRow_) {
        UpdateScrollBar();
        return;
    }
    topRow_ = row;
    UpdateScrollBar();
    WinInvalidateRect(hwnd_, nullptr, FALSE);
}

void HelpTextPane::ScrollCommand(USHORT command, SHORT position) {
    // A page is one line less than what is visible, so one line stays in view as a guide: 10
    // visible lines move by 9.
    LONG page = std::max<LONG>(1, VisibleRows() - 1);
    switch (command) {
    case SB_LINEUP: ScrollTo(topRow_ - 1); break;
    case SB_LINEDOWN: ScrollTo(topRow_ + 1); break;
    case SB_PAGEUP: ScrollTo(topRow_ - page); break;
    case SB_PAGEDOWN: ScrollTo(topRow_ + page); break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: ScrollTo(position); break;
    default: break;
    }
}

bool HelpTextPane::Key(USHORT flags, USHORT vk, USHORT ch) {
    if (flags & KC_KEYUP) {
        // Releases of the keys the pane acts on stay here too.
        return vk == VK_UP || vk == VK_DOWN || vk == VK_PAGEUP || vk == VK_PAGEDOWN || vk == VK_HOME || vk == VK_END ||
               vk == VK_TAB || vk == VK_BACKTAB || vk == VK_NEWLINE || vk == VK_ENTER;
    }
    // Alt combinations go on to the parent, where the help window has its own keys such as Alt+I.
    if (flags & KC_ALT) return false;
    LONG page = std::max<LONG>(1, VisibleRows() - 1);
    switch (vk) {
    case VK_UP: ScrollTo(topRow_ - 1); return true;
    case VK_DOWN: ScrollTo(topRow_ + 1); return true;
    case VK_PAGEUP: ScrollTo(topRow_ - page); return true;
    case VK_PAGEDOWN: ScrollTo(topRow_ + page); return true;
    case VK_HOME: ScrollTo(0); return true;
    case VK_END: ScrollTo(MaxRow()); return true;
    case VK_TAB: MoveFocus((flags & KC_SHIFT) ? -1 : 1); return true;
    case VK_BACKTAB: MoveFocus(-1); return true;
    case VK_NEWLINE:
    case VK_ENTER:
        // Enter is consumed even when no link is focused, so that it does not travel on to the
        // parent.
        if (focusLink_ >= 0) Follow(focusLink_);
        return true;
    default: break;
    }
    if (vk == VK_SPACE || ch == ' ') {
        if (focusLink_ >= 0) Follow(focusLink_);
        return true;
    }
    return false;
}

// Moves through the links in a circle. With 3 links, forward from 2 gives (2 + 1 + 3) % 3 = 0 and
// back from 0 gives 2; adding count keeps the remainder from going negative. With no focus yet,
// forward starts at the first link and back at the last.
void HelpTextPane::MoveFocus(int step) {
    LONG count = static_cast<LONG>(layout_.Links().size());
    if (count == 0) return;
    if (focusLink_ < 0)
        focusLink_ = step > 0 ? 0 : count - 1;
    else
        focusLink_ = (focusLink_ + step + count) % count;
    // Scroll so the link's first line is in view.
    const RECTL& box = layout_.Links()[static_cast<size_t>(focusLink_)].boxes.front();
    // In layout coordinates yBottom is the smaller value, the box's upper edge. A link above the
    // view becomes the top line; one below it becomes the last. With lines of 19, 10 visible and a
    // box from 285 to 304, the new top row is 16 - 10 = 6.
    LONG row = box.yBottom / lineHeight_;
    LONG visible = VisibleRows();
    if (box.yBottom < topRow_ * lineHeight_)
        ScrollTo(row);
    else if (box.yTop > (topRow_ + visible) * lineHeight_)
        ScrollTo((box.yTop + lineHeight_ - 1) / lineHeight_ - visible);
    // The highlight has moved even if no scrolling was needed, and ScrollTo repaints only when the
    // row changes.
    WinInvalidateRect(hwnd_, nullptr, FALSE);
}

void HelpTextPane::Follow(LONG link) {
    if (link < 0 || link >= static_cast<LONG>(layout_.Links().size())) return;
    // Copied out before the send: the receiver may call SetPanel, which rebuilds layout_ while
    // this method is still waiting.
    USHORT panel = layout_.Links()[static_cast<size_t>(link)].panel;
    HWND target = WinQueryWindow(hwnd_, QW_OWNER);
    if (!target) target = WinQueryWindow(hwnd_, QW_PARENT);
    WinSendMsg(target, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd_, QWS_ID), kFollowLink), MPFROMSHORT(panel));
}

std::vector<RECTL> HelpTextPane::LinkBoxesOnScreen() const {
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    LONG scroll = topRow_ * lineHeight_;
    std::vector<RECTL> out;
    for (const LayoutLink& link : layout_.Links()) {
        const RECTL& b = link.boxes.front();
        // A box even partly out of view yields an empty rectangle instead of being left out, so
        // position i in the result still belongs to link i.
        if (b.yBottom < scroll || b.yTop - scroll > r.yTop) {
            out.push_back(RECTL{0, 0, 0, 0});
            continue;
        }
        // Flips the box into window coordinates, where the corners swap roles. In a pane 200 high
        // scrolled by 38, a box from 57 to 76 runs from y 162 up to 181.
        POINTL corners[2] = {{b.xLeft, r.yTop - (b.yTop - scroll)}, {b.xRight, r.yTop - (b.yBottom - scroll)}};
        WinMapWindowPoints(hwnd_, HWND_DESKTOP, corners, 2);
        out.push_back(RECTL{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
    }
    return out;
}

void HelpTextPane::Paint() {
    HPS hps = WinBeginPaint(hwnd_, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    WinFillRect(hps, &r, CLR_WHITE);
    LONG scroll = topRow_ * lineHeight_;
    // The text's baseline within a line: the font centred in the line's height.
    LONG above = (lineHeight_ - ascender_ - descender_) / 2 + ascender_;
    for (const LayoutLine& line : layout_.Lines()) {
        LONG top = line.top - scroll;
        if (top + lineHeight_ <= 0) continue;
        // Stopping here relies on the layout listing its lines from top to bottom.
        if (top >= r.yTop) break;
        LONG baseline = r.yTop - top - above;
        if (line.bulletX >= 0) gpi::DrawTextUtf8(hps, line.bulletX, baseline, kBullet, kTextColor);
        for (const LayoutRun& run : line.runs) {
            LONG color = kTextColor;
            if (run.link >= 0) {
                color = kLinkColor;
                if (run.link == focusLink_) {
                    RECTL box{run.x - 2, r.yTop - top - lineHeight_, run.x + run.width + 2, r.yTop - top};
                    // The highlight is filled before the text is drawn, or it would cover the
                    // words.
                    WinFillRect(hps, &box, kFocusBack);
                    color = kFocusText;
                }
            }
            gpi::DrawTextUtf8(hps, run.x, baseline, run.text, color);
            if (run.link >= 0) {
                RECTL underline{run.x, baseline - 2, run.x + run.width, baseline - 1};
                WinFillRect(hps, &underline, color);
            }
        }
    }
    WinEndPaint(hps);
}

}  // namespace helpmgr
