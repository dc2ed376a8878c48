// A UI thread for the dialog tests: the headless display, one thread with
// an anchor block and a message queue running the layer's loop, and ways
// for the test thread to run code there (waiting for it, or not, when the
// code runs a modal loop). Input comes from the test thread through
// layer_testing, as a real display's would.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api.h"
#include "api/testing.h"
#include "win/Win.h"

namespace dialog_test {

class UiThread {
public:
    static UiThread& Get() {
        static UiThread* ui = new UiThread();  // lives until the process ends
        return *ui;
    }

    // Runs f on the UI thread and waits for it.
    void Run(std::function<void()> f) { WinSendMsg(helper_, kRun, &f, 0); }
    // Runs f on the UI thread once it gets to it; returns at once.
    void Post(std::function<void()> f) { WinPostMsg(helper_, kPost, new std::function<void()>(std::move(f)), 0); }
    // How many WM_QUIT messages the UI loop has seen (it carries on after each).
    int QuitsSeen() const { return quits_.load(); }

private:
    static constexpr ULONG kRun = WM_USER + 0x700;
    static constexpr ULONG kPost = WM_USER + 0x701;

    UiThread() {
        layer_testing::UseHeadlessDisplay(1280, 1024);
        std::mutex m;
        std::condition_variable cv;
        bool ready = false;
        thread_ = std::thread([&] {
            HAB hab = WinInitialize(0);
            WinCreateMsgQueue(hab, 0);
            WinRegisterClass(hab, "DialogTestHelper", HelperProc, 0, 0);
            HWND helper = WinCreateWindow(HWND_OBJECT, "DialogTestHelper", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0,
                                          nullptr, nullptr);
            {
                // Notified under the lock: the waiter's condition variable lives on its stack.
                std::lock_guard<std::mutex> g(m);
                helper_ = helper;
                ready = true;
                cv.notify_all();
            }
            QMSG q;
            for (;;) {
                if (!WinGetMsg(hab, &q, 0, 0, 0)) {
                    ++quits_;
                    continue;
                }
                WinDispatchMsg(hab, &q);
            }
        });
        thread_.detach();
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return ready; });
    }

    static MRESULT HelperProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        if (msg == kRun) {
            (*static_cast<std::function<void()>*>(mp1))();
            return 0;
        }
        if (msg == kPost) {
            auto* f = static_cast<std::function<void()>*>(mp1);
            (*f)();
            delete f;
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }

    std::thread thread_;         // the UI thread, running for the whole process
    HWND helper_ = 0;            // its object window that runs the test's code
    std::atomic<int> quits_{0};  // WM_QUIT messages its loop has seen
};

// What a dialog procedure heard, one line a message: "INITDLG", "COMMAND
// 12 1" (id, source), "CONTROL 21 1" (id, code).
class MessageLog {
public:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> g(lock_);
        lines_.push_back(line);
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> g(lock_);
        std::vector<std::string> out;
        out.swap(lines_);
        return out;
    }
    std::vector<std::string> Peek() {
        std::lock_guard<std::mutex> g(lock_);
        return lines_;
    }

private:
    std::mutex lock_;                 // guards lines_
    std::vector<std::string> lines_;  // in the order heard
};

// The centre of a window in screen coordinates, for clicks.
inline POINTL CentreOf(HWND hwnd) {
    POINTL p{0, 0};
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    p.x = r.xRight / 2;
    p.y = r.yTop / 2;
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

inline void ClickWindow(HWND hwnd, LONG x = -1, LONG y = -1) {
    POINTL p = CentreOf(hwnd);
    if (x >= 0 || y >= 0) {
        POINTL at{x < 0 ? 0 : x, y < 0 ? 0 : y};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &at, 1);
        if (x >= 0) p.x = at.x;
        if (y >= 0) p.y = at.y;
    }
    layer_testing::Click(p.x, p.y);
    layer_testing::WaitIdle();
}

inline std::string TextOf(HWND hwnd) {
    char buffer[512];
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    return buffer;
}

// Where snapshots go: the build tree, so a reviewer finds them.
inline std::string SnapshotPath(const std::string& name) {
#ifdef MOXTII_BINARY_DIR
    return std::string(MOXTII_BINARY_DIR) + "/snapshots/" + name;
#else
    return "/tmp/" + name;
#endif
}

}  // namespace dialog_test
