// Driving the layer from tests: choosing the display backend, injecting
// input through the entry points a real backend uses, waiting until every
// queue is idle, and taking snapshots. This is the same API the program
// uses, with one more door for the test to stand at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/base.h"

namespace layer_testing {

// Chooses the headless display (a virtual screen, no output) for the next
// WinInitialize of this process. Without it the layer opens the real display.
void UseHeadlessDisplay(LONG width = 1280, LONG height = 1024);

// Input, in screen coordinates (origin bottom left). Keys use the VK_*
// codes of api/win.h, or 0 and a character.
void InjectKey(USHORT virtualKey, bool down, ULONG kcModifiers = 0);
void InjectChar(char ch, ULONG kcModifiers = 0);          // down and up of a character key
void PressKey(USHORT virtualKey, ULONG kcModifiers = 0);  // down and up
void TypeText(const std::string& text);
void InjectMouseMove(LONG x, LONG y);  // with the buttons injected down and not up
// A motion during which the display holds only these buttons (bit 0 button
// 1, bit 1 button 2, bit 2 button 3): a button injected down and not among
// them went up without its release reaching the layer.
void InjectMouseMoveHeld(LONG x, LONG y, ULONG buttonsHeld);
void InjectMouseButton(int button, bool down, LONG x, LONG y, ULONG kcModifiers = 0);
void Click(LONG x, LONG y, int button = 1);
// The wheel turned by notches (positive away from the user); the sideways
// wheel (positive to the right).
void InjectWheel(LONG x, LONG y, LONG notches, ULONG kcModifiers = 0);
void InjectSidewaysWheel(LONG x, LONG y, LONG notches);
// The desktop gave a top-level window the keyboard (gained), or took it
// from the program.
void InjectFocus(HWND topLevel, bool gained);
// The desktop moved or resized a top-level window to this screen rectangle.
void InjectWindowRect(HWND topLevel, const RECTL& screenRect);
// The desktop minimized a top-level window, or brought it back.
void InjectMinimized(HWND topLevel, bool minimized);
// Whether the headless display has a window manager (none until a test
// says so, once the layer is initialised): with one the layer leaves
// minimizing to it, without one a minimized frame becomes an icon window.
void UseWindowManager(bool present);

// Returns once every message queue is empty and every thread that owns one
// waits in WinGetMsg or a modal loop with nothing to do (or after the
// timeout, returning false).
bool WaitIdle(int timeoutMs = 5000);
// Waits until pred() holds, with the layer idle; false after the timeout.
bool WaitFor(bool (*pred)(void*), void* arg, int timeoutMs = 5000);

// Snapshots as PNG files; a window's snapshot is its part of the screen.
bool SnapshotWindow(HWND hwnd, const std::string& pngPath);
bool SnapshotScreen(const std::string& pngPath);
// The screen's pixel at (x, y) as 0x00RRGGBB (origin bottom left).
ULONG ScreenPixel(LONG x, LONG y);
// A window's pixel at window coordinates (x, y). Each call composes the
// whole screen: to read many pixels, use WindowPixels.
ULONG WindowPixel(HWND hwnd, LONG x, LONG y);

// A window's pixels as the screen shows them when the object is made,
// composed once.
class WindowPixels {
public:
    explicit WindowPixels(HWND hwnd);
    LONG Width() const { return width_; }
    LONG Height() const { return height_; }
    // 0x00RRGGBB at window coordinates (origin bottom left); 0 outside the screen.
    ULONG At(LONG x, LONG y) const;

private:
    LONG width_ = 0, height_ = 0;     // the window's size
    LONG originX_ = 0, originY_ = 0;  // its lower-left corner on the screen
    LONG screenWidth_ = 0, screenHeight_ = 0;
    std::vector<uint32_t> screen_;  // the composed screen, top row first
};

// The mouse pointer's shape the display was told to show last, as its
// SPTR_* id; 0 when it was told none (since ResetLayer), and without the
// headless display.
LONG DisplayPointer();

// The window text of every visible top-level window, top first.
std::vector<HWND> TopLevelWindows();
// A message box now shown (its caption, text and icon), or 0.
struct MessageBoxInfo {
    HWND hwnd = 0;
    std::string caption;
    std::string text;
    ULONG style = 0;
};
MessageBoxInfo CurrentMessageBox();

// Every message a window procedure is about to get, on the receiving
// thread: posted ones as they are dispatched, sent ones as they are
// handled. Null stops it. Set and clear it while no message moves.
struct ObservedMessage {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    bool posted;
};
void ObserveMessages(void (*observer)(const ObservedMessage& message));

// Resets the layer's shared input state between tests in one process: no
// focus, no active window, no capture, no click that the next one would
// make a double click, physical input enabled, no window manager. Windows,
// queues and resources are left as they are (they belong to threads that
// may still run): each test destroys what it made.
void ResetLayer();

}  // namespace layer_testing

// Memory refusals: the next reservation or commit of this process fails
// with the code the kernel's refusal gives (ERROR_NOT_ENOUGH_MEMORY),
// without being tried, so that no other thread's allocation can fail
// meanwhile.
namespace dos_testing {
void FailNextReservation();
void FailNextCommit();
}  // namespace dos_testing
