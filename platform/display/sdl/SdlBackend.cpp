#include "display/sdl/SdlBackend.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace display::sdl {

namespace {

// SDL is one per process: a second backend must not share it.
std::atomic<bool> sdlTaken{false};

// A flood of motion must not keep the loop from presenting.
constexpr int kEventsPerRound = 256;

void SetHints() {
    // SDL_VIDEODRIVER in the environment still wins over these defaults.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
    // Window surfaces straight to X: no GL needed, reliable under Xvfb.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The layer decides what closing the last window means, and Ctrl+C in
    // a terminal stays the terminal's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that activates a window is also a click in it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

int ApiButton(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
    }
}

constexpr Uint8 kSdlButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};

// SDL's button mask as the layer's: bit 0 button 1, bit 1 button 2, bit 2 button 3.
ULONG ApiButtons(Uint32 sdlMask) {
    ULONG held = 0;
    for (Uint8 b : kSdlButtons)
        if (sdlMask & SDL_BUTTON(b)) held |= 1u << (ApiButton(b) - 1);
    return held;
}

// The desktop's cursor for each of the layer's pointer shapes.
SDL_SystemCursor SdlCursorOf(PointerShape shape) {
    switch (shape) {
    case PointerShape::Text: return SDL_SYSTEM_CURSOR_IBEAM;
    case PointerShape::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case PointerShape::Size:
    case PointerShape::Move: return SDL_SYSTEM_CURSOR_SIZEALL;
    case PointerShape::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case PointerShape::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case PointerShape::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case PointerShape::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case PointerShape::Arrow: break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

}  // namespace

std::unique_ptr<display::Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

SdlBackend::~SdlBackend() { Close(); }

// ---- Caller side -------------------------------------------------------------

bool SdlBackend::Open(InputSink* sink) {
    if (displayThread_.joinable()) return true;
    if (sdlTaken.exchange(true)) {
        openError_ = "the display is already open in this process";
        return false;
    }
    sink_ = sink;
    keys_ = std::make_unique<KeyTranslator>(sink);
    std::promise<bool> opened;
    std::future<bool> result = opened.get_future();
    try {
        displayThread_ = std::thread(&SdlBackend::Run, this, std::move(opened));
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(mutex_);
        openError_ = "no thread could be started for the display";
        sdlTaken = false;
        return false;
    }
    if (result.get()) return true;
    displayThread_.join();
    sdlTaken = false;
    return false;
}

void SdlBackend::Close() {
    if (!displayThread_.joinable()) return;
    // The process is ending from the display thread itself (exit() called
    // inside an SDL or Xlib call runs the static destructors there): it can
    // neither wait for itself nor return to its loop.
    if (OnDisplayThread()) {
        displayThread_.detach();
        return;
    }
    {
        // Quit is the last command: nothing may reach SDL after it.
        std::lock_guard<std::mutex> lock(mutex_);
        if (accepting_) {
            commands_.push_back([this] { quit_ = true; });
            accepting_ = false;
            wakePending_ = WakeLocked();
        }
    }
    displayThread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    if (wakeFd_ >= 0) close(wakeFd_);
    wakeFd_ = -1;
    staging_.clear();
    quit_ = false;
    sdlTaken = false;
}

std::string SdlBackend::OpenError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return openError_;
}

bool SdlBackend::Post(Command command) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!accepting_) return false;
    commands_.push_back(std::move(command));
    // A wake that could not be given (SDL's queue full) is tried again by
    // the next command.
    if (!wakePending_) wakePending_ = WakeLocked();
    return true;
}

bool SdlBackend::WakeLocked() {
    if (wakeFd_ >= 0) {
        uint64_t one = 1;
        return write(wakeFd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one);
    }
    SDL_Event wake{};
    wake.type = wakeEvent_;
    return SDL_PushEvent(&wake) == 1;
}

