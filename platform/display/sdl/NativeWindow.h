// One native window of the sdl backend: the SDL window that shows one
// top-level window of the layer, the staging copy of its pixels, and what
// the backend needs to tell the desktop's moves from its own.
// Display thread only, apart from the staging buffer.
#pragma once

#include <SDL.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/Display.h"
#include "display/sdl/Scale.h"
#include "display/sdl/StagingBuffer.h"
#include "display/sdl/X11Desktop.h"

namespace display::sdl {

// SDL counts rows from the top of the screen, the API from the bottom;
// SDL counts screen pixels, the API the layer's, scale by scale of them
// each (screenHeight is the layer's).
inline SDL_Rect SdlRectOf(const RECTL& r, int screenHeight, int scale = 1) {
    return SDL_Rect{r.xLeft * scale, (screenHeight - r.yTop) * scale, (r.xRight - r.xLeft) * scale,
                    (r.yTop - r.yBottom) * scale};
}
inline RECTL ApiRectOf(const SDL_Rect& r, int screenHeight, int scale = 1) {
    const int x = FloorDiv(r.x, scale), top = FloorDiv(r.y, scale), w = r.w / scale, h = r.h / scale;
    return RECTL{x, screenHeight - (top + h), x + w, screenHeight - top};
}

// The places or the sizes the layer gave a native window lately, to tell
// their echoes from the desktop's own changes. SDL reports a size or place
// it was given at once, and X's notification of it again whenever SDL's
// idea of the window has moved on meanwhile: when the steps of a drag come
// in quick succession, the echo of an older step arrives after a newer one
// was given. Each echo matches one of the last few asked (an older one
// stays in question, as its X echo may still follow), for a moment.
class AskedValues {
public:
    // Remembers a value given at time now (milliseconds).
    void Ask(int a, int b, Uint32 now);
    // Whether a reported value is the echo of one given lately.
    bool IsEcho(int a, int b, Uint32 now);

private:
    static constexpr size_t kKept = 8;       // a drag's steps still in flight
    static constexpr Uint32 kKeptMs = 2000;  // longer than any echo takes
    struct Asked {
        int a, b;
        Uint32 at;
    };
    std::deque<Asked> asked_;  // oldest first
};

class NativeWindow {
public:
    // scale: screen pixels per layer pixel, each way.
    NativeWindow(ULONG id, bool popup, std::shared_ptr<StagingBuffer> staging, int scale = 1);
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    // Creates the SDL window, hidden. The layer moves and sizes its frames
    // itself, with a window manager or without: no press is handed to the
    // desktop, which would drag the window as well.
    bool Create(const SDL_Rect& rect, const std::string& utf8Title, const X11Desktop* desktop);

    ULONG id() const { return id_; }
    bool popup() const { return popup_; }
    bool shown() const { return shown_; }
    SDL_Window* window() const { return window_; }
    Uint32 sdlId() const { return sdlId_; }
    StagingBuffer& staging() { return *staging_; }
    // The layer's owner window of this one (0: none) and whether it is a dialog.
    ULONG ownerId() const { return ownerId_; }
    bool dialog() const { return dialog_; }
    void SetOwner(ULONG ownerId, bool dialog) {
        ownerId_ = ownerId;
        dialog_ = dialog;
    }

    void SetRect(const SDL_Rect& rect);
    // Maps or unmaps it (mapping through the desktop, when there is one:
    // X11Desktop::ShowWindow); a window another program destroyed stays as
    // it is (SDL would wait for X to map it).
    void Show(bool show, const X11Desktop* desktop);
    // Another program destroyed the native window; SDL still holds it
    // until the layer's window goes.
    void MarkDestroyed() { destroyed_ = true; }
    bool destroyed() const { return destroyed_; }
    void SetTitle(const std::string& utf8Title, const X11Desktop* desktop);
    // The icon the desktop shows for the window, at each size given (the
    // desktop picks one; they are screen pixels, not scaled).
    void SetIcon(const std::vector<IconImage>& sizes, const X11Desktop* desktop);
    // The smallest size the desktop itself may give the window, in the
    // layer's pixels (0 by 0: any).
    void SetMinimumSize(LONG cx, LONG cy, const X11Desktop* desktop);

    // SDL reported a new position (moved) or size; true when the change is
    // the desktop's, with the whole new rectangle. A report of a place or
    // size set lately is an echo of the layer's own (AskedValues): the
    // window keeps the last one asked for, and the layer is not told.
    bool DesktopMoved(int x, int y, SDL_Rect& rect);
    bool DesktopResized(int w, int h, SDL_Rect& rect);

    // Copies what changed in the staging buffer to the screen, each layer
    // pixel a scale by scale block.
    void Flush();

private:
    ULONG id_;                                // the layer's top-level window handle
    bool popup_;                              // a menu: on top, no focus, no desktop moves
    std::shared_ptr<StagingBuffer> staging_;  // shared with the painting threads
    SDL_Window* window_ = nullptr;            // the native window
    Uint32 sdlId_ = 0;                        // SDL's id of it, as input events name it
    bool shown_ = false;                      // mapped on the screen
    SDL_Rect rect_{0, 0, 0, 0};               // where it is now, as SDL counts
    int scale_ = 1;                           // screen pixels per layer pixel
    AskedValues places_, sizes_;              // given by SetRect lately, as SDL counts
    ULONG ownerId_ = 0;                       // the owner's window id, 0 for none
    bool dialog_ = false;                     // a dialog or message box
    bool destroyed_ = false;                  // another program destroyed the native window
};

}  // namespace display::sdl
