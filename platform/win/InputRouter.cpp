// Input from the display to the windows: the keyboard goes to the focus
// window, the mouse to the capture window or the window under the pointer;
// both as posted messages, in order, to the owning thread's queue. Also
// focus, activation and capture.
//
// Input is taken in turn, as the desktop takes it: a key, a button's press
// or release goes to its window's thread, and what comes after it is held
// here until that thread has handled it (it comes back for a message and
// finds nothing posted before the input), so that the next input goes
// where the keyboard and the mouse are once the previous one has done its
// work: a press that opens a menu, activates a window or moves the focus.
// The hold is bounded (kHoldLimit): a stuck thread delays the input behind
// it, never loses it, and the display's thread never waits.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <system_error>
#include <thread>

#include "win/Win.h"
#include "win/WindowObjects.h"

namespace win {

namespace {

void SetPointerLocked(LONG id);

// The deepest shown window under a screen point.
Window* WindowAtLocked(LONG x, LONG y, LONG* wx, LONG* wy) {
    const std::vector<Window*>* list = &State().topLevels;
    Window* found = nullptr;
    while (true) {
        Window* hit = nullptr;
        for (Window* c : *list) {
            if (!(c->style & WS_VISIBLE)) continue;
            if (x >= c->x && x < c->x + c->cx && y >= c->y && y < c->y + c->cy) {
                hit = c;
                break;
            }
        }
        if (!hit) break;
        found = hit;
        x -= hit->x;
        y -= hit->y;
        list = &hit->children;
    }
    *wx = x;
    *wy = y;
    return found;
}

// The longest a thread may take over one input before the input behind it
// goes on without it.
constexpr auto kHoldLimit = std::chrono::seconds(2);

class Router : public display::InputSink {
public:
    void OnKey(USHORT vk, USHORT ch, bool down, ULONG kc, UCHAR scan) override {
        std::lock_guard<std::mutex> g(LayerLock());
        InTurnLocked([=, this] { KeyLocked(vk, ch, down, kc, scan); });
    }
    void OnMouseMove(LONG x, LONG y, ULONG kc, ULONG buttonsHeld) override {
        std::lock_guard<std::mutex> g(LayerLock());
        pointer_ = POINTL{x, y};
        if (!State().physInput) return;
        InTurnLocked([=, this] { MotionLocked(x, y, kc, buttonsHeld); });
    }
    void OnMouseButton(int button, bool down, LONG x, LONG y, ULONG kc) override {
        std::lock_guard<std::mutex> g(LayerLock());
        pointer_ = POINTL{x, y};
        // A double click is two presses close in time as the user made them,
        // however long the first was held here.
        ULONG now = NowMs();
        InTurnLocked([=, this] { ButtonLocked(button, down, x, y, kc, now); });
    }
    void OnMouseWheel(LONG x, LONG y, LONG notches, bool sideways, ULONG kc) override {
        std::lock_guard<std::mutex> g(LayerLock());
        if (!State().physInput) return;
        InTurnLocked([=, this] {
            LONG wx, wy;
            Window* w = WindowAtLocked(x, y, &wx, &wy);
            if (!w || !IsEnabledLocked(w)) return;
            PostLocked(w->queue, w->hwnd, sideways ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                       MPFROM2SHORT(static_cast<USHORT>(wx), static_cast<USHORT>(wy)),
                       MPFROM2SHORT(static_cast<USHORT>(static_cast<SHORT>(notches)), static_cast<USHORT>(kc)));
        });
    }
    void OnCloseRequest(ULONG windowId) override {
        std::lock_guard<std::mutex> g(LayerLock());
        Window* w = FindWindowLocked(windowId);
        if (w && IsEnabledLocked(w))
            PostLocked(w->queue, w->hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, 0));
    }
    void OnWindowRect(ULONG windowId, const RECTL& r) override {
        std::lock_guard<std::mutex> g(LayerLock());
        Window* w = FindWindowLocked(windowId);
        if (!w) return;
        if (r.xLeft == w->x && r.yBottom == w->y && r.xRight - r.xLeft == w->cx && r.yTop - r.yBottom == w->cy) return;
        PostLocked(w->queue, w->hwnd, WM_LAYER_NATIVERECT,
                   MPFROM2SHORT(static_cast<USHORT>(r.xLeft), static_cast<USHORT>(r.yBottom)),
                   MPFROM2SHORT(static_cast<USHORT>(r.xRight - r.xLeft), static_cast<USHORT>(r.yTop - r.yBottom)));
    }
    void OnFocus(ULONG windowId, bool gained) override {
        std::lock_guard<std::mutex> g(LayerLock());
        // After the input that came before it, which may still be held
        // (not for physical input off: that input goes where the focus is
        // when it comes back on).
        ExpireHoldLocked();
        if (HoldingLocked()) {
            held_.push_back(Held{[=, this] { FocusLocked(windowId, gained); }, true});
            return;
        }
        FocusLocked(windowId, gained);
    }
    void FocusLocked(ULONG windowId, bool gained) {
        LayerState& s = State();
        Window* w = FindWindowLocked(windowId);
        if (!w || w->cls->name == "#4") return;
        // The keyboard moved: a key pressed before is no window's lone key.
        lone_ = 0;
        if (!gained) {
            // The keyboard left the program: its active window hears of it.
            pending_ = 0;
            if (Window* a = FindWindowLocked(s.active)) {
                PostLocked(a->queue, a->hwnd, WM_LAYER_DEACTIVATE, 0, 0);
                deactivating_ = true;
            }
            return;
        }
        // A disabled window's keyboard goes to the window it owns on top
        // (its modal dialog or box); that one is activated instead.
        Window* target = w;
        if (!IsEnabledLocked(w)) {
            if (Window* t = TopmostEnabledOwnedLocked(w)) target = t;
        }
        // The window still active has the keyboard again, unless the loss
        // reported before is still on its way to it (a window closed and
        // the keyboard passed on, or it left and came back while the
        // thread was busy): then it takes the keyboard as anew.
        if (s.active == target->hwnd && target == w && !pending_ && !deactivating_) return;
        deactivating_ = false;
        // Keys that come before the activation is done go where it leads;
        // input after it waits until it is done (the target may be on
        // another thread than the window a click after it activates).
        pending_ = target->hwnd;
        PostInTurnLocked(target->queue, target->hwnd, WM_LAYER_ACTIVATE, 0, 0);
    }
    void OnMinimized(ULONG windowId, bool minimized) override {
        std::lock_guard<std::mutex> g(LayerLock());
        Window* w = FindWindowLocked(windowId);
        if (!w || ((w->style & WS_MINIMIZED) != 0) == minimized) return;
        PostLocked(w->queue, w->hwnd, WM_LAYER_MINIMIZED, MPFROMLONG(minimized ? 1 : 0), 0);
    }
    display::HitArea HitTest(ULONG windowId, LONG x, LONG y) override {
        std::lock_guard<std::mutex> g(LayerLock());
        Window* w = FindWindowLocked(windowId);
        if (!w || !IsEnabledLocked(w)) return display::HitArea::Client;
        // The very areas the frame sizes itself from, and that the pointer
        // shows.
        if (w->cls->name == "#1") return SizeBorderArea(w->style, w->cx, w->cy, x, y);
        // The title bar moves the window itself (and hears double clicks),
        // with a window manager or without.
        return display::HitArea::Client;
    }