SIZEL SdlBackend::ScreenSize() { return SIZEL{screenWidth_.load(), screenHeight_.load()}; }

void SdlBackend::CreateNativeWindow(ULONG windowId, const RECTL& screenRect, bool popup, const std::string& utf8Title) {
    auto staging = std::make_shared<StagingBuffer>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!accepting_) return;
        staging_[windowId] = staging;
    }
    Post([this, windowId, screenRect, popup, utf8Title, staging] {
        windows_.erase(windowId);
        auto window = std::make_unique<NativeWindow>(windowId, popup, staging, scale_);
        if (!window->Create(SdlRectOf(screenRect, screenHeight_, scale_), utf8Title, desktop_.get())) return;
        windows_[windowId] = std::move(window);
        // Windows given this one as owner before it existed now name it.
        for (auto& [id, other] : windows_)
            if (other->ownerId() == windowId) ApplyOwner(*other);
    });
}

void SdlBackend::DestroyNativeWindow(ULONG windowId) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        staging_.erase(windowId);
    }
    Post([this, windowId] {
        windows_.erase(windowId);
        dirty_.erase(windowId);
        activateWhenShown_.erase(windowId);
        if (focused_ == windowId) focused_ = 0;
    });
}

void SdlBackend::SetNativeRect(ULONG windowId, const RECTL& screenRect) {
    Post([this, windowId, screenRect] {
        if (NativeWindow* w = Find(windowId)) {
            w->SetRect(SdlRectOf(screenRect, screenHeight_, scale_));
            dirty_.insert(windowId);
        }
    });
}

void SdlBackend::ShowNativeWindow(ULONG windowId, bool show) {
    Post([this, windowId, show] {
        NativeWindow* w = Find(windowId);
        if (!w) return;
        w->Show(show, desktop_.get());
        // Without a window manager X takes the keyboard from the window
        // hidden with it: the program's own move, as when it gives it.
        if (!show && !windowManager_ && !w->popup() && focused_ == windowId)
            focusMoved_ = desktop_->NumberOfLastRequest();
        dirty_.insert(windowId);
        // Without a window manager SDL hands the focus to every window it
        // shows; a menu must give it back, or the keyboard dies with it.
        if (show && w->popup() && !windowManager_)
            if (NativeWindow* owner = Find(focused_); owner && owner->shown()) {
                TakeFocus(*owner);
                bounceUntil_ = SDL_GetTicks() + 250;
            }
        if (!show) return;
        bool activate = activateWhenShown_.erase(windowId) > 0;
        if (activate || !w->popup())
            Raise(*w, activate);
        else
            Restack();
    });
}

void SdlBackend::SetNativeTitle(ULONG windowId, const std::string& utf8Title) {
    Post([this, windowId, utf8Title] {
        if (NativeWindow* w = Find(windowId)) w->SetTitle(utf8Title, desktop_.get());
    });
}

void SdlBackend::RaiseNativeWindow(ULONG windowId, bool activate) {
    Post([this, windowId, activate] {
        NativeWindow* w = Find(windowId);
        if (!w) return;
        // X neither raises nor focuses an unmapped window: do it on showing.
        if (!w->shown()) {
            if (activate) activateWhenShown_.insert(windowId);
            return;
        }
        Raise(*w, activate);
    });
}

void SdlBackend::RestoreNativeWindow(ULONG windowId) {
    Post([this, windowId] {
        NativeWindow* w = Find(windowId);
        // A destroyed one SDL would map again and wait for X to say so.
        if (w && !w->destroyed() && (SDL_GetWindowFlags(w->window()) & SDL_WINDOW_MINIMIZED))
            SDL_RestoreWindow(w->window());
    });
}

void SdlBackend::SetNativeOwner(ULONG windowId, ULONG ownerId, bool dialog) {
    Post([this, windowId, ownerId, dialog] {
        if (NativeWindow* w = Find(windowId)) {
            w->SetOwner(ownerId, dialog);
            ApplyOwner(*w);
        }
    });
}

