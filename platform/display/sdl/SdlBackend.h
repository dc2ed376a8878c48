// The display backend over SDL2: real windows on the desktop (X11).
//
// One display thread owns every SDL call: it initialises SDL, keeps the
// native windows, runs the event loop and calls the InputSink. The other
// threads hand it commands through a queue; commands run in the order they
// were given. On X the display thread waits in poll() on the X connection
// and on an eventfd the other threads write to wake it, so that no other
// thread ever calls SDL: SDL's own wake-up from another thread sends an X
// event to one of the windows, which the display thread may be destroying
// at that moment, and Xlib ends the program on the error. With any other
// video driver an SDL user event wakes it. Only Open and
// GetClipboardText wait for the display thread; ScreenSize answers from
// what the display thread last saw, so no caller ever waits on a thread
// that may be busy calling back into the layer.
//
// The sink is called on the display thread. It may call this backend
// (commands are queued; a waiting call made from the display thread runs
// at once), but must not wait on another thread that may at that moment
// wait for the display thread.
//
// Present copies the damaged pixels into the window's staging buffer and
// returns; the display thread shows all windows that changed once per
// round of its loop, so a burst of presents costs one screen update.
//
// On a screen of many dots per inch (the X resource Xft.dpi, or
// MOXTII_SCALE) every layer pixel is shown as a block of scale by scale
// screen pixels: sizes, positions and the mouse are the layer's pixels on
// this interface and screen pixels towards SDL (display/sdl/Scale.h).
//
// Close and the destructor must not be called from the sink.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "display/Display.h"
#include "display/sdl/KeyTranslator.h"
#include "display/sdl/NativeWindow.h"
#include "display/sdl/StagingBuffer.h"
#include "display/sdl/X11Desktop.h"

namespace display::sdl {

class SdlBackend : public Backend {
public:
    SdlBackend() = default;
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // False, promptly, when no display can be opened (see OpenError).
    bool Open(InputSink* sink) override;
    void Close() override;
    SIZEL ScreenSize() override;
    void CreateNativeWindow(ULONG windowId, const RECTL& screenRect, bool popup, const std::string& utf8Title) override;
    void DestroyNativeWindow(ULONG windowId) override;
    void SetNativeRect(ULONG windowId, const RECTL& screenRect) override;
    void ShowNativeWindow(ULONG windowId, bool show) override;
    void SetNativeTitle(ULONG windowId, const std::string& utf8Title) override;
    void RaiseNativeWindow(ULONG windowId, bool activate) override;
    void MinimizeNativeWindow(ULONG windowId) override;
    void RestoreNativeWindow(ULONG windowId) override;
    void SetNativeOwner(ULONG windowId, ULONG ownerId, bool dialog) override;
    void StackNativeWindows(const std::vector<ULONG>& topFirst) override;
    void SetPointerShape(PointerShape shape) override;
    void SetNativeIcon(ULONG windowId, const std::vector<IconImage>& sizes) override;
    void SetNativeMinimumSize(ULONG windowId, LONG cx, LONG cy) override;
    void Present(ULONG windowId, const uint32_t* pixels, LONG width, LONG height, const RECTL& damage) override;
    void SetClipboardText(const std::string& utf8) override;
    std::string GetClipboardText() override;
    bool HasWindowManager() override { return windowManager_; }

    // Why the last Open failed (SDL's words), for the program's message.
    std::string OpenError() const;

private:
    using Command = std::function<void()>;

    // Caller side.
    bool Post(Command command);
    bool WakeLocked();  // with mutex_ held
    bool OnDisplayThread() const { return std::this_thread::get_id() == displayThread_.get_id(); }

    // Display thread.
    void Run(std::promise<bool> opened);
    bool Initialise();
    void Shutdown();
    void WaitForWork();
    void RunCommands();
    void FlushPendingUps();
    // X tells of the user's release of a key while a menu hands the
    // keyboard back: a release of it held back goes to the layer now.
    void UserReleasedDuringBounce(unsigned keycode);
    void HandleEvent(const SDL_Event& ev);
    void HandleWindowEvent(const SDL_WindowEvent& ev);
    void HandleMouse(const SDL_Event& ev);
    void FlushDirty();
    void UpdateScreenSize();
    NativeWindow* Find(ULONG windowId);
    NativeWindow* FindSdl(Uint32 sdlId);
    // The window whose end one of X's events tells of, or null.
    NativeWindow* DestroyedFromOutside(const SDL_Event& ev);
    void Raise(NativeWindow& window, bool activate);
    // Without a window manager the backend gives the keyboard itself; false
    // when SDL cannot (the window is not shown).
    bool TakeFocus(NativeWindow& window);
    // X's move of the keyboard to or from the window, which SDL reports
    // now, happened before the backend last moved the keyboard itself (gave
    // it, or hid the window that had it), or because of that: no news for
    // the layer, which asked for it or was told, and maybe overtaken (a
    // click handled meanwhile moved the keyboard on).
    bool FocusReportIsOld(NativeWindow& window) const;
    void ApplyOwner(NativeWindow& window);
    void Restack();
    // A window manager came or went while the program runs: what the
    // backend does itself without one (stacking, the focus, the menu's
    // pointer grab) starts or stops.
    void WindowManagerChanged();
    bool ScreenPoint(Uint32 sdlWindowId, int x, int y, LONG& screenX, LONG& screenY);
    // Without a window manager nothing tells the program of a click in
    // another program: while a menu is shown the pointer is grabbed, so
    // such a press comes here (and goes nowhere else); released with the
    // menu. While a button is held SDL's own capture has the pointer, and
    // SDL lets go of it on every change of focus or of the window under the
    // pointer: it is taken again after each.
    void KeepMenuGrab();
    // A press or release of button 1, 2 or 3, from X's own event.
    // keymod: the shift keys X says were held at it.
    void HandleXButton(const SDL_Event& ev, Uint16 keymod);
    // known: x and y (the layer's screen) are where it happened; else only
    // a release is reported, at the pointer's place.
    void HandleButton(Uint8 sdlButton, bool down, bool known, LONG x, LONG y, ULONG kc);
    // The pointer's place on the screen (the layer's pixels) and the SDL
    // buttons the server holds now.
    Uint32 GlobalPointer(LONG& x, LONG& y);
    // The layer hears a held button go up; the mouse is let go with the last.
    void Release(Uint32 sdlBit, int button, LONG x, LONG y, ULONG kc);

