// Tests' door into the layer: the headless display, injected input, idle
// waits and snapshots.
#include "api/testing.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "api.h"
#include "controls/Controls.h"
#include "display/headless/HeadlessBackend.h"
#include "display/headless/PngWriter.h"
#include "win/Win.h"

namespace layer_testing {

namespace {

// Null when the layer runs on another display, or on none. The functions below test for it, so
// injections then do nothing and queries answer false, 0 or an empty result.
display::HeadlessBackend* Headless() { return dynamic_cast<display::HeadlessBackend*>(win::Backend()); }

display::InputSink* Sink() {
    display::HeadlessBackend* h = Headless();
    return h ? h->Sink() : nullptr;
}

}  // namespace

void UseHeadlessDisplay(LONG width, LONG height) { display::ChooseHeadless(width, height); }

void InjectKey(USHORT virtualKey, bool down, ULONG kc) {
    if (auto* s = Sink()) {
        USHORT ch = 0;
        // Space is the one key that carries a character along with its virtual key. The others
        // report 0 here; text goes through InjectChar, which does the reverse and leaves the
        // virtual key 0.
        if (virtualKey == VK_SPACE) ch = ' ';
        s->OnKey(virtualKey, ch, down, kc, 0);
    }
}

void InjectChar(char ch, ULONG kc) {
    if (auto* s = Sink()) {
        // The step through UCHAR stops sign extension where char is signed: byte 0xE4 arrives as
        // 0x00E4, not as 0xFFE4.
        s->OnKey(0, static_cast<UCHAR>(ch), true, kc, 0);
        s->OnKey(0, static_cast<UCHAR>(ch), false, kc, 0);
    }
}

void PressKey(USHORT virtualKey, ULONG kc) {
    InjectKey(virtualKey, true, kc);
    InjectKey(virtualKey, false, kc);
}

void TypeText(const std::string& text) {
    for (char c : text) InjectChar(c);
}

namespace {
// The buttons injected down and not yet up, as a display reports them with
// each motion (bit 0 button 1).
std::atomic<ULONG> buttonsHeld{0};
}  // namespace

void InjectMouseMove(LONG x, LONG y) {
    if (auto* s = Sink()) s->OnMouseMove(x, y, 0, buttonsHeld.load());
}

void InjectMouseMoveHeld(LONG x, LONG y, ULONG held) {
    // Replaces the whole mask, so later calls of InjectMouseMove report these buttons too, until a
    // button event or another call changes them.
    buttonsHeld = held;
    if (auto* s = Sink()) s->OnMouseMove(x, y, 0, held);
}

void InjectMouseButton(int button, bool down, LONG x, LONG y, ULONG kc) {
    if (button >= 1 && button <= 3) {
        // Button 1 gives bit value 1, button 2 gives 2 and button 3 gives 4. The mask is updated
        // before the event goes out, so a motion injected afterwards agrees with it. Other button
        // numbers reach the sink but leave the mask alone.
        ULONG bit = 1u << (button - 1);
        if (down)
            buttonsHeld |= bit;
        else
            buttonsHeld &= ~bit;
    }
    if (auto* s = Sink()) s->OnMouseButton(button, down, x, y, kc);
}

void Click(LONG x, LONG y, int button) {
    // The move comes first so that the display has reported the pointer at this place before the
    // button goes down.
    InjectMouseMove(x, y);
    InjectMouseButton(button, true, x, y);
    InjectMouseButton(button, false, x, y);
}

void InjectWheel(LONG x, LONG y, LONG notches, ULONG kcModifiers) {
    if (auto* s = Sink()) s->OnMouseWheel(x, y, notches, false, kcModifiers);
}

void InjectSidewaysWheel(LONG x, LONG y, LONG notches) {
    if (auto* s = Sink()) s->OnMouseWheel(x, y, notches, true, 0);
}

void InjectFocus(HWND topLevel, bool gained) {
    if (auto* s = Sink()) s->OnFocus(topLevel, gained);
}

void InjectWindowRect(HWND topLevel, const RECTL& r) {
    if (auto* s = Sink()) s->OnWindowRect(topLevel, r);
}

void UseWindowManager(bool present) {
    if (display::HeadlessBackend* h = Headless()) h->SetWindowManager(present);
}

void InjectMinimized(HWND topLevel, bool minimized) {
    if (auto* s = Sink()) s->OnMinimized(topLevel, minimized);
}

bool WaitIdle(int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int stable = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (win::AllQueuesIdle()) {
            // One idle reading may fall between two steps of the same work, so five in a row are
            // needed and a busy one starts the count again. With 2 ms between readings, success
            // takes at least 8 ms; a timeout of 0 fails without looking at the queues.
            if (++stable >= 5) return true;
        } else {
            stable = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool WaitFor(bool (*pred)(void*), void* arg, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // The result is ignored on purpose: the predicate is tried even while the queues stay
        // busy. This wait can carry the call past its own deadline by about 100 ms.
        WaitIdle(100);
        if (pred(arg)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A last try after the deadline, so even a timeout of 0 tests the predicate once. It runs on
    // the caller's thread.
    return pred(arg);
}

bool SnapshotScreen(const std::string& pngPath) {
    display::HeadlessBackend* h = Headless();
    if (!h) return false;
    std::vector<uint32_t> px = h->ComposeScreen();
    SIZEL s = h->ScreenSize();
    return display::WritePng(pngPath, px.data(), s.cx, s.cy);
}

bool SnapshotWindow(HWND hwnd, const std::string& pngPath) {
    display::HeadlessBackend* h = Headless();
    if (!h) return false;
    RECTL r;
    // The window's rectangle starts at 0, 0, so its right and top edges serve as width and height.
    // An empty window writes no file.
    if (!WinQueryWindowRect(hwnd, &r) || r.xRight <= 0 || r.yTop <= 0) return false;
    POINTL o = win::ScreenOrigin(hwnd);
    // The pixels are cut out of the composed screen, so whatever covers the window there shows in
    // the picture too.
    std::vector<uint32_t> screen = h->ComposeScreen();
    SIZEL s = h->ScreenSize();
    std::vector<uint32_t> px(static_cast<size_t>(r.xRight) * r.yTop, 0);
    for (LONG y = 0; y < r.yTop; ++y) {
        LONG sy = o.y + y;
        for (LONG x = 0; x < r.xRight; ++x) {
            LONG sx = o.x + x;
            // Parts of the window beyond the screen keep the 0 they were filled with.
            if (sx < 0 || sy < 0 || sx >= s.cx || sy >= s.cy) continue;
            // Window and screen coordinates count from the bottom, image rows from the top. On a
            // screen 600 high, a window of height 50 at y 100 takes its lowest line, y 0, from
            // screen row 499 and writes it to row 49.
            px[static_cast<size_t>(r.yTop - 1 - y) * r.xRight + x] =
                screen[static_cast<size_t>(s.cy - 1 - sy) * s.cx + sx];
        }
    }
    return display::WritePng(pngPath, px.data(), r.xRight, r.yTop);
}

ULONG ScreenPixel(LONG x, LONG y) {
    display::HeadlessBackend* h = Headless();
    if (!h) return 0;
    SIZEL s = h->ScreenSize();
    if (x < 0 || y < 0 || x >= s.cx || y >= s.cy) return 0;
    // Composes the whole screen for one pixel; for many pixels use WindowPixels, which composes
    // once. The mask leaves the colour's 24 bits, and a black pixel gives the same 0 as a place
    // off the screen.
    return h->ComposeScreen()[static_cast<size_t>(s.cy - 1 - y) * s.cx + x] & 0xFFFFFF;
}

ULONG WindowPixel(HWND hwnd, LONG x, LONG y) {
    POINTL o = win::ScreenOrigin(hwnd);
    return ScreenPixel(o.x + x, o.y + y);
}

// Takes the position, size and screen once, and At reads only from these copies. What is painted
// or moved later does not show; a new object is needed for that.
WindowPixels::WindowPixels(HWND hwnd) {
    RECTL r;
    if (WinQueryWindowRect(hwnd, &r)) {
        width_ = r.xRight;
        height_ = r.yTop;
    }
    POINTL o = win::ScreenOrigin(hwnd);
    originX_ = o.x;
    originY_ = o.y;
    if (display::HeadlessBackend* h = Headless()) {
        screen_ = h->ComposeScreen();
        SIZEL s = h->ScreenSize();
        screenWidth_ = s.cx;
        screenHeight_ = s.cy;
    }
}

ULONG WindowPixels::At(LONG x, LONG y) const {
    LONG sx = originX_ + x, sy = originY_ + y;
    // Tested against the screen, not the window, so coordinates outside the window read what lies
    // beside it.
    if (sx < 0 || sy < 0 || sx >= screenWidth_ || sy >= screenHeight_) return 0;
    return screen_[static_cast<size_t>(screenHeight_ - 1 - sy) * screenWidth_ + sx] & 0xFFFFFF;
}

LONG DisplayPointer() {
    display::HeadlessBackend* h = Headless();
    display::PointerShape shape;
    // Answers 0 also when the display reports no pointer shape.
    if (!h || !h->Pointer(&shape)) return 0;
    switch (shape) {
    case display::PointerShape::Arrow: return SPTR_ARROW;
    case display::PointerShape::Text: return SPTR_TEXT;
    case display::PointerShape::Wait: return SPTR_WAIT;
    case display::PointerShape::Size: return SPTR_SIZE;
    case display::PointerShape::Move: return SPTR_MOVE;
    case display::PointerShape::SizeNWSE: return SPTR_SIZENWSE;
    case display::PointerShape::SizeNESW: return SPTR_SIZENESW;
    case display::PointerShape::SizeWE: return SPTR_SIZEWE;
    case display::PointerShape::SizeNS: return SPTR_SIZENS;
    }
    return 0;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> out;
    for (HWND h : win::Children(HWND_DESKTOP))
        if (win::IsShowing(h)) out.push_back(h);
    return out;
}

MessageBoxInfo CurrentMessageBox() {
    MessageBoxInfo info;
    // The first showing message box in the order of the desktop's children is reported. With none,
    // the info goes back as it was constructed.
    for (HWND h : TopLevelWindows()) {
        controls::MessageBoxDetails d;
        if (controls::QueryMessageBox(h, &d)) {
            info.hwnd = h;
            info.caption = d.caption;
            info.text = d.text;
            info.style = d.style;
            return info;
        }
    }
    return info;
}

namespace {
std::atomic<void (*)(const ObservedMessage&)> testObserver{nullptr};
void ForwardObserved(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool posted) {
    // The pointer is loaded once into o, so clearing the observer on another thread between the
    // test and the call cannot lead to a call through null.
    if (auto o = testObserver.load()) o(ObservedMessage{hwnd, msg, mp1, mp2, posted});
}
}  // namespace

void ObserveMessages(void (*observer)(const ObservedMessage& message)) {
    // The observer is stored before the hook is set, so the first forwarded message finds it. On
    // removal it becomes null first, and ForwardObserved drops what still arrives.
    testObserver.store(observer);
    win::SetMessageObserver(observer ? &ForwardObserved : nullptr);
}

void ResetLayer() {
    win::ResetForTests();
    win::ForgetPointerForTests();
    // The headless display is told separately from the window layer to forget the pointer.
    if (display::HeadlessBackend* h = Headless()) h->ForgetPointer();
    UseWindowManager(false);
}

}  // namespace layer_testing
