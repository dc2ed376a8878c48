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
#include "win/Win.h"
#include "win/WindowObjects.h"

namespace {

// Drives windows on one or more layer threads and compares the messages that reached them with an
// expected list. Recorder appends the window, message and thread to shared vectors, and Messages
// picks out one window's entries of the kinds a test asks for, in order of arrival; the fixture
// empties the vectors before a test starts. Other tests look at screen pixels, results or the last
// error instead. Windows are created and destroyed on their own thread, mostly through Run, and
// painting and injected input need WaitIdle before they are checked.
struct Seen {
    HWND hwnd;
    ULONG msg;
};

// Guards seen and seenThreads, which window procedures fill on their own threads while the test
// thread reads or clears them.
std::mutex seenLock;
std::vector<Seen> seen;
std::vector<std::thread::id> seenThreads;

MRESULT Recorder(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    {
        // The inner block gives the lock up before WinDefWindowProc: the mutex is not recursive,
        // and a message sent from there to a recorder would lock it again on the same thread.
        std::lock_guard<std::mutex> g(seenLock);
        seen.push_back({hwnd, msg});
        seenThreads.push_back(std::this_thread::get_id());
    }
    if (msg == WM_USER + 7) return MRFROMLONG(LONGFROMMP(mp1) * 2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Kinds not in the list are dropped silently, so a test that wants a message to be absent has to
// list it too, as LifeOfAWindow does with WM_MOVE.
std::vector<ULONG> Messages(HWND hwnd, std::initializer_list<ULONG> interesting) {
    std::lock_guard<std::mutex> g(seenLock);
    std::vector<ULONG> out;
    for (const Seen& s : seen)
        if (s.hwnd == hwnd && std::find(interesting.begin(), interesting.end(), s.msg) != interesting.end())
            out.push_back(s.msg);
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

// RECORDER must be registered first, by a UiThread or by the test itself. With the default style
// the window starts hidden.
HWND CreateRecorder(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG style = 0, ULONG id = 0) {
    return WinCreateWindow(parent, "RECORDER", "", style, x, y, cx, cy, 0, HWND_TOP, id, nullptr, nullptr);
}

TEST_F(Messaging, LifeOfAWindow) {
    UiThread ui;
    HWND w = 0;
    ui.Run([&] {
        w = CreateRecorder(HWND_DESKTOP, 10, 10, 200, 100);
        WinShowWindow(w, TRUE);
        // SWP_SIZE alone leaves the position arguments unused, so the zeros do not move the window
        // from 10, 10 and no WM_MOVE is expected.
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
        // Created right after the first is destroyed, when its place is free to be used again; the
        // handle must differ all the same.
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
    // Drops the creation messages, so that seenThreads holds just the one entry of the send.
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
        // mp1 is the count left and mp2 the window to send to next; the handler passes its own
        // handle on, so the sides alternate. Starting with 9 at wb, the counts 9, 7, 5, 3, 1
        // arrive there and 8, 6, 4, 2, 0 at wa. The last returns 1000 and the nine others add 1,
        // which makes 1009.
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
    // The class registered on a is used here on b without registering it again.
    b.Run([&] { wb = WinCreateWindow(HWND_OBJECT, "PINGPONG", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr); });
    ULONG result = 0;
    // While a waits for this result it has to handle the sends that come back from b, or the two
    // would wait for each other.
    a.Run([&] { result = LONGFROMMR(WinSendMsg(wb, WM_USER + 8, MPFROMLONG(9), MPFROMLONG(wa))); });
    EXPECT_EQ(result, 1009u) << "nine sends back and forth across the two threads";
    a.Run([&] { WinDestroyWindow(wa); });
    b.Run([&] { WinDestroyWindow(wb); });
}

TEST_F(Messaging, ASendToAGoneQueueFailsInsteadOfHanging) {
    HWND w = 0;
    {
        // ui ends with this block and takes its queue with it, while w keeps the handle of a
        // window whose thread is gone.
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
        // WinGetMsg returned false for WM_QUIT but has filled q, so the message that ended the
        // loop is recorded too.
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
// A window that paints itself all in one colour and records the rest.
template <LONG kColour>
MRESULT Painter(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The colour is a template parameter because a window procedure is a plain function with no
    // room for extra data. WinBeginPaint and WinEndPaint also validate the window, which would
    // otherwise go on asking for WM_PAINT.
    if (msg == WM_PAINT) {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        RECTL r;
        WinQueryWindowRect(hwnd, &r);
        WinFillRect(hps, &r, kColour);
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
        WinRegisterClass(0, "RED", Painter<CLR_RED>, 0, 0);
        parent = WinCreateWindow(HWND_DESKTOP, "RED", "", 0, 100, 100, 200, 200, 0, HWND_TOP, 0, nullptr, nullptr);
        // The child covers 150 to 190 across and 150 to 180 down on the screen: the pixel at 110,
        // 110 is the parent's alone, while 170, 165 and the click at 155, 160 are in the child.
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

TEST_F(Messaging, AMovedChildsOldPlaceIsRepaintedByItsParent) {
    UiThread ui;
    HWND parent = 0, child = 0;
    ui.Run([&] {
        WinRegisterClass(0, "RED", Painter<CLR_RED>, 0, 0);
        WinRegisterClass(0, "BLUE", Painter<CLR_BLUE>, 0, 0);
        parent = WinCreateWindow(HWND_DESKTOP, "RED", "", 0, 100, 100, 200, 200, 0, HWND_TOP, 0, nullptr, nullptr);
        child = WinCreateWindow(parent, "BLUE", "", WS_VISIBLE, 20, 20, 40, 30, 0, HWND_TOP, 1, nullptr, nullptr);
        WinShowWindow(parent, TRUE);
    });
    ASSERT_TRUE(layer_testing::WaitIdle());
    ASSERT_EQ(layer_testing::ScreenPixel(130, 130), 0x0000FFu) << "the child, blue";
    // The child moves from 120, 120 to 220, 220 on the screen, so the pixel at 130, 130 leaves it
    // and 230, 230 comes under it. SWP_MOVE alone keeps the size in spite of the zeros.
    ui.Run([&] { WinSetWindowPos(child, 0, 120, 120, 0, 0, SWP_MOVE); });
    ASSERT_TRUE(layer_testing::WaitIdle());
    EXPECT_EQ(layer_testing::ScreenPixel(130, 130), 0xFF0000u) << "where the child was, the parent again";
    EXPECT_EQ(layer_testing::ScreenPixel(230, 230), 0x0000FFu) << "the child at its new place";
    ui.Run([&] { WinDestroyWindow(parent); });
}

TEST_F(Messaging, OwnedWindowsAreDestroyedWithTheirOwner) {
    UiThread ui;
    HWND owner = 0, owned = 0, ownedChild = 0, other = 0;
    ui.Run([&] {
        owner = CreateRecorder(HWND_DESKTOP, 0, 0, 100, 100);
        // Its parent is the desktop and only the owner argument ties it to owner, so its
        // destruction cannot come from the parent's.
        owned = WinCreateWindow(HWND_DESKTOP, "RECORDER", "", 0, 10, 10, 50, 50, owner, HWND_TOP, 0, nullptr, nullptr);
        ownedChild = CreateRecorder(owned, 0, 0, 10, 10);
        other = CreateRecorder(HWND_DESKTOP, 0, 0, 10, 10);
    });
    ASSERT_TRUE(owner && owned && ownedChild && other);
    ClearSeen();
    ui.Run([&] { WinDestroyWindow(owner); });
    EXPECT_FALSE(WinIsWindow(0, owned)) << "the owned window went with its owner";
    EXPECT_FALSE(WinIsWindow(0, ownedChild)) << "and its children with it";
    EXPECT_EQ(Messages(owned, {WM_DESTROY}), std::vector<ULONG>{WM_DESTROY});
    EXPECT_TRUE(WinIsWindow(0, other)) << "a window owned by none stays";
    ui.Run([&] { WinDestroyWindow(other); });
}

TEST_F(Messaging, APendingSendFailsWhenTheReceiversQueueIsDestroyed) {
    // The receiver is busy while the send arrives and destroys its queue
    // without handling it: the sender, a thread without a queue of its own,
    // gets a failure instead of waiting for ever.
    HAB hab = 0;
    HMQ hmq = 0;
    HWND w = 0;
    std::mutex m;
    std::condition_variable cv;
    bool created = false, sendReturned = false;
    // Starts as non-null so that the null checked at the end must have come from WinSendMsg.
    MRESULT result = MRFROMLONG(1);
    ERRORID error = 0;
    std::thread receiver([&] {
        hab = WinInitialize(0);
        HMQ q = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "RECORDER", Recorder, 0, 0);
        HWND created_w = CreateRecorder(HWND_OBJECT, 0, 0, 1, 1);
        {
            std::lock_guard<std::mutex> g(m);
            hmq = q;
            w = created_w;
            created = true;
        }
        cv.notify_all();
        // Busy until the send is queued here.
        for (;;) {
            {
                // The layer lock is taken anew in each round, so the sender can get in between to
                // queue its message. This thread handles nothing meanwhile, so a non-empty sent
                // list means the send is still pending when the queue is destroyed.
                std::lock_guard<std::mutex> g(win::LayerLock());
                if (!win::State().queues.Find(q)->sent.empty()) break;
            }
            std::this_thread::yield();
        }
        WinDestroyMsgQueue(q);
        WinTerminate(hab);
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return created; });
    }
    std::thread sender([&] {
        MRESULT r = WinSendMsg(w, WM_USER + 7, MPFROMLONG(1), 0);
        ERRORID e = WinGetLastError(0);
        std::lock_guard<std::mutex> g(m);
        result = r;
        error = e;
        sendReturned = true;
        cv.notify_all();
    });
    receiver.join();
    bool returned;
    {
        std::unique_lock<std::mutex> lock(m);
        // Bounded, so that a send that does not return becomes a failed test and not a hung run.
        returned = cv.wait_for(lock, std::chrono::seconds(20), [&] { return sendReturned; });
    }
    if (!returned) {
        sender.detach();  // it waits for ever: fail without waiting with it
        FAIL() << "the send to the destroyed queue was still waiting after 20 s";
    }
    sender.join();
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(error, PMERR_QUEUE_GONE);
    EXPECT_EQ(Messages(w, {WM_USER + 7}), std::vector<ULONG>{}) << "never handled";
}

namespace {
std::atomic<int> depth{0}, deepest{0};
MRESULT Recurser(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_USER + 9) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // The nested send runs on this same thread, so depth grows with the chain and falls back to 0
    // as it unwinds. At 1000 the procedure would stop by itself with result 1; a null result and
    // deepest below 1000 therefore show that the layer stopped it first.
    const int d = ++depth;
    deepest = std::max(deepest.load(), d);
    // Far deeper than any real chain of sends, not so deep that the stack
    // would run out before this stops it.
    MRESULT r = d < 1000 ? WinSendMsg(hwnd, msg, mp1, mp2) : MRFROMLONG(1);
    --depth;
    return r;
}
}  // namespace

TEST_F(Messaging, SendsToItsOwnThreadAreCutOffAtTheRecursionCap) {
    UiThread ui;
    HWND w = 0;
    MRESULT r = MRFROMLONG(7);
    ui.Run([&] {
        WinRegisterClass(0, "RECURSER", Recurser, 0, 0);
        w = WinCreateWindow(HWND_OBJECT, "RECURSER", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr);
        deepest = 0;
        r = WinSendMsg(w, WM_USER + 9, 0, 0);
    });
    EXPECT_GT(deepest.load(), 50) << "ordinary nesting is allowed";
    EXPECT_LT(deepest.load(), 1000) << "a send that sends itself without end is cut off";
    EXPECT_EQ(r, nullptr) << "the cut-off send fails, and so the chain";
    EXPECT_EQ(depth.load(), 0);
    ui.Run([&] { WinDestroyWindow(w); });
}