void SdlBackend::StackNativeWindows(const std::vector<ULONG>& topFirst) {
    Post([this, topFirst] {
        stacking_ = topFirst;
        Restack();
    });
}

void SdlBackend::SetPointerShape(PointerShape shape) {
    Post([this, shape] {
        SDL_Cursor*& cursor = cursors_[shape];
        if (!cursor) cursor = SDL_CreateSystemCursor(SdlCursorOf(shape));
        // SDL shows it over every window of the program (X: each window's
        // cursor); without one SDL's default arrow stays.
        if (cursor) SDL_SetCursor(cursor);
    });
}

void SdlBackend::SetNativeIcon(ULONG windowId, const std::vector<IconImage>& sizes) {
    Post([this, windowId, sizes] {
        if (NativeWindow* w = Find(windowId)) w->SetIcon(sizes, desktop_.get());
    });
}

void SdlBackend::SetNativeMinimumSize(ULONG windowId, LONG cx, LONG cy) {
    Post([this, windowId, cx, cy] {
        if (NativeWindow* w = Find(windowId)) w->SetMinimumSize(cx, cy, desktop_.get());
    });
}

void SdlBackend::MinimizeNativeWindow(ULONG windowId) {
    Post([this, windowId] {
        if (NativeWindow* w = Find(windowId)) SDL_MinimizeWindow(w->window());
    });
}

void SdlBackend::Present(ULONG windowId, const uint32_t* pixels, LONG width, LONG height, const RECTL& damage) {
    std::shared_ptr<StagingBuffer> staging;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = staging_.find(windowId);
        if (it == staging_.end()) return;
        staging = it->second;
    }
    if (staging->Write(pixels, width, height, damage)) Post([this, windowId] { dirty_.insert(windowId); });
}

void SdlBackend::SetClipboardText(const std::string& utf8) {
    Post([utf8] { SDL_SetClipboardText(utf8.c_str()); });
}

std::string SdlBackend::GetClipboardText() {
    auto read = [] {
        std::string text;
        if (char* t = SDL_GetClipboardText()) {
            text = t;
            SDL_free(t);
        }
        return text;
    };
    if (OnDisplayThread()) {
        // Called back from the sink: what was set before must count.
        RunCommands();
        return read();
    }
    auto answer = std::make_shared<std::promise<std::string>>();
    std::future<std::string> text = answer->get_future();
    if (!Post([answer, read] { answer->set_value(read()); })) return std::string();
    return text.get();
}

// ---- Display thread ----------------------------------------------------------

void SdlBackend::Run(std::promise<bool> opened) {
    bool ok = Initialise();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        accepting_ = ok;
    }
    opened.set_value(ok);
    if (!ok) return;
    while (!quit_) {
        SDL_Event ev;
        bool got = false;
        if (wakeFd_ >= 0) {
            WaitForWork();
            got = SDL_PollEvent(&ev);
        } else {
            got = pendingUps_.empty() ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, 20);
            if (!got && pendingUps_.empty()) SDL_Delay(10);
        }
        FlushPendingUps();
        if (got) {
            HandleEvent(ev);
            for (int n = 0; n < kEventsPerRound && !quit_ && SDL_PollEvent(&ev); ++n) HandleEvent(ev);
        }
        RunCommands();
        FlushDirty();
        KeepMenuGrab();
    }
    Shutdown();
}

