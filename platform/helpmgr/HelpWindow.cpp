/*
 * Shows help panels, the index and the contents list in one frame window that is made on first use
 * and hidden, not destroyed, when the user closes it. A request becomes a Place and goes to Go,
 * which makes the windows if needed and saves the present place with its scroll row or list
 * selection; Present then fills the window and Raise brings it forward. Back restores the last
 * saved place through the same two final steps. Keys, buttons and notifications from the children
 * arrive at the client window and end in these same calls. The frame's procedure finds its object
 * through a map shared by all help windows, which a lock guards.
 */
#include "helpmgr/HelpWindow.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "gpi/Gpi.h"
#include "helpmgr/HelpTextPane.h"
#include "win/Win.h"

namespace helpmgr {

namespace {

constexpr PCSZ kClientClass = "#HelpClient";
constexpr PCSZ kTitleClass = "#HelpTitle";
constexpr const char* kTitleFont = "13.DejaVu Sans Bold";

// These ids come back in WM_COMMAND and WM_CONTROL, where HandleClient tells the children apart by
// them.
enum : USHORT {
    kBackId = 1,
    kIndexId = 2,
    kContentsId = 3,
    kPaneId = 20,  // its scroll bar is 21
    kListId = 30,
    kTitleId = 40,
};

constexpr LONG kGap = 8;
constexpr LONG kButtonWidth = 84;
constexpr LONG kButtonHeight = 26;
constexpr LONG kDefaultWidth = 620;
constexpr LONG kDefaultHeight = 500;

// The help windows' frames, for the frame subclass.
struct FrameHook {
    HelpWindow* window;  // whose frame it is
    PFNWP previous;      // the frame's own procedure
};
// Guards hooks, which is shared by all help windows while each may run on its own thread. Hold it
// only for the map access itself, not while calling a window function.
std::mutex hooksLock;
std::map<HWND, FrameHook> hooks;

// The help on using help when the library brings none of its own.
const Panel& BuiltInUsingHelp() {
    // Built once and kept for the life of the program, so places may keep its address and Info can
    // recognise it by that address. Its id 0 cannot clash with a library panel, whose ids start at
    // 1.
    static const Panel panel = [] {
        Panel p;
        p.id = 0;
        p.title = "Using help";
        auto para = [&](bool bullet, const char* text) {
            p.paragraphs.push_back(Paragraph{bullet, {TextSpan{text, -1}}});
        };
        para(false,
             "The help window shows one help panel at a time. Words drawn underlined in blue are links to "
             "other panels.");
        para(true,
             "Tab and Shift+Tab move from link to link; Enter or Space follows the marked link. A click "
             "follows a link too.");
        para(true, "Up, Down, PgUp and PgDn scroll the text; Home and End go to its beginning and its end.");
        para(true, "Back (Backspace, Alt+Left) returns to what was shown before.");
        para(true,
             "Index (Alt+I) lists the subjects in alphabetical order, Contents (Alt+C) every panel; Enter or "
             "a double click opens the one selected.");
        para(true, "Esc closes the help window.");
        return p;
    }();
    return panel;
}

MRESULT TitleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(kTitleFont) + 1),
                        const_cast<char*>(kTitleFont));
        return 0;
    }
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(hps, &r, CLR_WHITE);
    RECTL rule{0, 0, r.xRight, 1};
    WinFillRect(hps, &rule, CLR_PALEGRAY);
    gpi::FontInfo fi = gpi::QueryFontInfo(kTitleFont);
    // Centres the font in the height, measured from the bottom edge. Layout makes the strip 16
    // pixels higher than the font, so with an ascender of 16 and a descender of 4 the baseline is
    // (36 - 20) / 2 + 4 = 12.
    LONG baseline = (r.yTop - fi.ascender - fi.descender) / 2 + fi.descender;
    gpi::DrawTextUtf8(hps, 12, baseline, win::WindowText(hwnd), SYSCLR_HELPTEXT);
    WinEndPaint(hps);
    return 0;
}

// Null until EnsureWindows stores the pointer and again once WM_DESTROY has cleared it.
HelpWindow* FromClient(HWND hwnd) { return static_cast<HelpWindow*>(WinQueryWindowPtr(hwnd, QWL_USER)); }

}  // namespace

// The library is borrowed. It must outlive this object and keep its content, because current_ and
// history_ hold pointers to its panels.
HelpWindow::HelpWindow(const HelpLibrary* library, std::string title, bool showPanelId)
    : library_(library), title_(std::move(title)), showPanelId_(showPanelId) {}