    InputSink* sink_ = nullptr;     // where input goes; set by Open before the thread starts
    std::thread displayThread_;     // owns every SDL call while open
    mutable std::mutex mutex_;      // guards the fields down to staging_
    std::deque<Command> commands_;  // given by other threads, run in order by the display thread
    bool accepting_ = false;        // SDL is up and the display thread takes commands
    bool wakePending_ = false;      // a wake event is in SDL's queue and not yet handled
    Uint32 wakeEvent_ = 0;          // the registered SDL event type that wakes the display thread (not X)
    int wakeFd_ = -1;               // the eventfd that wakes the display thread (X)
    std::string openError_;         // why the last Open failed
    std::map<ULONG, std::shared_ptr<StagingBuffer>> staging_;  // pixels of each window that exists
    std::atomic<LONG> screenWidth_{0};   // the desktop's size in the layer's pixels, as the display thread last saw it
    std::atomic<LONG> screenHeight_{0};  // (also the flip between SDL's rows and the API's y)
    int scale_ = 1;                      // screen pixels per layer pixel, each way; set before the thread accepts work

    // Owned by the display thread alone.
    bool quit_ = false;                                       // leave the loop after this round
    std::map<ULONG, std::unique_ptr<NativeWindow>> windows_;  // by the layer's window id
    std::set<ULONG> dirty_;                                   // windows presented since the last flush
    std::set<ULONG> activateWhenShown_;                       // activated while hidden: take the focus on showing
    std::vector<ULONG> stacking_;                             // the layer's z-order, top first
    ULONG focused_ = 0;                                       // the window last given or seen taking the focus
    // X's own event of a key, as the event handled last.
    struct XKey {
        bool known = false;    // the event handled last was one
        bool down = false;     // a press, or a release
        unsigned keycode = 0;  // X's key code
    } lastXKey_;
    int lastXPointerKeymod_ = -1;  // X's shift keys (an SDL_Keymod) of the pointer event handled last, -1 when none
    int pointerKeymod_ = -1;       // those of the event before the one at hand: its own X event's
    std::array<SDL_Scancode, 256> scancodeOfX_{};  // SDL's scancode of each X key code, learnt from presses
    std::vector<SDL_Event> pendingUps_;            // releases held back during a bounce
    Uint32 bounceUntil_ = 0;  // until then, a held key's release and press come from the focus handed back by a menu
    SDL_Window* wakeWindow_ = nullptr;             // hidden; SDL blocks in its own wait only while a window exists
    std::unique_ptr<X11Desktop> desktop_;          // what SDL cannot say about X
    std::atomic<bool> windowManager_{false};       // a window manager runs (none under Xvfb); read by any thread
    std::unique_ptr<KeyTranslator> keys_;          // joins key and text events
    Uint32 buttonsDown_ = 0;                       // SDL buttons held, while the mouse is captured
    bool xButtons_ = false;                        // buttons come from X's events, not SDL's
    ULONG menuGrab_ = 0;                           // the shown menu the pointer is grabbed for, or 0
    Uint32 releasedEarly_ = 0;                     // SDL buttons whose release the layer heard before SDL reported it
    std::map<PointerShape, SDL_Cursor*> cursors_;  // the desktop's cursors made so far, freed at the end
    // X's number of the request by which the backend last moved the
    // keyboard itself (0 for none), and X's last FocusIn or FocusOut: its
    // window and number.
    unsigned long focusMoved_ = 0;
    struct {
        unsigned long xWindow = 0, serial = 0;
    } focusChange_;
};

// The sdl backend, not yet open.
std::unique_ptr<display::Backend> CreateSdlBackend();

}  // namespace display::sdl

namespace display {
using sdl::CreateSdlBackend;
}  // namespace display
