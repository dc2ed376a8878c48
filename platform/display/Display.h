// The display backend: where top-level windows appear and where input comes
// from. Two backends: headless (a virtual screen for tests, PNG snapshots)
// and sdl (real windows). The window layer creates one native window per
// top-level window and presents that window's surface after each paint.
//
// Coordinates are the API's: screen origin at the bottom left, y upwards.
// Surfaces are 32-bit 0x00RRGGBB pixels stored top row first.
//
// Threads: every call may come from any thread; a backend serialises them
// itself. Input reaches the layer through the InputSink, also from any
// thread (the sdl backend calls it on its display thread, the headless
// backend on the thread of the test that injects).
//
// The folder (a name without an ending: its .h and .cpp):
//   Display.h, .cpp          this contract; choosing the backend
//   Cp850Table               the layer's one code page 850 table
//   Utf8                     the layer's one UTF-8 decoder and encoder
//   headless/HeadlessBackend the virtual screen of the tests, its snapshots
//   headless/PngWriter       pixels written as a PNG file
//   sdl/SdlBackend           real windows over SDL2, on one display thread
//   sdl/NativeWindow         one SDL window showing one top-level window
//   sdl/StagingBuffer        a window's pixels between the painter and the display thread
//   sdl/X11Desktop           what SDL does not say about X: the window manager,
//                            raising, stacking, the connection
//   sdl/KeyTranslator        SDL key events into the layer's key input
//   sdl/KeyCharset           typed UTF-8 characters into code page 850 bytes
//   sdl/Scale                the whole-number scale of HiDPI screens
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/base.h"

namespace display {

// What lies under a point of a native window: what a press there does (the
// layer draws the frames and moves and sizes them itself).
enum class HitArea { Client, Caption, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// The desktop's shapes of the mouse pointer.
enum class PointerShape { Arrow, Text, Wait, Size, Move, SizeNWSE, SizeNESW, SizeWE, SizeNS };

// A window's icon drawn at one size, as the desktop shows it (a taskbar, a
// window switcher): 0xAARRGGBB pixels, alpha not premultiplied, top row
// first.
struct IconImage {
    LONG width = 0;
    LONG height = 0;
    std::vector<uint32_t> argb;
};

class InputSink {
public:
    virtual ~InputSink() = default;
    // A key went down or up. virtualKey is a VK_* code or 0; ch is the
    // character (code page 850) or 0; kc carries KC_SHIFT/KC_CTRL/KC_ALT,
    // and KC_PREVDOWN on a down of a key that was already down when the
    // keyboard came to the window (pressed elsewhere, not a new press).
    virtual void OnKey(USHORT virtualKey, USHORT ch, bool down, ULONG kc, UCHAR scanCode) = 0;
    // Positions are screen coordinates. buttonsHeld: the buttons the display
    // knows to be held during the motion (bit 0 button 1, bit 1 button 2,
    // bit 2 button 3); a button pressed earlier and not among them went up
    // without its release being reported.
    virtual void OnMouseMove(LONG x, LONG y, ULONG kc, ULONG buttonsHeld) = 0;
    virtual void OnMouseButton(int button, bool down, LONG x, LONG y, ULONG kc) = 0;
    // The wheel turned by notches: positive away from the user, or for the
    // sideways wheel (sideways true) to the right.
    virtual void OnMouseWheel(LONG x, LONG y, LONG notches, bool sideways, ULONG kc) = 0;
    // The desktop asks to close a native window (its close button).
    virtual void OnCloseRequest(ULONG windowId) = 0;
    // The desktop moved or resized a native window (screen rectangle).
    virtual void OnWindowRect(ULONG windowId, const RECTL& rect) = 0;
    // The desktop gave a native window the keyboard focus, or took it from
    // the program (to another program's window: a move between two of the
    // program's windows reports the gain alone).
    virtual void OnFocus(ULONG windowId, bool gained) = 0;
    // What a press at a point does, in window coordinates (origin bottom
    // left of the native window). No backend hands such a press to the
    // desktop: a window manager dragging too would fight the layer's drag.
    virtual HitArea HitTest(ULONG windowId, LONG x, LONG y) = 0;
    // The desktop minimized a native window (its window manager's button
    // or keys), or brought it back.
    virtual void OnMinimized(ULONG windowId, bool minimized) { (void)windowId, (void)minimized; }
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool Open(InputSink* sink) = 0;
    virtual void Close() = 0;
    virtual SIZEL ScreenSize() = 0;
    // windowId is the top-level window's handle. popup: a pulldown menu or
    // other window that must stay on top and take no focus.
    virtual void CreateNativeWindow(ULONG windowId, const RECTL& screenRect, bool popup,
                                    const std::string& utf8Title) = 0;
    virtual void DestroyNativeWindow(ULONG windowId) = 0;
    virtual void SetNativeRect(ULONG windowId, const RECTL& screenRect) = 0;
    virtual void ShowNativeWindow(ULONG windowId, bool show) = 0;
    virtual void SetNativeTitle(ULONG windowId, const std::string& utf8Title) = 0;
    // Top of the z-order; activate also gives it the keyboard focus.
    virtual void RaiseNativeWindow(ULONG windowId, bool activate) = 0;
    // Copies the damaged part (window coordinates) of the pixels and shows
    // it. pixels: width * height, top row first.
    virtual void Present(ULONG windowId, const uint32_t* pixels, LONG width, LONG height, const RECTL& damage) = 0;
    virtual void SetClipboardText(const std::string& utf8) = 0;
    virtual std::string GetClipboardText() = 0;
    // A window manager runs: it minimizes, moves and stacks the native
    // windows. Without one the layer shows a minimized frame as its own
    // icon window. The answer may change while the program runs.
    virtual bool HasWindowManager() { return false; }
    // The desktop's minimize of a native window (the layer keeps its state).
    virtual void MinimizeNativeWindow(ULONG windowId) { (void)windowId; }
    // Brings a minimized native window back.
    virtual void RestoreNativeWindow(ULONG windowId) { (void)windowId; }
    // The window belongs to ownerId's window (0: to none) and stays above
    // it; dialog: it is a dialog or message box.
    virtual void SetNativeOwner(ULONG windowId, ULONG ownerId, bool dialog) {
        (void)windowId, (void)ownerId, (void)dialog;
    }
    // The layer's z-order of its top-level windows, top first. A desktop
    // without a window manager is stacked this way; with one, the owners
    // given by SetNativeOwner keep each window above its owner.
    virtual void StackNativeWindows(const std::vector<ULONG>& topFirst) { (void)topFirst; }
    // The pointer's shape over every native window of the program.
    virtual void SetPointerShape(PointerShape shape) { (void)shape; }
    // The icon the desktop shows for the window, drawn at each of the sizes
    // given (the desktop picks among them); none: the desktop's own icon.
    virtual void SetNativeIcon(ULONG windowId, const std::vector<IconImage>& sizes) { (void)windowId, (void)sizes; }
    // The smallest size the desktop itself may give the window (a window
    // manager's own resize), in the layer's pixels; 0 by 0: any.
    virtual void SetNativeMinimumSize(ULONG windowId, LONG cx, LONG cy) { (void)windowId, (void)cx, (void)cy; }
};

// Opens the backend chosen for this process: headless when a test asked
// for it, otherwise sdl when a display can be opened; null when none.
Backend* OpenBackend(InputSink* sink);
Backend* CurrentBackend();
void CloseBackend();

// Chooses the headless backend for the next OpenBackend.
void ChooseHeadless(LONG width, LONG height);

}  // namespace display