void SdlBackend::WaitForWork() {
    // Events SDL or Xlib already hold would not make the socket readable.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || desktop_->FlushAndCheckQueued()) return;
    int timeout = -1;  // until X or a command wakes it
    if (!pendingUps_.empty()) {
        // A held-back key release is due when the bounce ends.
        Sint64 left = static_cast<Sint64>(bounceUntil_) - static_cast<Sint64>(SDL_GetTicks());
        timeout = static_cast<int>(std::clamp<Sint64>(left, 0, 250));
    }
    pollfd fds[2] = {{desktop_->ConnectionFd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    poll(fds, 2, timeout);  // an interruption only means one more round
}

bool SdlBackend::Initialise() {
    SetHints();
    auto fail = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        openError_ = SDL_GetError();
        return false;
    };
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fail();
        SDL_Quit();
        return false;
    }
    wakeEvent_ = SDL_RegisterEvents(1);
    wakeWindow_ =
        wakeEvent_ != static_cast<Uint32>(-1)
            ? SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR)
            : nullptr;
    if (!wakeWindow_) {
        fail();
        SDL_Quit();
        return false;
    }
    desktop_ = std::make_unique<X11Desktop>(wakeWindow_);
    windowManager_ = desktop_->HasWindowManager();
    desktop_->WatchWindowManager();
    scale_ = ChooseScale(desktop_->ResourceDpi());
    UpdateScreenSize();
    SDL_StartTextInput();
    xButtons_ = desktop_->ReceiveXEvents();
    if (desktop_->IsX11()) {
        // Without it the SDL user event still wakes the loop.
        std::lock_guard<std::mutex> lock(mutex_);
        wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    return true;
}

void SdlBackend::Shutdown() {
    windows_.clear();
    dirty_.clear();
    activateWhenShown_.clear();
    stacking_.clear();
    desktop_->Settle();
    desktop_.reset();
    for (auto& [shape, cursor] : cursors_)
        if (cursor) SDL_FreeCursor(cursor);
    cursors_.clear();
    if (buttonsDown_) SDL_CaptureMouse(SDL_FALSE);
    buttonsDown_ = 0;
    SDL_DestroyWindow(wakeWindow_);
    wakeWindow_ = nullptr;
    SDL_Quit();
}

void SdlBackend::UserReleasedDuringBounce(unsigned keycode) {
    // SDL had already let go of the key when the keyboard moved, so it
    // makes nothing of the user's release: the release held back was the
    // user's after all.
    SDL_Scancode scancode = scancodeOfX_[keycode & 0xFF];
    auto up = std::find_if(pendingUps_.begin(), pendingUps_.end(),
                           [&](const SDL_Event& e) { return e.key.keysym.scancode == scancode; });
    if (scancode == SDL_SCANCODE_UNKNOWN || up == pendingUps_.end()) return;
    SDL_Event release = *up;
    pendingUps_.erase(up);
    keys_->Handle(release, nullptr);
}

void SdlBackend::FlushPendingUps() {
    if (pendingUps_.empty() || !SDL_TICKS_PASSED(SDL_GetTicks(), bounceUntil_)) return;
    std::vector<SDL_Event> ups;
    ups.swap(pendingUps_);
    for (const SDL_Event& up : ups) keys_->Handle(up, nullptr);
}

void SdlBackend::RunCommands() {
    std::deque<Command> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(commands_);
        wakePending_ = false;
        uint64_t wakes = 0;
        if (wakeFd_ >= 0) (void)!read(wakeFd_, &wakes, sizeof wakes);
    }
    for (Command& command : batch) command();
}

void SdlBackend::FlushDirty() {
    for (ULONG id : dirty_)
        if (NativeWindow* w = Find(id)) w->Flush();
    dirty_.clear();
}

void SdlBackend::UpdateScreenSize() {
    // The screen is the bounding box of every monitor, as the root window.
    int width = 0, height = 0;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        width = std::max(width, bounds.x + bounds.w);
        height = std::max(height, bounds.y + bounds.h);
    }
    screenWidth_ = width / scale_;
    screenHeight_ = height / scale_;
}

NativeWindow* SdlBackend::Find(ULONG windowId) {
    auto it = windows_.find(windowId);
    return it == windows_.end() ? nullptr : it->second.get();
}