// The windows go first, while the object is still whole, since destroying the client calls Forget
// on it. The sweep then removes an entry that still names this object, so FrameProc cannot reach
// it after its death.
HelpWindow::~HelpWindow() {
    if (frame_) {
        HWND frame = frame_;
        WinDestroyWindow(frame);
    }
    std::lock_guard<std::mutex> g(hooksLock);
    for (auto it = hooks.begin(); it != hooks.end();) it = it->second.window == this ? hooks.erase(it) : std::next(it);
}

void HelpWindow::RegisterClasses() {
    win::RegisterSystemClass(kClientClass, ClientProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, sizeof(void*));
    win::RegisterSystemClass(kTitleClass, TitleProc, CS_SIZEREDRAW, 0);
    HelpTextPane::RegisterClass();
}

// Makes the frame and its children once; later calls return at the first line until Forget has
// cleared the handles.
bool HelpWindow::EnsureWindows() {
    if (frame_) return true;
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, title_.c_str(), 0, 0, 0, &client);
    if (!frame || !client) {
        if (frame) WinDestroyWindow(frame);
        return false;
    }
    frame_ = frame;
    client_ = client;
    // Messages sent to the client while it was being created found no object and took the short
    // path in ClientProc. From here on they reach HandleClient.
    WinSetWindowPtr(client_, QWL_USER, this);
    PFNWP previous = WinSubclassWindow(frame_, FrameProc);
    {
        std::lock_guard<std::mutex> g(hooksLock);
        hooks[frame_] = FrameHook{this, previous};
    }
    auto button = [&](const char* text, USHORT id) {
        return WinCreateWindow(client_, WC_BUTTON, text, WS_VISIBLE | BS_PUSHBUTTON, 0, 0, kButtonWidth, kButtonHeight,
                               client_, HWND_TOP, id, nullptr, nullptr);
    };
    back_ = button("Back", kBackId);
    index_ = button("Index", kIndexId);
    contents_ = button("Contents", kContentsId);
    titlePane_ = WinCreateWindow(client_, kTitleClass, "", WS_VISIBLE, 0, 0, 0, 0, client_, HWND_TOP, kTitleId, nullptr,
                                 nullptr);
    // Made without WS_VISIBLE because list and text pane share the same area; Present shows one
    // and hides the other.
    list_ = WinCreateWindow(client_, WC_LISTBOX, "", 0, 0, 0, 0, 0, client_, HWND_TOP, kListId, nullptr, nullptr);
    pane_ = HelpTextPane::Create(client_, client_, kPaneId);
    // Needed here because sizes reported during creation came before there were children to place.
    Layout();
    return pane_ != nullptr;
}

// Runs while the client is being destroyed, so it only drops handles and destroys nothing; the
// pane deletes itself with its own window. The map entry has to go before frame_, its key, is
// zeroed. Afterwards a new request can build a fresh window, with empty history and the default
// position.
void HelpWindow::Forget() {
    {
        std::lock_guard<std::mutex> g(hooksLock);
        hooks.erase(frame_);
    }
    frame_ = client_ = titlePane_ = back_ = index_ = contents_ = list_ = 0;
    pane_ = nullptr;
    placed_ = false;
    history_.clear();
    current_ = Place{};
}

// Works down from the top edge, with y growing upward. In a client 500 high the buttons stand at
// 500 - 8 - 26 = 466, with x at 8, 98 and 188. A title strip of 36 then starts at 422, and the
// pane fills what lies below it.
void HelpWindow::Layout() {
    if (!client_) return;
    RECTL r;
    WinQueryWindowRect(client_, &r);
    LONG buttonsBottom = r.yTop - kGap - kButtonHeight;
    LONG x = kGap;
    for (HWND b : {back_, index_, contents_}) {
        WinSetWindowPos(b, 0, x, buttonsBottom, kButtonWidth, kButtonHeight, SWP_MOVE | SWP_SIZE);
        x += kButtonWidth + kGap / 2 + 2;
    }
    gpi::FontInfo fi = gpi::QueryFontInfo(kTitleFont);
    LONG titleHeight = fi.ascender + fi.descender + 16;
    LONG titleBottom = std::max<LONG>(0, buttonsBottom - kGap - titleHeight);
    WinSetWindowPos(titlePane_, 0, 0, titleBottom, r.xRight, titleHeight, SWP_MOVE | SWP_SIZE);
    RECTL body{0, 0, r.xRight, titleBottom};
    if (pane_) pane_->Place(body);
    WinSetWindowPos(list_, 0, kGap, kGap, std::max<LONG>(0, r.xRight - 2 * kGap),
                    std::max<LONG>(0, titleBottom - 2 * kGap), SWP_MOVE | SWP_SIZE);
}

