// The objects behind the handles: windows, classes, queues and anchor
// blocks, and the handle tables that map 32-bit handles to them. Private
// to platform/win; everything here is guarded by the layer lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api.h"
#include "display/Display.h"
#include "gpi/Gpi.h"

namespace win {

// Maps handles to objects. A handle is (generation << 16) | slot, with the
// generation starting at 1, so no handle is below 0x10000 and a stale handle
// (its slot reused) no longer matches.
template <typename T>
class HandleTable {
public:
    ULONG Add(T* object) {
        size_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = entries_.size();
            entries_.push_back({nullptr, 0});
        }
        Entry& e = entries_[slot];
        e.generation = static_cast<USHORT>(e.generation % 0x7FFF + 1);
        e.object = object;
        return (static_cast<ULONG>(e.generation) << 16) | static_cast<ULONG>(slot);
    }
    T* Find(ULONG handle) const {
        size_t slot = handle & 0xFFFF;
        USHORT generation = static_cast<USHORT>(handle >> 16);
        if (generation == 0 || slot >= entries_.size()) return nullptr;
        const Entry& e = entries_[slot];
        return e.generation == generation ? e.object : nullptr;
    }
    void Remove(ULONG handle) {
        size_t slot = handle & 0xFFFF;
        if (Find(handle) == nullptr) return;
        entries_[slot].object = nullptr;
        free_.push_back(slot);
    }
    template <typename F>
    void ForEach(F f) const {
        for (const Entry& e : entries_)
            if (e.object) f(e.object);
    }
    void Clear() {
        entries_.clear();
        free_.clear();
    }

private:
    struct Entry {
        T* object;
        USHORT generation;
    };
    std::vector<Entry> entries_;
    std::vector<size_t> free_;
};

struct MessageQueue;

struct WindowClass {
    std::string name;       // "CLIENT", or "#3" for a system class
    PFNWP proc = nullptr;   // the class's window procedure
    ULONG style = 0;        // CS_*
    ULONG windowWords = 0;  // bytes of application window words
};

// A message sent to another thread, waiting there to be handled.
struct SentMessage {
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = nullptr;
    MPARAM mp2 = nullptr;
    MRESULT result = nullptr;
    bool done = false;               // handled, or failed
    bool failed = false;             // the receiver's queue went away
    MessageQueue* sender = nullptr;  // whose condition to signal; null: the private one
    std::condition_variable* privateWake = nullptr;
};

struct Timer {
    HWND hwnd;
    ULONG id;
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point next;
};

struct MessageQueue {
    HMQ handle = 0;                         // its own handle
    HAB hab = 0;                            // the anchor block it was created with
    std::thread::id thread;                 // the owning thread
    TID tid = 0;                            // the owning thread's id in DosWaitThread terms
    std::deque<QMSG> posted;                // posted messages and input, in order
    std::deque<SentMessage*> sent;          // messages sent from other threads
    std::vector<Timer> timers;              // running timers of this thread's windows
    std::condition_variable wake;           // signalled when anything arrives
    bool waiting = false;                   // blocked in WinGetMsg with nothing to do
    const SentMessage* awaiting = nullptr;  // the send it is blocked in, waiting for another thread's answer
    int sendDepth = 0;                      // nesting of same-thread sends, capped
    std::vector<MessageQueue*> serving;     // the senders whose messages this thread is handling now, innermost last
    ULONG inputTaken = 0;                   // the mark of input taken that the router holds the next input behind
};

struct Window {
    HWND hwnd = 0;                                  // its own handle
    WindowClass* cls = nullptr;                     // its class (classes live as long as the layer)
    PFNWP proc = nullptr;                           // the procedure, changed by subclassing
    Window* parent = nullptr;                       // null for a top-level window (child of the desktop)
    HWND owner = 0;                                 // the owner, or 0
    std::vector<Window*> children;                  // top of the z-order first
    ULONG id = 0;                                   // the window id
    ULONG style = 0;                                // WS_* | class bits
    LONG x = 0, y = 0, cx = 0, cy = 0;              // relative to the parent (the screen for a top-level window)
    std::string text;                               // the window text, as given
    std::map<LONG, uintptr_t> words;                // window words by index
    std::map<ULONG, std::vector<BYTE>> presParams;  // presentation parameters by id
    MessageQueue* queue = nullptr;                  // the owning thread's queue
    bool hasUpdate = false;                         // an invalid region waits for WM_PAINT
    RECTL update{};                                 // the invalid region's bounds, window coordinates
    std::unique_ptr<gpi::Surface> surface;          // top-level windows: the pixels
    bool native = false;                            // top-level windows: the display has a native window
    HWND lastFocus = 0;                             // top-level windows: the focus to give back on activation
    HWND previousActive = 0;                      // top-level windows: the window active before this one was activated
    bool destroyed = false;                       // WM_DESTROY has been sent
    bool object = false;                          // a child of HWND_OBJECT: never shown, not a top-level window
    RECTL restoreRect{};                          // frames: the rectangle to restore after maximize
    std::vector<display::IconImage> desktopIcon;  // top-level windows: the icon the desktop shows, at each size
    SIZEL desktopMinimum{0, 0};                   // top-level windows: the smallest size the desktop may give
};

