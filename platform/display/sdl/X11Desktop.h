// What SDL does not say about the X desktop: whether a window manager
// runs, raising a window without asking for the focus, and the connection
// the display thread waits on. Without a window manager (Xvfb) nothing
// answers the requests SDL sends it, so the backend moves the focus itself
// and handles moves and sizes in the layer. Display thread only. On a
// desktop that is not X every question answers "no" (or -1).
//
// Losing the X connection ends the program at once with exit code 1 and
// one line on standard error; a request the server refuses (an error
// event) costs that request only, and the first few say so on standard
// error, except those about a window that is gone (both handlers are
// Xlib's, one per process).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "display/Display.h"

namespace display::sdl {

class X11Desktop {
public:
    // Looks at the desktop through one of SDL's windows.
    explicit X11Desktop(SDL_Window* anyWindow);

    bool IsX11() const { return display_ != nullptr; }
    // An EWMH window manager announces itself on the root window.
    bool HasWindowManager() const;
    // Asks X to tell of a window manager coming or going while the program
    // runs (users restart or replace theirs): a change of the root's
    // _NET_SUPPORTING_WM_CHECK, or the end of the window it names. Called
    // again after each change, to watch the new one.
    void WatchWindowManager();
    // Whether one of X's events (SDL_SYSWMEVENT) is such a change: the
    // answer of HasWindowManager may differ since.
    bool IsWindowManagerChange(const SDL_Event& event) const;
    // Asks a window manager for no decorations: the layer draws the frame.
    // SDL asks only when the server already knows the request's name (a
    // window manager has used it), so a window manager that starts later
    // would add a title bar of its own.
    void SetUndecorated(SDL_Window* window) const;
    // SDL_ShowWindow, bounded: SDL waits until X reports the window mapped,
    // which with a window manager only that one does. One that loses the
    // request (openbox starting, announced before it takes requests) never
    // maps it, and SDL would wait on the display thread for ever: nothing
    // drawn, no input, no end. After kMapWaitMs the wait is ended by a map
    // report of the desktop's own and the map asked again.
    static constexpr int kMapWaitMs = 2000;
    void ShowWindow(SDL_Window* window) const;
    // Puts the window on top without activating it (SDL_RaiseWindow also
    // asks the window manager for the focus). False when it cannot.
    bool RaiseWithoutFocus(SDL_Window* window) const;
    // Writes the title again where older tools read it (WM_NAME and
    // WM_ICON_NAME): SDL converts it through the C library's locale, which
    // in the "C" locale garbles every character beyond ASCII.
    void SetLegacyTitle(SDL_Window* window, const std::string& utf8Title) const;

    // Names the program to the desktop (WM_CLASS): its instance kResName
    // and its class kResClass, which the desktop entry's StartupWMClass
    // names, so that a dock or taskbar finds the program's entry and groups
    // its windows.
    static constexpr const char* kResName = "moxtii";
    static constexpr const char* kResClass = "Moxtii";
    void SetClass(SDL_Window* window) const;
    // The icon the desktop shows for the window (_NET_WM_ICON), every size
    // given; none removes it.
    void SetIcon(SDL_Window* window, const std::vector<IconImage>& sizes) const;
    // The smallest size a window manager may give the window (the minimum
    // of WM_NORMAL_HINTS, X's pixels); 0 by 0 removes it. Set without
    // SDL, which also moves and raises the window each time.
    void SetMinimumSize(SDL_Window* window, int width, int height) const;

    // The X resource Xft.dpi (the desktop's dots per inch, as xrdb loaded
    // it before the program started); 0 when it is not set or not a number.
    double ResourceDpi() const;

    // The window belongs to owner (null: to none): WM_TRANSIENT_FOR, which
    // a window manager keeps above its owner; dialog: its type is a
    // dialog's (_NET_WM_WINDOW_TYPE_DIALOG), else a normal window's.
    void SetOwner(SDL_Window* window, SDL_Window* owner, bool dialog) const;
    // Stacks the windows in this order, top first (for when no window
    // manager does it). A window manager that has just taken the windows
    // into its frames, before it announced itself, refuses it: ignored.
    void Restack(const std::vector<SDL_Window*>& topFirst) const;