NativeWindow* SdlBackend::FindSdl(Uint32 sdlId) {
    for (auto& [id, window] : windows_)
        if (window->sdlId() == sdlId) return window.get();
    return nullptr;
}

NativeWindow* SdlBackend::DestroyedFromOutside(const SDL_Event& ev) {
    unsigned long xid = desktop_->DestroyedWindow(ev);
    if (!xid) return nullptr;
    for (auto& [id, window] : windows_)
        if (!window->destroyed() && desktop_->XidOf(window->window()) == xid) return window.get();
    return nullptr;
}

void SdlBackend::Raise(NativeWindow& window, bool activate) {
    // A menu takes no focus.
    if (activate && !window.popup()) {
        focused_ = window.id();
        SDL_RaiseWindow(window.window());
        // Without a window manager nobody answers SDL's request for the
        // focus: take it.
        if (!windowManager_) TakeFocus(window);
    } else if (!desktop_->RaiseWithoutFocus(window.window())) {
        SDL_RaiseWindow(window.window());
    }
    if (window.popup()) return;
    Restack();
}

bool SdlBackend::TakeFocus(NativeWindow& window) {
    if (SDL_SetWindowInputFocus(window.window()) != 0) return false;
    focusMoved_ = desktop_->NumberOfLastRequest();
    return true;
}

bool SdlBackend::FocusReportIsOld(NativeWindow& window) const {
    return !windowManager_ && focusMoved_ && focusChange_.serial <= focusMoved_ &&
           focusChange_.xWindow == desktop_->XidOf(window.window());
}

void SdlBackend::ApplyOwner(NativeWindow& window) {
    if (window.popup()) return;
    NativeWindow* owner = Find(window.ownerId());
    desktop_->SetOwner(window.window(), owner ? owner->window() : nullptr, window.dialog());
}

void SdlBackend::Restack() {
    // A window manager stacks the windows itself, each above its owner.
    if (windowManager_) return;
    // Without one, nothing keeps menus above the others, nor a dialog
    // above its owner: the layer's order does, menus on top.
    std::vector<SDL_Window*> order;
    for (auto& [id, w] : windows_)
        if (w->popup() && w->shown()) order.push_back(w->window());
    for (ULONG id : stacking_)
        if (NativeWindow* w = Find(id); w && !w->popup() && w->shown()) order.push_back(w->window());
    desktop_->Restack(order);
}

bool SdlBackend::ScreenPoint(Uint32 sdlWindowId, int x, int y, LONG& screenX, LONG& screenY) {
    NativeWindow* w = FindSdl(sdlWindowId);
    if (!w) return false;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(w->window(), &wx, &wy);
    // The layer pixel under the screen pixel: the window stands where the
    // layer put it, at a multiple of the scale.
    screenX = FloorDiv(wx, scale_) + FloorDiv(x, scale_);
    screenY = screenHeight_ - 1 - (FloorDiv(wy, scale_) + FloorDiv(y, scale_));
    return true;
}