// An id the library lacks still opens the window, on a page that says so, and false tells the
// caller. That page enters the history like any other.
bool HelpWindow::ShowPanel(USHORT id) {
    const Panel* panel = library_->FindPanel(id);
    Go(Place{HelpView::Panel, panel ? panel : MissingPanel(id), id, 0}, true);
    return panel != nullptr;
}

void HelpWindow::ShowUsingHelp() {
    const Panel* panel = library_->UsingHelpPanel();
    if (!panel) panel = &BuiltInUsingHelp();
    Go(Place{HelpView::Panel, panel, panel->id, 0}, true);
}

void HelpWindow::ShowIndex() { Go(Place{HelpView::Index, nullptr, 0, 0}, true); }

void HelpWindow::ShowContents() { Go(Place{HelpView::Contents, nullptr, 0, 0}, true); }

// The order matters: the old position is read from the pane or list before Present replaces their
// content, and it is pushed before Present decides from history_ whether Back is enabled. Nothing
// is saved when nothing has been shown yet.
void HelpWindow::Go(const Place& place, bool remember) {
    if (!EnsureWindows()) return;
    if (remember && current_.view != HelpView::None) {
        Place was = current_;
        if (was.view == HelpView::Panel && pane_) was.position = pane_->TopRow();
        // With nothing selected the query gives a negative number, which is stored as 0, the first
        // item.
        if (was.view != HelpView::Panel && list_)
            was.position = std::max<LONG>(
                0, static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list_, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0))));
        history_.push_back(was);
    }
    current_ = place;
    Present(place);
    Raise();
}

void HelpWindow::Back() {
    if (history_.empty() || !frame_) return;
    // Copied, because pop_back destroys the element. The place being left is not saved, so there
    // is no way forward again.
    Place place = history_.back();
    history_.pop_back();
    current_ = place;
    Present(place);
    Raise();
}

// Fills the window from a place. For HelpView::Panel the place must carry a panel, as it is used
// without a check; ShowPanel and ShowUsingHelp see to that with their substitute pages.
void HelpWindow::Present(const Place& place) {
    WinSetWindowText(frame_, TitleFor(place).c_str());
    if (place.view == HelpView::Panel) {
        WinSetWindowText(titlePane_, place.panel->title.c_str());
        WinShowWindow(list_, FALSE);
        pane_->Show(true);
        pane_->SetPanel(place.panel, place.position);
    } else {
        WinSetWindowText(titlePane_, place.view == HelpView::Index ? "Index" : "Contents");
        pane_->Show(false);
        // Drops the old panel, so the hidden pane keeps no links or pointer to it.
        pane_->SetPanel(nullptr);
        FillList(place.view);
        WinShowWindow(list_, TRUE);
        WinSendMsg(list_, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(place.position)), MPFROMLONG(TRUE));
    }
    WinEnableWindow(back_, !history_.empty());
}

// Items are appended in the library's order, so the list shows the index as already sorted. Each
// item's handle carries its panel id, which OpenListSelection reads back.
void HelpWindow::FillList(HelpView view) {
    WinSendMsg(list_, LM_DELETEALL, 0, 0);
    auto add = [&](const std::string& text, USHORT panel) {
        SHORT at = static_cast<SHORT>(SHORT1FROMMR(
            WinSendMsg(list_, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(text.c_str()))));
        if (at >= 0) WinSendMsg(list_, LM_SETITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(at)), MPFROMLONG(panel));
    };
    if (view == HelpView::Index) {
        for (const IndexEntry& e : library_->Index()) add(e.text, e.panel);
    } else {
        for (const Panel& p : library_->Panels()) add(p.title, p.id);
    }
}

void HelpWindow::OpenListSelection() {
    SHORT at = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list_, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
    if (at < 0) return;
    ULONG panel = LONGFROMMR(WinSendMsg(list_, LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(at)), 0));
    // A handle of 0 means no panel, since library ids start at 1.
    if (panel) ShowPanel(static_cast<USHORT>(panel));
}