    // Routes the input held back, in order, until one of it is to be
    // handled before the next. While physical input is off the input stays
    // held, and the display's focus changes among it go on without it, as
    // they do when no input is held: the input goes where the keyboard is
    // once physical input is on again.
    void ReleaseHeldLocked() {
        while (!held_.empty() && !behind_) {
            auto next = held_.begin();
            if (!State().physInput)
                next = std::find_if(held_.begin(), held_.end(), [](const Held& h) { return h.focus; });
            if (next == held_.end()) return;
            std::function<void()> route = std::move(next->route);
            held_.erase(next);
            route();
        }
    }

    // The thread of queue q took the input marked mark and has come back
    // for a message with nothing posted before it: the input behind goes on.
    void TakenLocked(MessageQueue* q, ULONG mark) {
        if (q->handle == stuck_) stuck_ = 0;
        if (behind_ != q->handle || mark != behindMark_) return;
        behind_ = 0;
        ReleaseHeldLocked();
    }
    // The thread that took the input behind which the input after waits
    // is blocked in a send that q's thread is handling (maybe through
    // other threads' sends), and q's thread comes back for a message with
    // nothing posted: it waits for input on that thread's behalf (a dialog
    // or box it shows), so the input behind goes on, to it if it has the
    // keyboard.
    bool ServedLocked(MessageQueue* q) {
        MessageQueue* taker = behind_ ? State().queues.Find(behind_) : nullptr;
        if (!taker || taker->inputTaken != behindMark_ || !ServesLocked(q, taker, 0)) return false;
        behind_ = 0;
        ReleaseHeldLocked();
        return true;
    }
    static bool ServesLocked(const MessageQueue* q, const MessageQueue* sender, int depth) {
        for (const MessageQueue* s : q->serving)
            if (s && (s == sender || (depth < 8 && ServesLocked(s, sender, depth + 1)))) return true;
        return false;
    }
    void QueueGoneLocked(HMQ queue) {
        if (stuck_ == queue) stuck_ = 0;
        if (behind_ != queue) return;
        behind_ = 0;
        ReleaseHeldLocked();
    }
    // Input routed and not yet handled, or waiting behind such input.
    bool HoldingLocked() const { return behind_ != 0 || (!held_.empty() && State().physInput); }
    void DropHeldLocked() {
        held_.clear();
        behind_ = stuck_ = 0;
        lastButton_ = 0;  // a click of the next test is no double click
    }