void SdlBackend::HandleEvent(const SDL_Event& ev) {
    if (ev.type == wakeEvent_) {
        RunCommands();
        return;
    }
    // SDL queues X's own event of a key just before the key event it makes
    // of it; the keys SDL releases and presses of its own come without.
    const XKey xKeyBefore = lastXKey_;
    lastXKey_ = XKey{};
    // Likewise X's own pointer event, with the shift keys held when it was
    // made; SDL's own state is that of the last event it has read, which
    // may be well past the one at hand.
    pointerKeymod_ = lastXPointerKeymod_;
    lastXPointerKeymod_ = -1;
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Handing the focus back from a menu makes SDL release every held
        // key and press it again; the keys never moved, so the sink must not
        // hear of it (a lone Alt would close the menu just opened).
        if (ev.type == SDL_KEYDOWN && xKeyBefore.known && xKeyBefore.down)
            scancodeOfX_[xKeyBefore.keycode & 0xFF] = ev.key.keysym.scancode;
        // The user's own release is input, whenever it comes.
        if (!SDL_TICKS_PASSED(SDL_GetTicks(), bounceUntil_) && keys_->IsHeld(ev.key.keysym.scancode) &&
            !ev.key.repeat && !(ev.type == SDL_KEYUP && xKeyBefore.known && !xKeyBefore.down)) {
            // A release is held back: if the same key comes down again within
            // the bounce, both were SDL's; otherwise it was a real release.
            auto again = std::find_if(pendingUps_.begin(), pendingUps_.end(), [&](const SDL_Event& up) {
                return up.key.keysym.scancode == ev.key.keysym.scancode;
            });
            if (ev.type == SDL_KEYUP) {
                pendingUps_.push_back(ev);
                break;
            }
            if (again != pendingUps_.end()) {
                pendingUps_.erase(again);
                break;
            }
        }
        [[fallthrough]];
    case SDL_TEXTINPUT: {
        // The text of a key press is already queued behind its key event.
        SDL_Event next;
        bool haveNext =
            ev.type == SDL_KEYDOWN && SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
        if (keys_->Handle(ev, haveNext ? &next : nullptr))
            SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        break;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: HandleMouse(ev); break;
    case SDL_WINDOWEVENT:
        menuGrab_ = 0;  // SDL lets go of the pointer when the focus or the pointer moves between windows
        HandleWindowEvent(ev.window);
        break;
    case SDL_SYSWMEVENT:
        if (desktop_->IsWindowManagerChange(ev)) {
            WindowManagerChanged();
        } else if (desktop_->DecodeKey(ev, &lastXKey_.down, &lastXKey_.keycode)) {
            lastXKey_.known = true;
            if (!lastXKey_.down) UserReleasedDuringBounce(lastXKey_.keycode);
        } else if (NativeWindow* gone = DestroyedFromOutside(ev)) {
            // The user had another program close it: as the desktop's
            // close button does. A menu closes with its menu mode.
            desktop_->HideDestroyed(gone->window());
            gone->MarkDestroyed();
            if (sink_ && !gone->popup()) sink_->OnCloseRequest(gone->id());
        } else if (desktop_->DecodeFocusChange(ev, &focusChange_.xWindow, &focusChange_.serial)) {
            // SDL's report of it comes next.
        } else {
            Uint16 mod = 0;
            if (desktop_->PointerKeymod(ev, &mod)) lastXPointerKeymod_ = mod;
            HandleXButton(ev, mod);
        }
        break;
    case SDL_DISPLAYEVENT: UpdateScreenSize(); break;
    default: break;
    }
}

