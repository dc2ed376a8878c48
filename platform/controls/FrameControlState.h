// Per-window state of the frame's controls (frame, title bar, buttons,
// menu, scroll bar), kept in a table beside the window rather than in a
// window word: a dialog procedure owns the words of a dialog's frame, and
// QWL_USER belongs to whoever subclasses.
//
// Threads: the table may be reached from any thread; a state object is
// used only on the thread of its window.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "api.h"

namespace controls {

// Handlers hold the shared pointer while they run, so a window destroyed
// by what a handler sends (an owner that closes the frame on a scroll
// command) leaves the handler's state intact until it returns.
template <typename T>
class ControlStateTable {
public:
    std::shared_ptr<T> Find(HWND hwnd) {
        std::lock_guard<std::mutex> g(lock_);
        auto it = states_.find(hwnd);
        return it == states_.end() ? nullptr : it->second;
    }
    std::shared_ptr<T> Add(HWND hwnd, std::shared_ptr<T> state) {
        std::lock_guard<std::mutex> g(lock_);
        states_[hwnd] = state;
        return state;
    }
    void Remove(HWND hwnd) {
        std::lock_guard<std::mutex> g(lock_);
        states_.erase(hwnd);
    }

private:
    std::mutex lock_;                            // guards states_
    std::map<HWND, std::shared_ptr<T>> states_;  // by window handle
};

}  // namespace controls