    POINTL pointer_{0, 0};
    HWND pending_ = 0;           // the window the display gave the focus, until the layer has activated it
    bool deactivating_ = false;  // the keyboard's loss is posted to the active window and not yet handled

private:
    // Input is routed now, or held behind the input before it.
    void InTurnLocked(std::function<void()> route) {
        ExpireHoldLocked();
        if (behind_ || !held_.empty() || !State().physInput) {
            held_.push_back(Held{std::move(route), false});
            return;
        }
        route();
    }

    // Posts an input message; what comes after it waits until q's thread
    // has handled it.
    void PostInTurnLocked(MessageQueue* q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2,
                          POINTL pointer = POINTL{0, 0}) {
        PostLocked(q, hwnd, msg, mp1, mp2, pointer);
        // A thread that let a hold run out does not hold the input again
        // until it has come back for it.
        if (q->handle == stuck_) return;
        if (++lastMark_ == 0) ++lastMark_;
        q->posted.back().reserved = lastMark_;
        behind_ = q->handle;
        behindMark_ = lastMark_;
        holdEnds_ = std::chrono::steady_clock::now() + kHoldLimit;
        if (!watching_) {
            try {
                std::thread([this] { WatchHolds(); }).detach();
                watching_ = true;
            } catch (const std::system_error&) {
                // No thread to spare: the next hold tries again; until then
                // a hold that lasts too long ends at the next input.
            }
        }
        holdChanged_.notify_all();
    }

    // A thread that does not come back in time (stuck, or waiting for
    // something else) lets the input behind it go on.
    void ExpireHoldLocked() {
        if (!behind_) return;
        if (std::chrono::steady_clock::now() < holdEnds_ && State().queues.Find(behind_)) return;
        stuck_ = behind_;
        behind_ = 0;
        ReleaseHeldLocked();
    }

