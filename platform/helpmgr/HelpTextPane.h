// The help window's text pane (class "#HelpText"): a panel's paragraphs,
// word-wrapped to the pane's width, scrolled by a vertical scroll bar that
// the pane owns, with its links drawn underlined and one of them focused.
//
// Keys (going down): Up/Down a line, PgUp/PgDn a page, Ctrl+Home/Ctrl+End
// (or Home/End) the top and the end, Tab/Shift+Tab the next and previous
// link (scrolled into view), Enter or Space follows the focused link. A
// click on a link follows it; the wheel scrolls. Following a link sends
// WM_CONTROL(pane id, kFollowLink) with the panel id as mp2 to the owner.
// Other keys go to the parent by default processing.
//
// Threads: the pane lives on its help window's thread.
#pragma once

#include <string>
#include <vector>

#include "api.h"
#include "helpmgr/HelpLibrary.h"
#include "helpmgr/PanelLayout.h"

namespace helpmgr {

class HelpTextPane {
public:
    static constexpr USHORT kFollowLink = 1;  // WM_CONTROL notification
    static constexpr const char* kFont = "10.DejaVu Sans";

    static void RegisterClass();
    // Creates the pane and its scroll bar as children of parent.
    static HelpTextPane* Create(HWND parent, HWND owner, ULONG id);

    HWND Window() const { return hwnd_; }
    HWND ScrollBar() const { return scrollBar_; }
    // Shows a panel from its top (the panel must outlive the pane's use of it).
    void SetPanel(const Panel* panel, LONG topRow = 0);
    LONG TopRow() const { return topRow_; }
    LONG FocusLink() const { return focusLink_; }
    // Each link's first box in screen coordinates; empty when it is out of view.
    std::vector<RECTL> LinkBoxesOnScreen() const;
    // The pane and its scroll bar share rect (parent coordinates).
    void Place(const RECTL& rect);
    void Show(bool show);

private:
    explicit HelpTextPane(HWND hwnd) : hwnd_(hwnd) {}
    static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    MRESULT Handle(ULONG msg, MPARAM mp1, MPARAM mp2);

    void Relayout();
    void Paint();
    bool Key(USHORT flags, USHORT vk, USHORT ch);
    void ScrollTo(LONG row);
    void ScrollCommand(USHORT command, SHORT position);
    void MoveFocus(int step);
    void Follow(LONG link);
    LONG VisibleRows() const;
    LONG MaxRow() const;
    void UpdateScrollBar();

    HWND hwnd_ = 0;                 // the pane's window
    HWND scrollBar_ = 0;            // its vertical scroll bar, a sibling
    const Panel* panel_ = nullptr;  // what it shows, or nothing
    PanelLayout layout_;            // the panel broken into lines at the pane's width
    LONG layoutWidth_ = -1;         // the width the layout was made for
    LONG lineHeight_ = 16;          // pixels a line, from the font
    LONG ascender_ = 12;            // of the font
    LONG descender_ = 4;            // of the font
    LONG topRow_ = 0;               // lines scrolled off the top
    LONG focusLink_ = -1;           // the focused link, or -1
    LONG pressedLink_ = -1;         // the link button 1 went down on
};

}  // namespace helpmgr
