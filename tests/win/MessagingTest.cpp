// The window layer's messages: expected message sequences, one table a
// scenario, on the headless display.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "api.h"
#include "api/testing.h"
#include "support/UiThread.h"

namespace {

struct Seen {
    HWND hwnd;
    ULONG msg;
};

std::mutex seenLock;
std::vector<Seen> seen;
std::vector<std::thread::id> seenThreads;

MRESULT Recorder(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    {
        std::lock_guard<std::mutex> g(seenLock);
        seen.push_back({hwnd, msg});
        seenThreads.push_back(std::this_thread::get_id());
    }
    if (msg == WM_USER + 7) return MRFROMLONG(LONGFROMMP(mp1) * 2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::vector<ULONG> Messages(HWND hwnd, std::initializer_list<ULONG> interesting) {
    std::lock_guard<std::mutex> g(seenLock);
    std::vector<ULONG> out;
    for (const Seen& s : seen)
        if (s.hwnd == hwnd && std::find(interesting.begin(), interesting.end(), s.msg) != interesting.end()) out.push_back(s.msg);
    return out;
}

void ClearSeen() {
    std::lock_guard<std::mutex> g(seenLock);
    seen.clear();
    seenThreads.clear();
}

// A layer thread on which the recording class is known.
class UiThread : public testsupport::UiThread {
public:
    UiThread() {
        Run([] { WinRegisterClass(0, "RECORDER", Recorder, 0, 8); });
    }
};

class Messaging : public ::testing::Test {
protected:
    static void SetUpTestSuite() { layer_testing::UseHeadlessDisplay(); }
    void SetUp() override { ClearSeen(); }
};

}  // namespace

HWND CreateRecorder(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG style = 0, ULONG id = 0) {
    return WinCreateWindow(parent, "RECORDER", "", style, x, y, cx, cy, 0, HWND_TOP, id, nullptr, nullptr);
}

TEST_F(Messaging, LifeOfAWindow) {
    UiThread ui;
    HWND w = 0;
    ui.Run([&] {
        w = CreateRecorder(HWND_DESKTOP, 10, 10, 200, 100);
        WinShowWindow(w, TRUE);
        WinSetWindowPos(w, 0, 0, 0, 300, 150, SWP_SIZE);
        WinSetWindowPos(w, 0, 0, 0, 300, 150, SWP_SIZE);  // no change: no WM_SIZE
        WinDestroyWindow(w);
    });
    std::vector<ULONG> expected = {WM_CREATE, WM_SHOW, WM_SIZE, WM_DESTROY};
    EXPECT_EQ(Messages(w, {WM_CREATE, WM_SHOW, WM_SIZE, WM_DESTROY, WM_MOVE}), expected);
    EXPECT_FALSE(WinIsWindow(0, w));
}

TEST_F(Messaging, AStaleHandleNeverReachesANewerWindow) {
    UiThread ui;
    HWND first = 0, second = 0;
    ui.Run([&] {
        first = CreateRecorder(HWND_OBJECT, 0, 0, 1, 1);
        WinDestroyWindow(first);
        second = CreateRecorder(HWND_OBJECT, 0, 0, 1, 1);
    });
    EXPECT_NE(first, second);
    EXPECT_FALSE(WinIsWindow(0, first));
    EXPECT_EQ(WinSendMsg(first, WM_USER + 7, MPFROMLONG(21), 0), nullptr);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(second, WM_USER + 7, MPFROMLONG(21), 0)), 42u);
    ui.Run([&] { WinDestroyWindow(second); });
}

TEST_F(Messaging, ASendToAnotherThreadRunsThereAndReturnsItsResult) {
    UiThread ui;
    HWND w = 0;
    ui.Run([&] { w = CreateRecorder(HWND_OBJECT, 0, 0, 1, 1); });
    ClearSeen();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_USER + 7, MPFROMLONG(5), 0)), 10u);
    {
        std::lock_guard<std::mutex> g(seenLock);
        ASSERT_EQ(seenThreads.size(), 1u);
        EXPECT_EQ(seenThreads[0], ui.Id());
    }
    ui.Run([&] { WinDestroyWindow(w); });
}