    // Ends holds that last too long even when no further input comes. Runs
    // for the rest of the process, as the router does.
    void WatchHolds() {
        std::unique_lock<std::mutex> lock(LayerLock());
        for (;;) {
            if (!behind_)
                holdChanged_.wait(lock);
            else if (std::chrono::steady_clock::now() >= holdEnds_)
                ExpireHoldLocked();
            else
                holdChanged_.wait_until(lock, holdEnds_);
        }
    }

    void KeyLocked(USHORT vk, USHORT ch, bool down, ULONG kc, UCHAR scan) {
        LayerState& s = State();
        Window* w = FindWindowLocked(s.focus);
        Window* active = FindWindowLocked(s.active);
        // The layer has made another window active and not yet moved the
        // focus into it (the window active before hears of its loss first,
        // maybe on another thread): the key is the active window's, for
        // the focus it is about to get. A menu's focus stays the menu's.
        if (active && (!w || (TopLevelLocked(w) != active && TopLevelLocked(w)->cls->name != "#4"))) {
            Window* f = FindWindowLocked(active->lastFocus);
            w = (f && TopLevelLocked(f) == active) ? f : active;
        }
        // The display moved the keyboard and the layer has not yet followed:
        // the key belongs to the window now taking it.
        bool arriving = false;
        if (Window* p = FindWindowLocked(pending_); p && p->hwnd != s.active) {
            Window* f = FindWindowLocked(p->lastFocus);
            w = (f && TopLevelLocked(f) == p) ? f : p;
            arriving = true;
        }
        if (!w || !IsEnabledLocked(w)) return;
        ULONG fs = (kc & (KC_SHIFT | KC_CTRL | KC_ALT)) | KC_SCANCODE;
        if (vk) fs |= KC_VIRTUALKEY;
        if (ch) fs |= KC_CHAR;
        if (!down) fs |= KC_KEYUP;
        ULONG key = vk ? vk : (0x10000u | ch);
        bool held = std::find(pressed_.begin(), pressed_.end(), key) != pressed_.end();
        // The display says so of a key that was down before the keyboard came.
        if (down && (held || (kc & KC_PREVDOWN))) fs |= KC_PREVDOWN;
        if (down) {
            if (!held) pressed_.push_back(key);
            // A key that goes up with no other pressed meanwhile was alone
            // (a lone Alt enters the menu; Alt with a letter does not), if
            // the window it goes up in saw it go down while it had the
            // keyboard: not a press that came before the activation did.
            if (!(fs & KC_PREVDOWN)) {
                lone_ = key;
                loneWindow_ = arriving ? 0 : w->hwnd;
            }
        } else {
            pressed_.erase(std::remove(pressed_.begin(), pressed_.end(), key), pressed_.end());
            if (lone_ == key && loneWindow_ == w->hwnd) fs |= KC_LONEKEY;
            lone_ = 0;
        }
        PostInTurnLocked(w->queue, w->hwnd, WM_CHAR,
                         MPFROM2SHORT(static_cast<USHORT>(fs), static_cast<USHORT>(1 | (scan << 8))),
                         MPFROM2SHORT(ch, vk));
    }

    void MotionLocked(LONG x, LONG y, ULONG kc, ULONG buttonsHeld) {
        // A button the display no longer holds went up where nobody told
        // the layer (outside every window): its release comes first, so a
        // drag ends and a motion with no button held never drags.
        for (int button = 1; button <= 3; ++button) {
            ULONG bit = 1u << (button - 1);
            if (!(heldButtons_ & bit) || (buttonsHeld & bit)) continue;
            ButtonLocked(button, false, x, y, kc, NowMs());
            // The release is handled in turn; the rest of the motion waits.
            if (behind_) {
                held_.push_front(Held{[=, this] { MotionLocked(x, y, kc, buttonsHeld); }, false});
                return;
            }
        }
        MouseLocked(WM_MOUSEMOVE, x, y, kc);
    }

