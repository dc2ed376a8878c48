// The headless display: a virtual screen without output, for tests. It
// keeps a copy of every native window's presented pixels and composes the
// screen from them, top of the z-order last, for snapshots. Input is
// injected by tests through the same InputSink a real backend calls.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "display/Display.h"

namespace display {

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(LONG width, LONG height);
    bool Open(InputSink* sink) override;
    void Close() override;
    SIZEL ScreenSize() override;
    void CreateNativeWindow(ULONG windowId, const RECTL& screenRect, bool popup, const std::string& utf8Title) override;
    void DestroyNativeWindow(ULONG windowId) override;
    void SetNativeRect(ULONG windowId, const RECTL& screenRect) override;
    void ShowNativeWindow(ULONG windowId, bool show) override;
    void SetNativeTitle(ULONG windowId, const std::string& utf8Title) override;
    void RaiseNativeWindow(ULONG windowId, bool activate) override;
    void SetNativeOwner(ULONG windowId, ULONG ownerId, bool dialog) override;
    void StackNativeWindows(const std::vector<ULONG>& topFirst) override;
    void SetPointerShape(PointerShape shape) override;
    void SetNativeIcon(ULONG windowId, const std::vector<IconImage>& sizes) override;
    void SetNativeMinimumSize(ULONG windowId, LONG cx, LONG cy) override;
    void Present(ULONG windowId, const uint32_t* pixels, LONG width, LONG height, const RECTL& damage) override;
    void SetClipboardText(const std::string& utf8) override;
    std::string GetClipboardText() override;
    bool HasWindowManager() override { return windowManager_; }

    // Tests choose whether the virtual screen has a window manager (none
    // at first). With one, the layer leaves minimizing to it.
    void SetWindowManager(bool present) { windowManager_ = present; }

    InputSink* Sink() { return sink_; }
    // The composed screen, 0x00RRGGBB, top row first.
    std::vector<uint32_t> ComposeScreen();
    // The native title of a window ("" when unknown).
    std::string NativeTitle(ULONG windowId);
    // The window ids that are shown, top of the z-order first.
    std::vector<ULONG> ShownWindows();
    // The owner a window was given (0 for none) and whether it is a dialog.
    ULONG NativeOwner(ULONG windowId, bool* dialog = nullptr);
    // The icon a window was given, each size (none when it was given none).
    std::vector<IconImage> NativeIcon(ULONG windowId);
    // The smallest size the desktop may give a window (0 by 0: any).
    SIZEL NativeMinimumSize(ULONG windowId);
    // The pointer's shape the layer asked for last; false when it asked
    // for none (since ForgetPointer).
    bool Pointer(PointerShape* shape);
    void ForgetPointer();

private:
    struct NativeWindow {
        RECTL rect;                    // screen rectangle
        bool shown = false;            // shown by the layer
        bool popup = false;            // stays above the others
        std::string title;             // the native title
        ULONG owner = 0;               // SetNativeOwner's owner
        bool dialog = false;           // and whether it is a dialog
        std::vector<IconImage> icon;   // SetNativeIcon's sizes
        SIZEL minimum{0, 0};           // SetNativeMinimumSize's size
        LONG width = 0, height = 0;    // size of the pixel copy
        std::vector<uint32_t> pixels;  // what was presented, top row first
    };
    std::mutex lock_;            // guards everything below
    LONG width_, height_;        // the virtual screen's size
    InputSink* sink_ = nullptr;  // where injected input goes
    std::map<ULONG, NativeWindow> windows_;
    std::vector<ULONG> order_;  // top of the z-order first
    std::string clipboard_;
    PointerShape pointer_ = PointerShape::Arrow;  // the shape asked for last
    bool pointerTold_ = false;                    // and whether one was
    std::atomic<bool> windowManager_{false};      // what HasWindowManager answers
};

}  // namespace display
