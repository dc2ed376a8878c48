// What the window calls promise in their headers: the result and last
// error of each failing call, that success leaves an older code, what
// posting does with pointers, and what a reset between tests keeps.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "api.h"
#include "api/testing.h"
#include "support/UiThread.h"

namespace {

// Runs calls of the window layer, on a UiThread and on the test's own thread, and checks what they
// return and what WinGetLastError gives afterwards. A table drives the first test, and before a
// row's call a different error is put in place, so a leftover code cannot pass for the expected
// one. The other tests post a stack address across threads, and reset the layer while a window has
// the input state or has just been clicked. Windows are created and destroyed through ui.Run, on
// the thread that owns them; where a message is posted or a click injected, WaitIdle comes before
// the checks.
MRESULT Plain(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

// kOlder in a case: the call leaves the code that was there before it.
constexpr ERRORID kOlder = PMERR_OK;

struct Case {
    const char* call;
    // A std::function lets lambdas with different captures share one array. They capture by
    // reference, so the test's locals must outlive the table, and nothing runs until the loop
    // calls it.
    std::function<uintptr_t()> run;
    uintptr_t result;  // what the call returns
    // kOlder is PMERR_OK itself, so a row cannot ask for PMERR_OK as a new code.
    ERRORID error;     // the last error afterwards (kOlder: the one before)
};

uintptr_t R(ULONG v) { return static_cast<uintptr_t>(v); }
// Going through ULONG keeps a negative value from being sign-extended: where LONG has 32 bits and
// uintptr_t 64, -1 becomes 0xFFFFFFFF and not 0xFFFFFFFFFFFFFFFF.
uintptr_t R(LONG v) { return static_cast<uintptr_t>(static_cast<ULONG>(v)); }
// MRESULT is a pointer type, so the results of WinSendMsg and WinDispatchMsg come through here,
// with null as 0.
uintptr_t R(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(LastError, EachFailingWindowCallSaysWhyAndSuccessLeavesTheOlderCode) {
    layer_testing::UseHeadlessDisplay();
    testsupport::UiThread ui;
    HWND w = 0, stale = 0, spare = 0;
    ui.Run([&] {
        WinRegisterClass(0, "LASTERROR", Plain, 0, 8);
        // Exists just for the row that destroys a window successfully; w has to stay alive for the
        // rows after it.
        spare = WinCreateWindow(HWND_OBJECT, "LASTERROR", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr);
        w = WinCreateWindow(HWND_DESKTOP, "LASTERROR", "", 0, 0, 0, 50, 50, 0, HWND_TOP, 1, nullptr, nullptr);
        stale = WinCreateWindow(HWND_OBJECT, "LASTERROR", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr);
        // The variable keeps the handle after its window is gone, which gives the rows a value
        // that once was valid but names no window now.
        WinDestroyWindow(stale);
    });
    // Without this check a failed creation would leave 0 in stale, and the rows would test a null
    // handle instead of a stale one.
    ASSERT_TRUE(w && stale);
    POINTL pt{1, 1};
    RECTL rect{0, 0, 1, 1};
    SWP swp;
    LONG colour = 0x112233;
    CHAR text[8];
    QMSG staleMsg{};
    staleMsg.hwnd = stale;
    staleMsg.msg = WM_USER;
    QMSG qmsg;

    const Case cases[] = {
        // A handle that names no window.
        {"WinDestroyWindow(stale)", [&] { return R(WinDestroyWindow(stale)); }, FALSE, PMERR_INVALID_HWND},
        {"WinSendMsg(stale)", [&] { return R(WinSendMsg(stale, WM_USER, 0, 0)); }, 0, PMERR_INVALID_HWND},
        {"WinPostMsg(stale)", [&] { return R(WinPostMsg(stale, WM_USER, 0, 0)); }, FALSE, PMERR_INVALID_HWND},
        {"WinDispatchMsg(stale)", [&] { return R(WinDispatchMsg(0, &staleMsg)); }, 0, PMERR_INVALID_HWND},
        {"WinQueryAnchorBlock(stale)", [&] { return R(WinQueryAnchorBlock(stale)); }, 0, PMERR_INVALID_HWND},
        {"WinQueryWindow(stale)", [&] { return R(WinQueryWindow(stale, QW_PARENT)); }, 0, PMERR_INVALID_HWND},
        {"WinWindowFromID(stale)", [&] { return R(WinWindowFromID(stale, 1)); }, 0, PMERR_INVALID_HWND},
        {"WinWindowFromPoint(stale)", [&] { return R(WinWindowFromPoint(stale, &pt, TRUE)); }, 0, PMERR_INVALID_HWND},
        {"WinSetParent(stale)", [&] { return R(WinSetParent(stale, HWND_DESKTOP, FALSE)); }, FALSE, PMERR_INVALID_HWND},
        {"WinSetParent(to stale)", [&] { return R(WinSetParent(w, stale, FALSE)); }, FALSE, PMERR_INVALID_HWND},
        {"WinSetOwner(stale)", [&] { return R(WinSetOwner(stale, w)); }, FALSE, PMERR_INVALID_HWND},
        {"WinQueryWindowULong(stale)", [&] { return R(WinQueryWindowULong(stale, 0)); }, 0, PMERR_INVALID_HWND},
        {"WinSetWindowULong(stale)", [&] { return R(WinSetWindowULong(stale, 0, 1)); }, FALSE, PMERR_INVALID_HWND},
        {"WinQueryWindowPtr(stale)", [&] { return R(WinQueryWindowPtr(stale, 0)); }, 0, PMERR_INVALID_HWND},
        {"WinSetWindowPtr(stale)", [&] { return R(WinSetWindowPtr(stale, 0, &pt)); }, FALSE, PMERR_INVALID_HWND},
        {"WinSetWindowText(stale)", [&] { return R(WinSetWindowText(stale, "x")); }, FALSE, PMERR_INVALID_HWND},
        {"WinQueryWindowPos(stale)", [&] { return R(WinQueryWindowPos(stale, &swp)); }, FALSE, PMERR_INVALID_HWND},
        {"WinQueryWindowRect(stale)", [&] { return R(WinQueryWindowRect(stale, &rect)); }, FALSE, PMERR_INVALID_HWND},
        {"WinShowWindow(stale)", [&] { return R(WinShowWindow(stale, TRUE)); }, FALSE, PMERR_INVALID_HWND},
        {"WinEnableWindow(stale)", [&] { return R(WinEnableWindow(stale, TRUE)); }, FALSE, PMERR_INVALID_HWND},
        {"WinSetFocus(stale)", [&] { return R(WinSetFocus(HWND_DESKTOP, stale)); }, FALSE, PMERR_INVALID_HWND},
        {"WinSetActiveWindow(stale)", [&] { return R(WinSetActiveWindow(HWND_DESKTOP, stale)); }, FALSE,
         PMERR_INVALID_HWND},
        {"WinStartTimer(stale)", [&] { return R(WinStartTimer(0, stale, 1, 10)); }, 0, PMERR_INVALID_HWND},
        {"WinStopTimer(stale)", [&] { return R(WinStopTimer(0, stale, 1)); }, FALSE, PMERR_INVALID_HWND},
        {"WinBeginPaint(stale)", [&] { return R(WinBeginPaint(stale, 0, nullptr)); }, 0, PMERR_INVALID_HWND},
        {"WinGetPS(stale)", [&] { return R(WinGetPS(stale)); }, 0, PMERR_INVALID_HWND},
        {"WinInvalidateRect(stale)", [&] { return R(WinInvalidateRect(stale, nullptr, FALSE)); }, FALSE,
         PMERR_INVALID_HWND},
        {"WinValidateRect(stale)", [&] { return R(WinValidateRect(stale, nullptr, FALSE)); }, FALSE,
         PMERR_INVALID_HWND},
        {"WinQueryUpdateRect(stale)", [&] { return R(WinQueryUpdateRect(stale, &rect)); }, FALSE, PMERR_INVALID_HWND},
        {"WinUpdateWindow(stale)", [&] { return R(WinUpdateWindow(stale)); }, FALSE, PMERR_INVALID_HWND},
        {"WinSetPresParam(stale)", [&] { return R(WinSetPresParam(stale, PP_FOREGROUNDCOLOR, 4, &colour)); }, FALSE,
         PMERR_INVALID_HWND},
        {"WinQueryPresParam(stale)",
         [&] { return R(WinQueryPresParam(stale, PP_FOREGROUNDCOLOR, 0, nullptr, 4, &colour, 0)); }, 0,
         PMERR_INVALID_HWND},
        {"WinRemovePresParam(stale)", [&] { return R(WinRemovePresParam(stale, PP_FOREGROUNDCOLOR)); }, FALSE,
         PMERR_INVALID_HWND},
        // Other handles and parameters refused.
        {"WinEndPaint(no space)", [&] { return R(WinEndPaint(0x7777)); }, FALSE, PMERR_INVALID_HPS},
        {"WinPostQueueMsg(no queue)", [&] { return R(WinPostQueueMsg(0x7777, WM_USER, 0, 0)); }, FALSE,
         PMERR_NO_MSG_QUEUE},
        {"WinCreateMsgQueue(a second)", [&] { return R(WinCreateMsgQueue(0, 0)); }, 0, PMERR_INVALID_PARAMETER},
        {"WinQueryWindow(no such code)", [&] { return R(WinQueryWindow(w, 999)); }, 0, PMERR_INVALID_PARAMETER},
        {"WinWindowFromPoint(no point)", [&] { return R(WinWindowFromPoint(w, nullptr, TRUE)); }, 0,
         PMERR_INVALID_PARAMETER},
        {"WinQueryWindowPos(no SWP)", [&] { return R(WinQueryWindowPos(w, nullptr)); }, FALSE, PMERR_INVALID_PARAMETER},
        {"WinQueryWindowRect(no rect)", [&] { return R(WinQueryWindowRect(w, nullptr)); }, FALSE,
         PMERR_INVALID_PARAMETER},
        {"WinQueryPointerPos(no point)", [&] { return R(WinQueryPointerPos(HWND_DESKTOP, nullptr)); }, FALSE,
         PMERR_INVALID_PARAMETER},
        {"WinQueryMsgPos(no point)", [&] { return R(WinQueryMsgPos(0, nullptr)); }, FALSE, PMERR_INVALID_PARAMETER},
        {"WinQuerySysValue(no such value)", [&] { return R(WinQuerySysValue(HWND_DESKTOP, 9999)); }, 0,
         PMERR_INVALID_PARAMETER},
        {"WinPeekMsg(no QMSG)", [&] { return R(WinPeekMsg(0, nullptr, 0, 0, 0, PM_NOREMOVE)); }, FALSE,
         PMERR_INVALID_PARAMETER},
        {"WinDispatchMsg(no QMSG)", [&] { return R(WinDispatchMsg(0, nullptr)); }, 0, PMERR_INVALID_PARAMETER},
        {"WinWaitThread(no thread)", [&] { return R(WinWaitThread(0, 0)); }, FALSE, PMERR_INVALID_PARAMETER},
        {"WinSetPresParam(no value)", [&] { return R(WinSetPresParam(w, PP_FOREGROUNDCOLOR, 4, nullptr)); }, FALSE,
         PMERR_INVALID_PARAMETER},
        {"WinLoadString(no buffer)", [&] { return R(WinLoadString(0, 0, 1, 0, nullptr)); }, 0, PMERR_INVALID_PARAMETER},
        {"WinLoadString(no such string)", [&] { return R(WinLoadString(0, 0, 0x7FFF, sizeof text, text)); }, 0,
         PMERR_RESOURCE_NOT_FOUND},
        // Success, and finding nothing to do, leave the older code.
        {"WinQueryWindowULong(style)", [&] { return R(WinQueryWindowULong(w, QWL_STYLE) == 0); }, TRUE, kOlder},
        {"WinQueryWindowRect", [&] { return R(WinQueryWindowRect(w, &rect)); }, TRUE, kOlder},
        {"WinDestroyWindow", [&] { return R(WinDestroyWindow(spare)); }, TRUE, kOlder},
        {"WinPeekMsg(nothing waiting)",
         [&] { return R(WinPeekMsg(0, &qmsg, w, WM_USER + 99, WM_USER + 99, PM_REMOVE)); }, FALSE, kOlder},
        {"WinStopTimer(no such timer)", [&] { return R(WinStopTimer(0, w, 77)); }, FALSE, kOlder},
        {"WinRemovePresParam(none set)", [&] { return R(WinRemovePresParam(w, PP_FOREGROUNDCOLOR)); }, FALSE, kOlder},
    };
    // Before each call, a code the case does not expect, from a failing call
    // of another kind.
    auto setOlder = [&](ERRORID avoid) {
        // Rows that expect PMERR_INVALID_HWND start from a refused second queue, which needs a
        // thread that has one already, so this must run on the UI thread. The rest, kOlder rows
        // included, start from the stale handle's error.
        if (avoid == PMERR_INVALID_HWND)
            WinCreateMsgQueue(0, 0);  // PMERR_INVALID_PARAMETER
        else
            WinSendMsg(stale, WM_USER, 0, 0);  // PMERR_INVALID_HWND
        // The code is read back instead of assumed, and the kOlder rows rely on this read not
        // clearing it: they expect to find the same code again after their call.
        return WinGetLastError(0);
    };
    ui.Run([&] {
        for (const Case& c : cases) {
            // The order matters: set the older code, run the call, then read the error before
            // another window call can change it. WinStopTimer(no such timer) starts from
            // PMERR_INVALID_HWND, returns FALSE and must still show PMERR_INVALID_HWND;
            // WinDestroyWindow(stale) starts from PMERR_INVALID_PARAMETER and must end with
            // PMERR_INVALID_HWND.
            const ERRORID older = setOlder(c.error);
            EXPECT_EQ(c.run(), c.result) << c.call;
            EXPECT_EQ(WinGetLastError(0), c.error == kOlder ? older : c.error) << c.call;
        }
    });
    // From a thread without a queue (the send fails as the window is gone).
    WinSendMsg(stale, WM_USER, 0, 0);
    // FALSE alone would also mean that nothing was waiting, so only the error code tells that the
    // thread has no queue.
    EXPECT_FALSE(WinPeekMsg(0, &qmsg, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(WinGetLastError(0), PMERR_NO_MSG_QUEUE);
    QMSG other{};
    // w is alive but belongs to the UI thread, so the dispatch from here must be refused for the
    // thread and not for the handle.
    other.hwnd = w;
    other.msg = WM_USER;
    WinSendMsg(stale, WM_USER, 0, 0);
    EXPECT_EQ(WinDispatchMsg(0, &other), nullptr);
    EXPECT_EQ(WinGetLastError(0), PMERR_WRONG_THREAD) << "another thread's window is not called here";
    ui.Run([&] { WinDestroyWindow(w); });
}

// Stores the posted pointer in the window's own bytes at offset 0 without reading through it, so
// the test can compare the address that arrived with the one sent. The class needs its 8 extra
// bytes for this.
MRESULT KeepsPointer(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER + 1) {
        WinSetWindowPtr(hwnd, 0, PVOIDFROMMP(mp1));
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(LastError, PostingToAnotherThreadHandsAPointerOnAsItIs) {
    layer_testing::UseHeadlessDisplay();
    testsupport::UiThread ui;
    HWND w = 0;
    ui.Run([&] {
        WinRegisterClass(0, "KEEPSPOINTER", KeepsPointer, 0, 8);
        w = WinCreateWindow(HWND_OBJECT, "KEEPSPOINTER", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr);
    });
    std::string onTheStack = "the sender's own memory";
    EXPECT_TRUE(WinPostMsg(w, WM_USER + 1, MPFROMP(&onTheStack), 0)) << "posting never refuses a parameter";
    // WinPostMsg returns without waiting for the handler; a query made straight away could read
    // the window bytes before they are written.
    ASSERT_TRUE(layer_testing::WaitIdle()) << "waited for the receiver to handle the post";
    EXPECT_EQ(WinQueryWindowPtr(w, 0), &onTheStack);
    ui.Run([&] { WinDestroyWindow(w); });
}

// A shown 50 by 50 window at the screen's corner, of its own class, made
// on the thread.
HWND ShownWindowOn(testsupport::UiThread& ui, const char* className, PFNWP proc) {
    HWND w = 0;
    ui.Run([&] {
        WinRegisterClass(0, className, proc, 0, 8);
        // At 0, 0 with 50 by 50 the window covers 10, 10, where the click test presses; WS_VISIBLE
        // shows it without a further call.
        w = WinCreateWindow(HWND_DESKTOP, className, "", WS_VISIBLE, 0, 0, 50, 50, 0, HWND_TOP, 0, nullptr, nullptr);
    });
    return w;
}

TEST(LastError, AResetBetweenTestsDropsTheInputStateAndKeepsWindows) {
    layer_testing::UseHeadlessDisplay();
    testsupport::UiThread ui;
    HWND w = ShownWindowOn(ui, "LASTERROR", Plain);
    ui.Run([&] {
        WinSetFocus(HWND_DESKTOP, w);
        WinSetCapture(HWND_DESKTOP, w);
    });
    // Makes sure there was a focus to lose, since the zero expected after the reset would
    // otherwise prove nothing.
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), w);
    layer_testing::ResetLayer();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), 0u);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), 0u);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    EXPECT_TRUE(WinIsWindow(0, w)) << "the window stays until its thread destroys it";
    ui.Run([&] { WinDestroyWindow(w); });
}