    // Posts a mouse message to the capture window, else to pressed (the
    // window a button's press went to, for its release), else to the window
    // under the point; returns the window it went to, or 0.
    HWND MouseLocked(ULONG msg, LONG x, LONG y, ULONG kc, HWND pressed = 0) {
        LayerState& s = State();
        Window* w = FindWindowLocked(s.capture);
        if (!w) w = FindWindowLocked(pressed);
        LONG wx, wy;
        if (w) {
            POINTL o{0, 0};
            for (Window* p = w; p; p = p->parent) {
                o.x += p->x;
                o.y += p->y;
            }
            wx = x - o.x;
            wy = y - o.y;
        } else {
            w = WindowAtLocked(x, y, &wx, &wy);
        }
        if (!w) return 0;
        // A window that a modal one disables hears no motion: it shows the
        // arrow, whatever showed last.
        if (msg == WM_MOUSEMOVE && !IsEnabledLocked(w) && !s.capture) SetPointerLocked(SPTR_ARROW);
        if (!IsEnabledLocked(w) && !s.capture) {
            // A press on a window that a modal dialog or box disables
            // activates that dialog or box.
            bool press = msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN ||
                         msg == WM_BUTTON1DBLCLK || msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK;
            Window* top = TopLevelLocked(w);
            if (press && top->cls->name != "#4") {
                if (Window* t = TopmostEnabledOwnedLocked(top))
                    PostInTurnLocked(t->queue, t->hwnd, WM_LAYER_ACTIVATE, 0, 0);
            }
            return 0;
        }
        MPARAM mp1 = MPFROM2SHORT(static_cast<USHORT>(wx), static_cast<USHORT>(wy));
        MPARAM mp2 = MPFROM2SHORT(0, static_cast<USHORT>(kc));
        // A motion changes nothing the input after it goes by.
        if (msg == WM_MOUSEMOVE)
            PostLocked(w->queue, w->hwnd, msg, mp1, mp2, POINTL{x, y});
        else
            PostInTurnLocked(w->queue, w->hwnd, msg, mp1, mp2, POINTL{x, y});
        return w->hwnd;
    }

    void ButtonLocked(int button, bool down, LONG x, LONG y, ULONG kc, ULONG now) {
        if (button < 1 || button > 3) return;
        ULONG base = WM_BUTTON1DOWN + 3 * (button - 1);
        ULONG msg = down ? base : base + 1;
        ULONG bit = 1u << (button - 1);
        heldButtons_ = down ? (heldButtons_ | bit) : (heldButtons_ & ~bit);
        if (down) {
            bool dbl = lastButton_ == button && now - lastTime_ <= 500 && std::abs(x - lastPoint_.x) <= 4 &&
                       std::abs(y - lastPoint_.y) <= 4;
            if (dbl) {
                msg = base + 2;
                lastButton_ = 0;
            } else {
                lastButton_ = button;
                lastTime_ = now;
                lastPoint_ = POINTL{x, y};
            }
        }
        // The press's window takes the mouse in its own time (its thread may
        // not have set the capture yet when the release comes): the release
        // goes where a press that no window had captured went.
        HWND& pressWindow = pressWindows_[button - 1];
        if (down) {
            bool captured = State().capture != 0;
            HWND to = MouseLocked(msg, x, y, kc);
            pressWindow = captured ? 0 : to;
            return;
        }
        MouseLocked(msg, x, y, kc, pressWindow);
        pressWindow = 0;
    }

    // Input held back: how to route it once its turn comes.
    struct Held {
        std::function<void()> route;
        bool focus;  // a focus change of the display
    };