// The owner may be set before the window exists; it is kept, and Raise applies it.
void HelpWindow::SetOwner(HWND owner) {
    owner_ = owner;
    if (frame_ && WinQueryWindow(frame_, QW_OWNER) != owner_) WinSetOwner(frame_, owner_);
}

void HelpWindow::Raise() {
    if (WinQueryWindow(frame_, QW_OWNER) != owner_) WinSetOwner(frame_, owner_);
    bool shown = WinIsWindowVisible(frame_);
    if (!shown) {
        HWND active = WinQueryActiveWindow(HWND_DESKTOP);
        // Recorded only when the window comes out of hiding. A request while it is already visible
        // must not overwrite the window that Close will return to.
        previousActive_ = active != frame_ ? active : 0;
    }
    ULONG flags = SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE;
    if (WinQueryWindowULong(frame_, QWL_STYLE) & WS_MINIMIZED) flags |= SWP_RESTORE;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    // Size and position are set only the first time, so that what the user arranges later is kept.
    // On a screen of 1024 by 768 the window is 620 by 500, at x 1024 - 620 - 24 = 380 and y 134.
    if (!placed_) {
        LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        cx = std::min(kDefaultWidth, sx);
        cy = std::min(kDefaultHeight, sy);
        // To the right of the screen, where it covers the least of a viewer started in the middle.
        x = std::max<LONG>(0, sx - cx - 24);
        y = std::max<LONG>(0, (sy - cy) / 2);
        flags |= SWP_MOVE | SWP_SIZE;
        placed_ = true;
    }
    WinSetWindowPos(frame_, HWND_TOP, x, y, cx, cy, flags);
    WinSetFocus(HWND_DESKTOP, current_.view == HelpView::Panel ? pane_->Window() : list_);
}

// Hides the window but leaves current_ and history_ alone, so Back still works after it is opened
// again.
void HelpWindow::Close() {
    if (!frame_ || !WinIsWindowVisible(frame_)) return;
    WinShowWindow(frame_, FALSE);
    HWND previous = previousActive_;
    previousActive_ = 0;
    // The remembered window may have been destroyed or hidden in the meantime, so it is checked
    // before being activated.
    if (previous && WinIsWindow(0, previous) && WinIsWindowVisible(previous))
        WinSetActiveWindow(HWND_DESKTOP, previous);
}

std::string HelpWindow::TitleFor(const Place& place) const {
    std::string what = place.view == HelpView::Index      ? std::string("Index")
                       : place.view == HelpView::Contents ? std::string("Contents")
                                                          : place.panel->title;
    // The frame bears the help window's title alone; what is shown has its
    // own title above the text.
    std::string title = title_.empty() ? what : title_;
    // Uses the id asked for: with the title "Editor Help" and panel 120 this gives "Editor Help
    // (panel 120)".
    if (showPanelId_ && place.view == HelpView::Panel) title += " (panel " + std::to_string(place.panelId) + ")";
    return title;
}

// Makes one page per missing id and reuses it. Places keep raw pointers to these pages, so they
// are held by unique_ptr: growing the vector moves the pointers, not the panels.
const Panel* HelpWindow::MissingPanel(USHORT id) {
    for (const auto& p : missing_)
        if (p->id == id) return p.get();
    auto p = std::make_unique<Panel>();
    p->id = id;
    p->title = "Panel " + std::to_string(id) + " not found";
    p->paragraphs.push_back(Paragraph{
        false,
        {TextSpan{"The help library has no panel " + std::to_string(id) + ". Use the index to find the subject.",
                  -1}}});
    missing_.push_back(std::move(p));
    return missing_.back().get();
}

HelpWindowInfo HelpWindow::Info() const {
    HelpWindowInfo info;
    info.frame = frame_;
    if (!frame_) return info;
    info.visible = WinIsWindowVisible(frame_) != 0;
    info.view = current_.view;
    info.panel = current_.panelId;
    info.title = win::WindowText(frame_);
    if (current_.view == HelpView::Panel) {
        // Compares addresses, not ids: a substitute from MissingPanel is none of these three
        // panels, so found stays false for it.
        info.found = current_.panel == library_->FindPanel(current_.panelId) ||
                     current_.panel == library_->UsingHelpPanel() || current_.panel == &BuiltInUsingHelp();
        info.panelTitle = current_.panel->title;
        info.focusLink = pane_ ? pane_->FocusLink() : -1;
        info.topLine = pane_ ? pane_->TopRow() : 0;
        if (pane_) info.links = pane_->LinkBoxesOnScreen();
    } else if (current_.view != HelpView::None) {
        info.found = true;
        info.panelTitle = current_.view == HelpView::Index ? "Index" : "Contents";
        SHORT count = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list_, LM_QUERYITEMCOUNT, 0, 0)));
        for (SHORT i = 0; i < count; ++i) {
            char buffer[256] = {};
            WinSendMsg(list_, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof buffer), MPFROMP(buffer));
            info.items.push_back(buffer);
        }
    }
    return info;
}