void SdlBackend::HandleMouse(const SDL_Event& ev) {
    if (!sink_) return;
    ULONG kc = KeyTranslator::KcFlags(
        static_cast<Uint16>(pointerKeymod_ >= 0 ? pointerKeymod_ : static_cast<int>(SDL_GetModState())));
    LONG x = 0, y = 0;
    switch (ev.type) {
    case SDL_MOUSEMOTION: {
        if (!buttonsDown_) {
            // No button held: only a motion over one of the windows counts.
            if (!ScreenPoint(ev.motion.windowID, ev.motion.x, ev.motion.y, x, y)) break;
            sink_->OnMouseMove(x, y, kc, 0);
            break;
        }
        // A drag may be moving the very window the motion is reported in
        // (its place is known anew before X's events say so), or may have
        // left every window: the pointer's place on the screen is asked
        // for instead, and which buttons X still holds.
        Uint32 held = GlobalPointer(x, y);
        // A button X no longer holds went up where SDL did not report it
        // (its window's focus gone with the pointer): the layer hears the
        // release now, and the late event, if one comes, is not repeated.
        // A release still queued behind this motion (the program slower
        // than the hand) is no such case: it comes in its turn, where the
        // button came up, and this motion, older than it, is not reported
        // at the pointer's place of now, after the drag.
        bool releaseQueued = false;
        for (Uint8 b : kSdlButtons) {
            if (!(buttonsDown_ & SDL_BUTTON(b)) || (held & SDL_BUTTON(b))) continue;
            if (xButtons_ && desktop_->ReleaseQueued(b)) {
                releaseQueued = true;
                continue;
            }
            releasedEarly_ |= SDL_BUTTON(b);
            Release(SDL_BUTTON(b), ApiButton(b), x, y, kc);
        }
        if (releaseQueued) break;
        sink_->OnMouseMove(x, y, kc, ApiButtons(buttonsDown_));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // On X the buttons come from X's own events (HandleXButton).
        if (xButtons_ || !ApiButton(ev.button.button)) break;
        bool known = ScreenPoint(ev.button.windowID, ev.button.x, ev.button.y, x, y);
        HandleButton(ev.button.button, ev.type == SDL_MOUSEBUTTONDOWN, known, x, y, kc);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // SDL's y is positive away from the user and its x to the right (X's
        // buttons 4 and 5, 7 and 6), both turned for a flipped wheel.
        LONG notches = ev.wheel.y, sideways = ev.wheel.x;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            notches = -notches;
            sideways = -sideways;
        }
        if (notches == 0 && sideways == 0) break;
        int mx = 0, my = 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
        mx = ev.wheel.mouseX;
        my = ev.wheel.mouseY;
#else
        SDL_GetMouseState(&mx, &my);
#endif
        if (!ScreenPoint(ev.wheel.windowID, mx, my, x, y)) break;
        if (notches) sink_->OnMouseWheel(x, y, notches, false, kc);
        if (sideways) sink_->OnMouseWheel(x, y, sideways, true, kc);
        break;
    }
    default: break;
    }
}

void SdlBackend::WindowManagerChanged() {
    desktop_->WatchWindowManager();
    bool present = desktop_->HasWindowManager();
    if (present == windowManager_) return;
    windowManager_ = present;
    NativeWindow* focused = Find(focused_);
    if (focused && (!focused->shown() || focused->popup())) focused = nullptr;
    if (present) {
        // It stacks the windows and moves the focus now; a pointer grab of
        // an open menu would keep it from both.
        if (menuGrab_) desktop_->UngrabPointer();
        menuGrab_ = 0;
        // It asked for the window that had the keyboard: it activates it.
        if (focused) SDL_RaiseWindow(focused->window());
        return;
    }
    // Gone: nobody stacks the windows nor gives the keyboard back. The
    // layer hears of it now: X's report comes only after input that came
    // meanwhile and may have moved the keyboard on.
    Restack();
    if (focused && TakeFocus(*focused) && sink_) sink_->OnFocus(focused->id(), true);
}

void SdlBackend::KeepMenuGrab() {
    if (windowManager_ || !desktop_->IsX11()) return;
    ULONG menu = 0;
    for (auto& [id, w] : windows_)
        if (w->popup() && w->shown()) menu = id;
    if (buttonsDown_ || menu == menuGrab_) return;
    if (menu) {
        desktop_->GrabPointer();  // a refusal leaves the menu as it was
    } else {
        desktop_->UngrabPointer();
    }
    menuGrab_ = menu;
}

void SdlBackend::HandleXButton(const SDL_Event& ev, Uint16 keymod) {
    Uint8 button = 0;
    bool down = false;
    int gx = 0, gy = 0;
    if (!sink_ || !desktop_->DecodeButton(ev, &button, &down, &gx, &gy)) return;
    // X reports a press only in the program's windows, and a release to
    // the window that had the press (or wherever the pointer is).
    HandleButton(button, down, true, FloorDiv(gx, scale_), screenHeight_ - 1 - FloorDiv(gy, scale_),
                 KeyTranslator::KcFlags(keymod));
}