    std::vector<ULONG> pressed_;  // keys held down, for KC_PREVDOWN
    ULONG lone_ = 0;              // the key pressed last, while no other went down since
    HWND loneWindow_ = 0;         // the window that saw lone_ go down while it had the keyboard
    std::deque<Held> held_;       // input held back (physical input off, or behind input not yet handled)
    HMQ behind_ = 0;              // the queue whose thread has not yet handled the input routed last
    ULONG behindMark_ = 0;        // that input's mark (QMSG::reserved) in its queue
    HMQ stuck_ = 0;               // the queue whose hold ran out, until its thread takes input again
    ULONG lastMark_ = 0;
    std::chrono::steady_clock::time_point holdEnds_;  // when the input held behind goes on regardless
    std::condition_variable holdChanged_;             // wakes WatchHolds
    bool watching_ = false;                           // WatchHolds runs
    HWND pressWindows_[3] = {0, 0, 0};                // the window each button's press went to, until its release
    ULONG heldButtons_ = 0;                           // the buttons pressed and not yet released, bit 0 button 1
    int lastButton_ = 0;                              // for double clicks
    ULONG lastTime_ = 0;
    POINTL lastPoint_{0, 0};
};

// ---- The pointer's shape ------------------------------------------------------
// System pointer handles: a base no window handle or icon uses, and the id.
constexpr HPOINTER kSysPointerBase = 0x53500000;

display::PointerShape ShapeOf(LONG id) {
    switch (id) {
    case SPTR_TEXT: return display::PointerShape::Text;
    case SPTR_WAIT: return display::PointerShape::Wait;
    case SPTR_SIZE: return display::PointerShape::Size;
    case SPTR_MOVE: return display::PointerShape::Move;
    case SPTR_SIZENWSE: return display::PointerShape::SizeNWSE;
    case SPTR_SIZENESW: return display::PointerShape::SizeNESW;
    case SPTR_SIZEWE: return display::PointerShape::SizeWE;
    case SPTR_SIZENS: return display::PointerShape::SizeNS;
    default: return display::PointerShape::Arrow;
    }
}

bool IsSysPointerId(LONG id) { return id >= SPTR_ARROW && id <= SPTR_SIZENS; }

// The SPTR_* id the display shows, guarded by the layer lock; 0 until it
// is told one: until then it shows the desktop's own (under a bare X
// server, the root window's cross), so the first one is always told.
LONG pointerShown = 0;

// Tells the display only of a change: every motion sets the pointer.
void SetPointerLocked(LONG id) {
    if (id == pointerShown) return;
    pointerShown = id;
    if (display::Backend* b = Backend()) b->SetPointerShape(ShapeOf(id));
}

// Never destroyed: the display's thread may still deliver input while the
// process's static objects go away at its end.
Router& TheRouter() {
    static Router* router = new Router;
    return *router;
}

display::Backend* backend = nullptr;

}  // namespace

bool OpenDisplayOnce() {
    static std::once_flag once;
    std::call_once(once, [] { backend = display::OpenBackend(&TheRouter()); });
    return backend != nullptr;
}

display::Backend* Backend() { return backend; }

bool HasWindowManager() { return backend && backend->HasWindowManager(); }

void SetClipboardText(const std::string& utf8) {
    if (backend) backend->SetClipboardText(utf8);
}

std::string GetClipboardText() { return backend ? backend->GetClipboardText() : std::string(); }

display::HitArea SizeBorderArea(ULONG style, LONG cx, LONG cy, LONG x, LONG y) {
    using display::HitArea;
    if (!(style & FS_SIZEBORDER) || (style & (WS_MAXIMIZED | WS_MINIMIZED))) return HitArea::Client;
    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    LONG reach = b + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    bool onLeft = x < b, onRight = x >= cx - b, onBottom = y < b, onTop = y >= cy - b;
    if (!onLeft && !onRight && !onBottom && !onTop) return HitArea::Client;
    bool horizontal = onBottom || onTop, vertical = onLeft || onRight;
    bool left = onLeft || (horizontal && x < reach);
    bool right = !left && (onRight || (horizontal && x >= cx - reach));
    bool bottom = onBottom || (vertical && y < reach);
    bool top = !bottom && (onTop || (vertical && y >= cy - reach));
    if (top) return left ? HitArea::TopLeft : right ? HitArea::TopRight : HitArea::Top;
    if (bottom) return left ? HitArea::BottomLeft : right ? HitArea::BottomRight : HitArea::Bottom;
    return left ? HitArea::Left : HitArea::Right;
}

