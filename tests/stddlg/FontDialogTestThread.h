// A thread of the layer for the standard dialogs' tests: it has an anchor
// block and a message queue and runs a message loop, and the test hands it
// work. Run waits for the work (and for what it sends); Post does not (a
// modal dialog runs inside it). The test thread owns no queue, so
// layer_testing::WaitIdle sees this thread idle whenever its loop waits.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "api.h"
#include "api/testing.h"

namespace stddlgtest {

class UiThread {
public:
    UiThread() {
        layer_testing::UseHeadlessDisplay();
        thread_ = std::thread([this] { Main(); });
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return started_; });
    }
    ~UiThread() {
        if (queue_) WinPostQueueMsg(queue_, WM_QUIT, 0, 0);
        thread_.join();
        layer_testing::ResetLayer();
    }
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    void Run(const std::function<void()>& work) {
        WinSendMsg(runner_, kRun, MPFROMP(&work), 0);
    }
    void Post(std::function<void()> work) {
        WinPostMsg(runner_, kRun, MPFROMP(new std::function<void()>(std::move(work))), MPFROMLONG(1));
    }
    std::thread::id Id() const { return thread_.get_id(); }

private:
    static constexpr ULONG kRun = WM_USER + 0x77;

    static MRESULT RunnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        if (msg != kRun) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        auto* work = static_cast<std::function<void()>*>(PVOIDFROMMP(mp1));
        (*work)();
        if (LONGFROMMP(mp2)) delete work;
        return 0;
    }

    void Main() {
        HAB hab = WinInitialize(0);
        HMQ queue = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "StdDlgTestRunner", RunnerProc, 0, 0);
        HWND runner = WinCreateWindow(HWND_OBJECT, "StdDlgTestRunner", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> g(mutex_);
            queue_ = queue;
            runner_ = runner;
            started_ = true;
        }
        ready_.notify_all();
        QMSG qmsg;
        while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
        WinDestroyMsgQueue(queue);
        WinTerminate(hab);
    }

    std::thread thread_;             // the layer thread
    std::mutex mutex_;               // guards the start-up fields
    std::condition_variable ready_;  // signalled once the loop is about to run
    bool started_ = false;           // the queue and the runner exist
    HMQ queue_ = 0;                  // the thread's queue
    HWND runner_ = 0;                // the object window that runs the work
};

// The centre of a window, on the screen.
inline POINTL ScreenCentre(HWND hwnd) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

// A real click of mouse button 1 in the middle of a window.
inline void ClickOn(HWND hwnd) {
    POINTL p = ScreenCentre(hwnd);
    layer_testing::Click(p.x, p.y);
    layer_testing::WaitIdle();
}

inline std::string ListItemText(HWND dialog, USHORT listId, LONG index) {
    char text[128] = {};
    WinSendDlgItemMsg(dialog, listId, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(index), sizeof text), MPFROMP(text));
    return text;
}

inline std::string SelectedText(HWND dialog, USHORT listId) {
    LONG index = static_cast<SHORT>(
        SHORT1FROMMR(WinSendDlgItemMsg(dialog, listId, LM_QUERYSELECTION, MPFROMLONG(static_cast<ULONG>(LIT_FIRST)), 0)));
    return index < 0 ? std::string() : ListItemText(dialog, listId, index);
}

inline std::vector<std::string> ListItems(HWND dialog, USHORT listId) {
    std::vector<std::string> items;
    LONG n = static_cast<LONG>(LONGFROMMR(WinSendDlgItemMsg(dialog, listId, LM_QUERYITEMCOUNT, 0, 0)));
    for (LONG i = 0; i < n; ++i) items.push_back(ListItemText(dialog, listId, i));
    return items;
}

// Selects the item with this text, as a click on it would; false when the
// list has no such item.
inline bool SelectItem(HWND dialog, USHORT listId, const std::string& text) {
    std::vector<std::string> items = ListItems(dialog, listId);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] != text) continue;
        WinSendDlgItemMsg(dialog, listId, LM_SELECTITEM, MPFROMLONG(static_cast<ULONG>(i)), MPFROMLONG(TRUE));
        layer_testing::WaitIdle();
        return true;
    }
    return false;
}

// The directory for snapshots that a person looks at.
inline std::string SnapshotPath(const std::string& name) { return std::string(MOXTII_BINARY_DIR) + "/" + name; }

}  // namespace stddlgtest