void SdlBackend::HandleButton(Uint8 sdlButton, bool down, bool known, LONG x, LONG y, ULONG kc) {
    int button = ApiButton(sdlButton);
    Uint32 bit = SDL_BUTTON(sdlButton);
    if (down) {
        releasedEarly_ &= ~bit;
        if (!known) return;
        // Held buttons keep the mouse, so a drag that leaves the window
        // still reports where it goes and where it ends.
        if (!buttonsDown_) {
            SDL_CaptureMouse(SDL_TRUE);
            menuGrab_ = 0;  // SDL's capture takes the pointer; its end lets it go
        }
        buttonsDown_ |= bit;
        sink_->OnMouseButton(button, true, x, y, kc);
        return;
    }
    if (releasedEarly_ & bit) {
        releasedEarly_ &= ~bit;
        return;
    }
    // A release is never lost: where SDL names no window (the pointer left
    // them all on the way) the pointer's place on the screen is used, and
    // the layer sends it to the window that has the mouse.
    if (!known) {
        if (!(buttonsDown_ & bit)) return;
        GlobalPointer(x, y);
    }
    Release(bit, button, x, y, kc);
}

Uint32 SdlBackend::GlobalPointer(LONG& x, LONG& y) {
    int gx = 0, gy = 0;
    Uint32 held = 0;
    // X itself is asked: SDL may hold an answer from before the last press.
    if (!desktop_->QueryPointer(&gx, &gy, &held)) held = SDL_GetGlobalMouseState(&gx, &gy);
    x = FloorDiv(gx, scale_);
    y = screenHeight_ - 1 - FloorDiv(gy, scale_);
    return held;
}

void SdlBackend::Release(Uint32 sdlBit, int button, LONG x, LONG y, ULONG kc) {
    Uint32 before = buttonsDown_;
    buttonsDown_ &= ~sdlBit;
    if (before && !buttonsDown_) SDL_CaptureMouse(SDL_FALSE);
    sink_->OnMouseButton(button, false, x, y, kc);
}

void SdlBackend::HandleWindowEvent(const SDL_WindowEvent& ev) {
    NativeWindow* w = FindSdl(ev.windowID);
    if (!w) return;
    SDL_Rect rect;
    switch (ev.event) {
    case SDL_WINDOWEVENT_MOVED:
        if (w->DesktopMoved(ev.data1, ev.data2, rect) && sink_)
            sink_->OnWindowRect(w->id(), ApiRectOf(rect, screenHeight_, scale_));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        dirty_.insert(w->id());
        if (w->DesktopResized(ev.data1, ev.data2, rect) && sink_)
            sink_->OnWindowRect(w->id(), ApiRectOf(rect, screenHeight_, scale_));
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        w->staging().MarkAllDirty();
        dirty_.insert(w->id());
        break;
    case SDL_WINDOWEVENT_CLOSE:
        if (sink_) sink_->OnCloseRequest(w->id());
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // SDL says so of every unmap, also of the one a window manager's
        // taking the window into its frame (or giving it back) makes: only
        // what the desktop marks minimized is.
        if (sink_ && !w->popup() && desktop_->IsMinimized(w->window())) sink_->OnMinimized(w->id(), true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (sink_ && !w->popup()) sink_->OnMinimized(w->id(), false);
        break;
    // A menu has the focus only for the moment SDL forces it on it.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (w->popup()) break;
        keys_->FocusArrived();
        if (FocusReportIsOld(*w)) break;
        focused_ = w->id();
        if (sink_) sink_->OnFocus(w->id(), true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Only a loss to another program counts: between two of this
        // program's windows SDL already names the one that has it.
        if (!w->popup() && sink_ && !SDL_GetKeyboardFocus() && !FocusReportIsOld(*w)) sink_->OnFocus(w->id(), false);
        break;
    default: break;
    }
}

}  // namespace display::sdl