void ForgetPointerForTests() {
    std::lock_guard<std::mutex> g(LayerLock());
    pointerShown = 0;
}

void InputTakenLocked(MessageQueue* q, ULONG mark) { TheRouter().TakenLocked(q, mark); }

void InputQueueGoneLocked(HMQ queue) { TheRouter().QueueGoneLocked(queue); }

bool InputServedLocked(MessageQueue* q) { return TheRouter().ServedLocked(q); }

bool InputHeldLocked() { return TheRouter().HoldingLocked(); }

void DropHeldInputLocked() { TheRouter().DropHeldLocked(); }

void SetFocusInternal(HWND hwnd) { WinSetFocus(HWND_DESKTOP, hwnd); }

void ActivateFromDisplay(HWND hwnd) {
    {
        std::lock_guard<std::mutex> g(LayerLock());
        if (TheRouter().pending_ == hwnd) TheRouter().pending_ = 0;
    }
    WinSetActiveWindow(HWND_DESKTOP, hwnd);
}

void DeactivateFromDisplay(HWND hwnd) {
    HWND focus;
    {
        std::lock_guard<std::mutex> g(LayerLock());
        LayerState& s = State();
        TheRouter().deactivating_ = false;
        // The program got the keyboard back meanwhile, or moved on.
        if (s.active != hwnd || TheRouter().pending_) return;
        s.active = 0;
        focus = s.focus;
        Window* f = FindWindowLocked(focus);
        if (f && TopLevelLocked(f)->hwnd != hwnd) focus = 0;
        if (focus) s.focus = 0;
    }
    WinSendMsg(hwnd, WM_ACTIVATE, MPFROMLONG(FALSE), 0);
    // The focus window lets go (an open menu closes); the window keeps it
    // as its last focus for when the program is active again.
    if (focus && WinIsWindow(0, focus)) WinSendMsg(focus, WM_SETFOCUS, 0, MPFROMLONG(FALSE));
}
void ActivateInternal(HWND topLevel) { WinSetActiveWindow(HWND_DESKTOP, topLevel); }

MRESULT DefaultMouse(HWND hwnd, ULONG, MPARAM, MPARAM) {
    // A click activates its top-level window (but a pulldown stays passive).
    HWND top = TopLevelOf(hwnd);
    if (top && WinQueryActiveWindow(HWND_DESKTOP) != top && ClassName(top) != "#4")
        WinSetActiveWindow(HWND_DESKTOP, top);
    return 0;
}

}  // namespace win

using namespace win;

BOOL WinSetFocus(HWND, HWND hwnd) {
    HWND old;
    HWND top = 0;
    bool activate = false;
    {
        std::lock_guard<std::mutex> g(LayerLock());
        LayerState& s = State();
        Window* w = hwnd ? WindowOrErrorLocked(hwnd) : nullptr;
        if (hwnd && !w) return FALSE;
        old = s.focus;
        if (old == hwnd) return TRUE;
        if (w) {
            Window* t = TopLevelLocked(w);
            t->lastFocus = hwnd;
            top = t->hwnd;
            activate = s.active != top && t->cls->name != "#4";
        }
        if (!activate) s.focus = hwnd;
    }
    // The focus moves into another top-level window: activating it gives the
    // focus to its last focus, which is now this window.
    if (activate) return WinSetActiveWindow(HWND_DESKTOP, top);
    if (old && WinIsWindow(0, old)) WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMLONG(FALSE));
    if (hwnd && WinIsWindow(0, hwnd)) WinSendMsg(hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
    return TRUE;
}

HWND WinQueryFocus(HWND) {
    std::lock_guard<std::mutex> g(LayerLock());
    return State().focus;
}