// The layer's state, all under LayerLock().
struct LayerState {
    HandleTable<Window> windows;
    HandleTable<MessageQueue> queues;
    std::map<std::string, std::unique_ptr<WindowClass>> classes;
    std::vector<Window*> topLevels;  // top of the z-order first
    HWND focus = 0;                  // the keyboard focus
    HWND active = 0;                 // the active top-level window
    HWND capture = 0;                // the mouse capture
    bool physInput = true;           // WinEnablePhysInput
    ULONG nextHab = 1;               // anchor blocks are plain counters with the thread bound
};
LayerState& State();

Window* FindWindowLocked(HWND hwnd);
// The same, for a window call's own handle: sets PMERR_INVALID_HWND when
// hwnd names no window.
Window* WindowOrErrorLocked(HWND hwnd);
MessageQueue* CurrentQueueLocked();
// Wakes a queue's thread (after adding to it, or invalidating).
void WakeLocked(MessageQueue* q);
// Posts to a queue; the lock must be held.
void PostLocked(MessageQueue* q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, POINTL pointer = POINTL{0, 0});
// The window's rectangle in its top-level window's coordinates.
RECTL RectInTopLevelLocked(Window* w);
Window* TopLevelLocked(Window* w);
bool IsShowingLocked(Window* w);
// The window and all its parents are enabled.
bool IsEnabledLocked(Window* w);
// Stores the presentation parameters of a creation's list on w.
void TakePresParamsLocked(Window* w, const PRESPARAMS* list);
// Sends across threads or calls directly; never with the lock held.
MRESULT CallWindow(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The presentation space bookkeeping of painting.
void ForgetPaintsOfWindowLocked(HWND hwnd);
// Present a top-level window's rectangle (its coordinates) on the display.
void PresentLocked(Window* top, const RECTL& rect);
// Native windows follow their top-level windows.
void SyncNativeLocked(Window* top);
void DestroyNativeLocked(Window* top);
// Tells the display whose window a top-level window's native window is.
void SetNativeOwnerLocked(Window* top);
// Owners and z-order of top-level windows. A top-level window's owner is
// the top-level window that holds its owner window; windows it owns, and
// theirs, always stack above it.
Window* OwnerTopLocked(Window* w);
bool OwnsLocked(const Window* owner, const Window* w);  // w's chain of owners reaches owner
Window* RootOwnerLocked(Window* w);                     // the last of w's chain of owners (w when it has none)
// The active window if w owns it, else the shown, enabled window on top
// that w owns (directly or not), or null: what takes the activation in
// place of a disabled w.
Window* TopmostEnabledOwnedLocked(Window* w);
// Puts w, with the windows it owns above it, at the top of the z-order
// (or where w now stands in it, when toTop is false).
void PlaceWithOwnedLocked(Window* w, bool toTop);
// Tells the display the z-order of the top-level windows.
void RestackNativeLocked();
// Input hooks of the focus and activation logic.
// The input router takes input in turn: input it posts carries a mark
// (QMSG::reserved), and the input after it waits until the thread has
// taken it and comes back with nothing posted before it (InputTakenLocked),
// or its queue goes away (InputQueueGoneLocked), or a thread handling what
// that thread sent it meanwhile comes back with nothing posted
// (InputServedLocked, true when the input after it went on).
void InputTakenLocked(MessageQueue* q, ULONG mark);
void InputQueueGoneLocked(HMQ queue);
bool InputServedLocked(MessageQueue* q);
// Input is routed and not yet handled, or held behind such input.
bool InputHeldLocked();
// Tests: forget the input held back and the last click (the next one is
// no double click).
void DropHeldInputLocked();
// The milliseconds of the monotonic clock: every message's time stamp.
ULONG NowMs();
// Sets this thread's last error (WinGetLastError).
void SetLastErrorCode(ERRORID e);
// Replaces the stored window text without telling the window.
void StoreWindowText(HWND hwnd, PCSZ text);
// The default procedure's answers to WM_PAINT and to the mouse messages.
MRESULT DefaultPaint(HWND hwnd);
MRESULT DefaultMouse(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The default answers to the display's moving the keyboard to a window
// (WM_LAYER_ACTIVATE) and away from the program (WM_LAYER_DEACTIVATE).
void ActivateFromDisplay(HWND hwnd);
// WinSetActiveWindow; passing: only while no window is active.
BOOL SetActiveTopLevel(HWND hwnd, bool passing);
void DeactivateFromDisplay(HWND hwnd);

void SetFocusInternal(HWND hwnd);
void ActivateInternal(HWND topLevel);

}  // namespace win