namespace {
MRESULT PingPong(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Each side sends on to the other until the count runs out.
    if (msg == WM_USER + 8) {
        ULONG n = LONGFROMMP(mp1);
        if (n == 0) return MRFROMLONG(1000);
        HWND other = static_cast<HWND>(LONGFROMMP(mp2));
        return MRFROMLONG(LONGFROMMR(WinSendMsg(other, WM_USER + 8, MPFROMLONG(n - 1), MPFROMLONG(hwnd))) + 1);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
}  // namespace

TEST_F(Messaging, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    UiThread a, b;
    HWND wa = 0, wb = 0;
    a.Run([&] {
        WinRegisterClass(0, "PINGPONG", PingPong, 0, 0);
        wa = WinCreateWindow(HWND_OBJECT, "PINGPONG", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    });
    b.Run([&] { wb = WinCreateWindow(HWND_OBJECT, "PINGPONG", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr); });
    ULONG result = 0;
    a.Run([&] { result = LONGFROMMR(WinSendMsg(wb, WM_USER + 8, MPFROMLONG(9), MPFROMLONG(wa))); });
    EXPECT_EQ(result, 1009u) << "nine sends back and forth across the two threads";
    a.Run([&] { WinDestroyWindow(wa); });
    b.Run([&] { WinDestroyWindow(wb); });
}

TEST_F(Messaging, ASendToAGoneQueueFailsInsteadOfHanging) {
    HWND w = 0;
    {
        UiThread ui;
        ui.Run([&] { w = CreateRecorder(HWND_OBJECT, 0, 0, 1, 1); });
    }
    EXPECT_EQ(WinSendMsg(w, WM_USER + 7, MPFROMLONG(1), 0), nullptr);
    EXPECT_FALSE(WinPostMsg(w, WM_USER, 0, 0));
}

TEST_F(Messaging, PostedMessagesComeInOrderBeforeThePaintAndQuitEndsTheLoop) {
    std::vector<ULONG> order;
    std::thread t([&] {
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "RECORDER", Recorder, 0, 0);
        HWND w = CreateRecorder(HWND_DESKTOP, 0, 0, 50, 50, WS_VISIBLE);
        QMSG q;
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);  // the first paint
        WinPostMsg(w, WM_USER + 1, 0, 0);
        WinPostMsg(w, WM_USER + 2, 0, 0);
        WinInvalidateRect(w, nullptr, FALSE);
        WinPostMsg(w, WM_QUIT, 0, 0);
        while (WinGetMsg(hab, &q, 0, 0, 0)) {
            order.push_back(q.msg);
            WinDispatchMsg(hab, &q);
        }
        order.push_back(q.msg);
        WinDestroyWindow(w);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    t.join();
    std::vector<ULONG> expected = {WM_USER + 1, WM_USER + 2, WM_QUIT};
    EXPECT_EQ(order, expected) << "the paint waits behind the posted messages, and WM_QUIT ends the loop first";
}

namespace {
MRESULT RedPainter(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        RECTL r;
        WinQueryWindowRect(hwnd, &r);
        WinFillRect(hps, &r, CLR_RED);
        WinEndPaint(hps);
        return 0;
    }
    return Recorder(hwnd, msg, mp1, mp2);
}
}  // namespace

TEST_F(Messaging, ParentsPaintAroundTheirChildrenAndInputFindsTheChild) {
    UiThread ui;
    HWND parent = 0, child = 0;
    ui.Run([&] {
        WinRegisterClass(0, "RED", RedPainter, 0, 0);
        parent = WinCreateWindow(HWND_DESKTOP, "RED", "", 0, 100, 100, 200, 200, 0, HWND_TOP, 0, nullptr, nullptr);
        child = CreateRecorder(parent, 50, 50, 40, 30, WS_VISIBLE, 7);
        WinShowWindow(parent, TRUE);
        WinSetFocus(HWND_DESKTOP, child);
    });
    ASSERT_TRUE(layer_testing::WaitIdle());
    EXPECT_EQ(layer_testing::ScreenPixel(110, 110), 0xFF0000u) << "the parent is red";
    EXPECT_NE(layer_testing::ScreenPixel(170, 165), 0xFF0000u) << "the parent does not paint over its child";
    ClearSeen();
    layer_testing::Click(155, 160);  // 5, 10 inside the child
    layer_testing::InjectChar('q');
    ASSERT_TRUE(layer_testing::WaitIdle());
    std::vector<ULONG> expected = {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_CHAR, WM_CHAR};
    EXPECT_EQ(Messages(child, {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_CHAR}), expected);
    ui.Run([&] { WinDestroyWindow(parent); });
}