namespace win {

// Activates hwnd's top-level window; passing: only while no window is
// active (the activation passing on from a window that went away, which
// must not take it from one activated meanwhile on another thread).
BOOL SetActiveTopLevel(HWND hwnd, bool passing) {
    HWND top, prev, focus;
    {
        std::lock_guard<std::mutex> g(LayerLock());
        LayerState& s = State();
        Window* w = TopLevelLocked(WindowOrErrorLocked(hwnd));
        if (!w) return FALSE;
        if (passing && s.active) return FALSE;
        // A disabled window never becomes active: the window it owns on
        // top (its modal dialog or box) does, or nothing changes.
        if (w->style & WS_DISABLED) {
            w = TopmostEnabledOwnedLocked(w);
            if (!w) return FALSE;
        }
        top = w->hwnd;
        prev = s.active;
        TheRouter().pending_ = 0;
        if (prev != top) w->previousActive = prev;
        // Raise to the top of the z-order with its owners and the windows
        // they own (each above its owner), and the display's windows with it.
        auto& list = s.topLevels;
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        list.insert(list.begin(), w);
        PlaceWithOwnedLocked(RootOwnerLocked(w), true);
        if (w->native && Backend()) Backend()->RaiseNativeWindow(top, true);
        RestackNativeLocked();
        s.active = top;
        focus = (w->lastFocus && FindWindowLocked(w->lastFocus)) ? w->lastFocus : top;
        // Keep the focus where it is if it already lies inside this window.
        if (Window* f = FindWindowLocked(s.focus); f && TopLevelLocked(f) == w) focus = s.focus;
    }
    if (prev != top) {
        if (prev && WinIsWindow(0, prev)) WinSendMsg(prev, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(top));
        WinSendMsg(top, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(prev));
    }
    if (WinQueryFocus(HWND_DESKTOP) != focus) WinSetFocus(HWND_DESKTOP, focus);
    return TRUE;
}

}  // namespace win

BOOL WinSetActiveWindow(HWND, HWND hwnd) { return win::SetActiveTopLevel(hwnd, false); }

HWND WinQueryActiveWindow(HWND) {
    std::lock_guard<std::mutex> g(LayerLock());
    return State().active;
}

BOOL WinEnablePhysInput(HWND, BOOL enable) {
    std::lock_guard<std::mutex> g(LayerLock());
    State().physInput = enable != 0;
    if (enable) TheRouter().ReleaseHeldLocked();
    return TRUE;
}

HWND WinSetCapture(HWND, HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    HWND old = State().capture;
    State().capture = (hwnd && FindWindowLocked(hwnd)) ? hwnd : 0;
    return old;
}

HWND WinQueryCapture(HWND) {
    std::lock_guard<std::mutex> g(LayerLock());
    return State().capture;
}

BOOL WinQueryPointerPos(HWND, POINTL* point) {
    if (!point) {
        SetLastErrorCode(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(LayerLock());
    *point = TheRouter().pointer_;
    return TRUE;
}

HPOINTER WinQuerySysPointer(HWND, LONG id, BOOL) {
    if (!IsSysPointerId(id)) {
        SetLastErrorCode(PMERR_INVALID_PARAMETER);
        return 0;
    }
    return kSysPointerBase + static_cast<HPOINTER>(id);
}

BOOL WinSetPointer(HWND, HPOINTER pointer) {
    LONG id = pointer >= kSysPointerBase ? static_cast<LONG>(pointer - kSysPointerBase) : 0;
    if (!IsSysPointerId(id)) {
        SetLastErrorCode(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(LayerLock());
    SetPointerLocked(id);
    return TRUE;
}

HPOINTER WinQueryPointer(HWND) {
    std::lock_guard<std::mutex> g(LayerLock());
    return kSysPointerBase + static_cast<HPOINTER>(pointerShown ? pointerShown : SPTR_ARROW);
}
