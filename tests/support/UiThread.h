// A thread of the layer for tests: it has an anchor block and a message
// queue and runs a message loop, and the test hands it work. Run waits for
// the work (and for what it sends); Post does not (a modal dialog runs
// inside it). The test thread owns no queue, so layer_testing::WaitIdle
// sees this thread idle whenever its loop waits.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "api.h"
#include "api/testing.h"

namespace testsupport {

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

    void Run(const std::function<void()>& work) { WinSendMsg(runner_, kRun, MPFROMP(&work), 0); }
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
        WinRegisterClass(hab, "TestSupportRunner", RunnerProc, 0, 0);
        HWND runner =
            WinCreateWindow(HWND_OBJECT, "TestSupportRunner", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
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

}  // namespace testsupport