// Counted on the window's thread and read on the test's, hence atomic.
std::atomic<int> presses{0}, doubleClicks{0};
MRESULT CountsClicks(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_BUTTON1DOWN) ++presses;
    if (msg == WM_BUTTON1DBLCLK) ++doubleClicks;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(LastError, AResetBetweenTestsForgetsTheLastClick) {
    // A test that clicks where the one before it clicked last, within the
    // double-click time, gets a press, not a double click.
    layer_testing::UseHeadlessDisplay();
    testsupport::UiThread ui;
    HWND w = ShownWindowOn(ui, "COUNTSCLICKS", CountsClicks);
    presses = doubleClicks = 0;
    layer_testing::Click(10, 10);
    ASSERT_TRUE(layer_testing::WaitIdle());
    // The first click must be fully handled before the reset, or it could still be remembered
    // afterwards. Traced: the first click makes presses 1, the second at the same point makes it 2
    // with doubleClicks at 0; a remembered click would end with 1 and 1.
    layer_testing::ResetLayer();
    layer_testing::Click(10, 10);
    ASSERT_TRUE(layer_testing::WaitIdle());
    EXPECT_EQ(presses.load(), 2);
    EXPECT_EQ(doubleClicks.load(), 0);
    ui.Run([&] { WinDestroyWindow(w); });
}

}  // namespace