    // Whether the desktop marks the window minimized (ICCCM's WM_STATE
    // Iconic, or EWMH's _NET_WM_STATE_HIDDEN); true when not X, where SDL's
    // word is all there is.
    bool IsMinimized(SDL_Window* window) const;

    // The X id of the window whose end one of X's events tells of, or 0.
    // The backend's own windows are gone from it before X says so, so the
    // end of one it still has is another program's doing (xdotool
    // windowclose, a desktop's destroy).
    unsigned long DestroyedWindow(const SDL_Event& event) const;
    // Marks such a window hidden for SDL, without the wait for X's answer
    // that would never come; SDL must not be asked to show it again.
    void HideDestroyed(SDL_Window* window) const;

    // Waits for the server's answer to every request sent so far, so that
    // a refusal among them (a window destroyed by another program, closed
    // at the end) meets the program's handler: SDL gives Xlib's own back
    // when it quits.
    void Settle() const;

    // Asks SDL for X's own events, as SDL_SYSWMEVENT; false when not X.
    bool ReceiveXEvents() const;
    // A key's press or release in one of X's events (SDL_SYSWMEVENT),
    // with X's key code: SDL queues it just before the key event it makes
    // of it, and makes key events of its own, with no such event, when the
    // keyboard moves between windows.
    bool DecodeKey(const SDL_Event& event, bool* down, unsigned* keycode) const;
    // The shift keys (Shift, Ctrl, Alt) held when one of X's pointer
    // events (a press, a release, a motion) was made, as SDL's Keymod.
    bool PointerKeymod(const SDL_Event& event, Uint16* keymod) const;
    // A press or release of button 1, 2 or 3 in one of X's events: the
    // SDL button, and where on the screen (X's pixels). SDL's own button
    // events are not used: once SDL misses a release, it also drops the
    // next press of that button as one it already has.
    bool DecodeButton(const SDL_Event& event, Uint8* sdlButton, bool* down, int* x, int* y) const;
    // Where the pointer is on the screen (X's pixels) and which buttons the
    // server holds now, as SDL's button mask; false when not X.
    bool QueryPointer(int* x, int* y, Uint32* sdlButtons) const;
    // X numbers each of its events with the last of the program's requests
    // it had handled. Called right after a request (one that moves the
    // keyboard), returns that request's number: an event that carries
    // it or a smaller one happened before the request or because of it,
    // one that happens later carries a greater one (0 when not X).
    unsigned long NumberOfLastRequest() const;
    // A move of the keyboard among X's events (FocusIn, FocusOut): the
    // window it concerns and its number (see NumberOfLastRequest).
    bool DecodeFocusChange(const SDL_Event& event, unsigned long* xWindow, unsigned long* number) const;
    // X's id of the window; 0 when not X.
    unsigned long XidOf(SDL_Window* window) const;
    // Whether X's release of the button waits to be handled, in SDL's queue
    // or in the connection's. After QueryPointer it is there if X sent it
    // before the answer: X's events come in the order they happened.
    bool ReleaseQueued(Uint8 sdlButton) const;

    // Takes the pointer (for an open menu), owner_events on: a press in one
    // of the program's windows still goes to that window, one anywhere else
    // comes to the program as X's event on the root window (DecodeButton
    // reads it) and reaches no other program. False when not X or another
    // client holds the pointer.
    bool GrabPointer() const;
    // Gives the pointer back.
    void UngrabPointer() const;

    // The socket of SDL's X connection, readable when the server has
    // something to say; -1 when not X.
    int ConnectionFd() const;
    // Sends what is buffered and tells whether events already wait in the
    // connection's queue, where the socket's readiness no longer shows them.
    bool FlushAndCheckQueued() const;

private:
    void* display_ = nullptr;        // the X connection SDL uses (a Display*); null when not X
    unsigned long checkWindow_ = 0;  // the window manager's window named on the root, watched for its end; 0 for none
};

}  // namespace display::sdl