// Handles keys that the focused child passed up to the client. False lets default processing have
// the key.
bool HelpWindow::Key(USHORT flags, USHORT vk, USHORT ch) {
    if (flags & KC_KEYUP) return vk == VK_ESC || vk == VK_BACKSPACE || vk == VK_F1;
    bool alt = (flags & KC_ALT) != 0;
    if (vk == VK_ESC) {
        Close();
        return true;
    }
    if (vk == VK_BACKSPACE || (alt && vk == VK_LEFT)) {
        Back();
        return true;
    }
    if (vk == VK_F1) {
        ShowUsingHelp();
        return true;
    }
    if (alt && (ch == 'i' || ch == 'I')) {
        ShowIndex();
        return true;
    }
    if (alt && (ch == 'c' || ch == 'C')) {
        ShowContents();
        return true;
    }
    if (vk == VK_TAB || vk == VK_BACKTAB) {
        // From a button back to what is shown.
        WinSetFocus(HWND_DESKTOP, current_.view == HelpView::Panel ? pane_->Window() : list_);
        return true;
    }
    return false;
}

MRESULT HelpWindow::HandleClient(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_SIZE: Layout(); return 0;
    case WM_PAINT: {
        HPS hps = WinBeginPaint(client_, 0, nullptr);
        RECTL r;
        WinQueryWindowRect(client_, &r);
        WinFillRect(hps, &r, SYSCLR_DIALOGBACKGROUND);
        WinEndPaint(hps);
        return 0;
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case kBackId: Back(); break;
        case kIndexId: ShowIndex(); break;
        case kContentsId: ShowContents(); break;
        default: break;
        }
        return 0;
    case WM_CONTROL: {
        USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
        // Runs inside the pane's own send, so the pane already holds the new panel when its Follow
        // gets control back.
        if (id == kPaneId && code == HelpTextPane::kFollowLink) ShowPanel(SHORT1FROMMP(mp2));
        if (id == kListId && code == LN_ENTER) OpenListSelection();
        return 0;
    }
    case WM_CHAR: {
        const auto [flags, vk, ch] = win::KeyStrokeOf(mp1, mp2);
        if (Key(flags, vk, ch)) return MRFROMLONG(TRUE);
        return WinDefWindowProc(client_, msg, mp1, mp2);
    }
    case WM_HELP: ShowUsingHelp(); return 0;
    case WM_CLOSE: Close(); return 0;
    default: return WinDefWindowProc(client_, msg, mp1, mp2);
    }
}

MRESULT HelpWindow::ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HelpWindow* w = FromClient(hwnd);
    if (!w) {
        if (msg == WM_PAINT) {
            // Beginning and ending the paint marks the area as painted even with nothing drawn;
            // otherwise WM_PAINT would keep coming.
            HPS hps = WinBeginPaint(hwnd, 0, nullptr);
            WinEndPaint(hps);
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    if (msg == WM_DESTROY) {
        // Cleared first, so messages that arrive later in the destruction take the path without an
        // object.
        WinSetWindowPtr(hwnd, QWL_USER, nullptr);
        w->Forget();
        return 0;
    }
    return w->HandleClient(msg, mp1, mp2);
}

MRESULT HelpWindow::FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    FrameHook hook{nullptr, nullptr};
    {
        std::lock_guard<std::mutex> g(hooksLock);
        auto it = hooks.find(hwnd);
        // The entry is copied and the lock released before anything is called. Close and the
        // previous procedure can send messages that re-enter this function, and the mutex cannot
        // be locked twice by one thread.
        if (it != hooks.end()) hook = it->second;
    }
    if (!hook.previous) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // Closing the help window only hides it: it is reused for the next request.
    if (hook.window && (msg == WM_CLOSE || (msg == WM_SYSCOMMAND && SHORT1FROMMP(mp1) == SC_CLOSE))) {
        hook.window->Close();
        return 0;
    }
    return hook.previous(hwnd, msg, mp1, mp2);
}

}  // namespace helpmgr
