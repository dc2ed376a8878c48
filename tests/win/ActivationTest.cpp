// Activation and z-order of owned top-level windows, as tables of the
// messages that move them, on the headless display: an owned window stays
// above its owner, a disabled owner passes the activation to the window it
// owns on top, a closing box gives the activation back to the window
// that was active before it, and keys go to the window active when they
// come.
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <vector>

#include "api.h"
#include "api/testing.h"
#include "support/MessageLog.h"
#include "support/UiThread.h"
#include "win/Win.h"

using namespace testsupport;

namespace {

constexpr ULONG kLayerActivate = win::WM_LAYER_ACTIVATE;
constexpr ULONG kLayerDeactivate = win::WM_LAYER_DEACTIVATE;

// Holds a window thread inside a piece of work, as a program busy with a
// long command, until Release or the holder's end (so that a failed check
// never leaves the thread stuck). The latches are shared with the work:
// the thread may still be leaving its wait when the holder has gone.
class BusyThread {
public:
    explicit BusyThread(UiThread& thread) : latches_(std::make_shared<Latches>()) {
        thread.Post([latches = latches_] {
            latches->started.count_down();
            latches->release.wait();
        });
        latches_->started.wait();
    }
    ~BusyThread() { Release(); }
    void Release() {
        if (released_) return;
        released_ = true;
        latches_->release.count_down();
    }

private:
    struct Latches {
        std::latch started{1}, release{1};
    };
    std::shared_ptr<Latches> latches_;
    bool released_ = false;
};

class Activation : public ::testing::Test {
protected:
    void SetUp() override {
        ui_.Run([] { WinRegisterClass(0, "PLAIN", WinDefWindowProc, 0, 0); });
    }

    // A shown top-level window, named in the log.
    HWND Make(const std::string& name, RECTL r, HWND owner = 0) { return MakeOn(ui_, name, r, owner); }
    // A window of another thread (the Seek dialog's, say).
    HWND MakeOn(UiThread& thread, const std::string& name, RECTL r, HWND owner = 0) {
        HWND hwnd = 0;
        thread.Run([&] {
            hwnd = WinCreateWindow(HWND_DESKTOP, "PLAIN", name.c_str(), WS_VISIBLE, r.xLeft, r.yBottom,
                                   r.xRight - r.xLeft, r.yTop - r.yBottom, owner, HWND_TOP, 0, nullptr, nullptr);
        });
        log_.Name(hwnd, name);
        return hwnd;
    }
    void Activate(HWND hwnd) { ActivateOn(ui_, hwnd); }
    void ActivateOn(UiThread& thread, HWND hwnd) {
        thread.Run([hwnd] { WinSetActiveWindow(HWND_DESKTOP, hwnd); });
    }
    // The z-order of the shown top-level windows, top first, by name.
    std::vector<std::string> Stacking() {
        std::vector<std::string> out;
        for (HWND h : layer_testing::TopLevelWindows()) out.push_back(win::WindowText(h));
        return out;
    }
    bool Idle() { return layer_testing::WaitIdle(); }

    UiThread ui_;
    MessageLog log_;
};

}  // namespace

TEST_F(Activation, RaisingAnOwnerRaisesTheWindowsItOwnsWithIt) {
    HWND main = Make("main", RECTL{100, 100, 700, 600});
    Make("dialog", RECTL{200, 200, 400, 400}, main);
    HWND other = Make("other", RECTL{150, 150, 800, 700});
    Activate(other);
    ASSERT_EQ(Stacking(), (std::vector<std::string>{"other", "dialog", "main"}));
    log_.Clear();

    Activate(main);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stacking(), (std::vector<std::string>{"dialog", "main", "other"})) << "the dialog stays above its owner";
    EXPECT_EQ(log_.Compare({
                  {Sent, "other", WM_ACTIVATE, 0, "main"},
                  {Sent, "main", WM_ACTIVATE, 1, "other"},
              }),
              "");
}

TEST_F(Activation, OwnedWindowsStayAboveTheirOwnerWhateverPutsItOnTop) {
    // Each way of putting the owner on top: the owned windows come with it,
    // in their order, the one owned by an owned window above that one.
    struct Case {
        const char* what;
        void (*raise)(HWND main);
    };
    const Case cases[] = {
        {"activation", [](HWND main) { WinSetActiveWindow(HWND_DESKTOP, main); }},
        {"SWP_ZORDER to the top", [](HWND main) { WinSetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER); }},
        {"a click in it", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND main = Make("main", RECTL{100, 100, 700, 600});
        HWND palette = Make("palette", RECTL{710, 100, 800, 300}, main);
        HWND seek = Make("seek", RECTL{200, 200, 400, 400}, main);
        HWND box = Make("box", RECTL{250, 250, 350, 350}, seek);
        HWND other = Make("other", RECTL{300, 300, 1000, 1000});
        Activate(other);
        if (c.raise) {
            ui_.Run([&] { c.raise(main); });
        } else {
            layer_testing::Click(110, 110);
        }
        ASSERT_TRUE(Idle());
        std::vector<std::string> order = Stacking();
        auto at = [&](const char* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
        EXPECT_LT(at("box"), at("seek"));
        EXPECT_LT(at("seek"), at("main"));
        EXPECT_LT(at("palette"), at("main"));
        EXPECT_LT(at("main"), at("other")) << "the owner came to the top";
        ui_.Run([&] {
            for (HWND h : {box, seek, palette, main, other}) WinDestroyWindow(h);
        });
    }
}

TEST_F(Activation, TheDisplayOrAClickActivatingADisabledOwnerActivatesItsModalWindow) {
    struct Case {
        const char* what;
        bool nested;  // a box over a modal dialog over the main window
        bool click;   // a click in the main window, else the display's focus
    };
    const Case cases[] = {
        {"the display's focus, one box", false, false},
        {"a click, one box", false, true},
        {"the display's focus, a box over a dialog", true, false},
        {"a click, a box over a dialog", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND main = Make("main", RECTL{100, 100, 700, 600});
        HWND dialog = c.nested ? Make("dialog", RECTL{150, 150, 500, 500}, main) : 0;
        HWND box = Make("box", RECTL{200, 200, 300, 300}, c.nested ? dialog : main);
        ui_.Run([&] {
            WinEnableWindow(main, FALSE);
            if (dialog) WinEnableWindow(dialog, FALSE);
            WinSetActiveWindow(HWND_DESKTOP, box);
        });
        ASSERT_TRUE(Idle());
        log_.Clear();
        if (c.click)
            layer_testing::Click(600, 550);
        else
            layer_testing::InjectFocus(main, true);
        ASSERT_TRUE(Idle());
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), box);
        EXPECT_EQ(Stacking().front(), "box");
        // The box is told to take the activation back; the main window
        // never hears of it, nor does the dialog.
        EXPECT_EQ(log_.Compare({
                      {Posted, "box", kLayerActivate, Any, Any},
                      {Sent, "main", WM_ACTIVATE, Any, Any, Optional},
                  }),
                  "");
        EXPECT_EQ(log_.Compare({{Sent, "main", WM_ACTIVATE, 1, Any, Optional},
                                {Sent, "dialog", WM_ACTIVATE, 1, Any, Optional},
                                {Sent, "main", WM_BUTTON1DOWN, Any, Any, Optional}}),
                  "");
        ui_.Run([&] {
            WinDestroyWindow(box);
            if (dialog) WinDestroyWindow(dialog);
            WinDestroyWindow(main);
        });
    }
}

TEST_F(Activation, ADisabledWindowWithNothingEnabledAboveItIsNotActivated) {
    HWND main = Make("main", RECTL{100, 100, 700, 600});
    HWND other = Make("other", RECTL{800, 100, 900, 200});
    Activate(other);
    ui_.Run([&] { WinEnableWindow(main, FALSE); });
    log_.Clear();
    BOOL done = TRUE;
    ui_.Run([&] { done = WinSetActiveWindow(HWND_DESKTOP, main); });
    EXPECT_FALSE(done);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), other);
    EXPECT_EQ(log_.Compare(
                  {{Sent, "main", WM_ACTIVATE, Any, Any, Optional}, {Sent, "other", WM_ACTIVATE, Any, Any, Optional}}),
              "");
}

TEST_F(Activation, AClosingBoxGivesTheActivationBackToTheWindowActiveBeforeIt) {
    // The Seek dialog's case: a box owned by the main window, asked for by
    // a modeless dialog that the main window owns too.
    HWND main = Make("main", RECTL{100, 100, 700, 600});
    HWND seek = Make("seek", RECTL{200, 200, 500, 500}, main);
    Activate(seek);
    ASSERT_TRUE(Idle());
    log_.Clear();
    ui_.Post([main] { WinMessageBox(HWND_DESKTOP, main, "None found", "needle", 0, MB_OK | MB_INFORMATION); });
    ASSERT_TRUE(layer_testing::WaitFor([](void*) { return layer_testing::CurrentMessageBox().hwnd != 0; }, nullptr))
        << "waited for the box";
    HWND box = layer_testing::CurrentMessageBox().hwnd;
    log_.Name(box, "box");
    EXPECT_EQ(Stacking().front(), "needle") << "the box is on top";
    layer_testing::PressKey(VK_NEWLINE);
    ASSERT_TRUE(layer_testing::WaitFor([](void*) { return layer_testing::CurrentMessageBox().hwnd == 0; }, nullptr))
        << "waited for the box to close";
    ASSERT_TRUE(Idle());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), seek);
    EXPECT_EQ(log_.Compare({
                  {Sent, "main", WM_ENABLE, 0, Any},
                  {Sent, "seek", WM_ACTIVATE, 0, "box"},
                  {Sent, "box", WM_ACTIVATE, 1, "seek"},
                  {Posted, "box", WM_CHAR, Any, Any},
                  {Posted, "box", WM_CHAR, Any, Any, Optional},
                  {Sent, "main", WM_ENABLE, 1, Any},
                  {Sent, "seek", WM_ACTIVATE, 1, "0"},            // the box is gone
                  {Posted, "seek", WM_CHAR, Any, Any, Optional},  // Enter's release, when it comes after
              }),
              "");
}

TEST_F(Activation, KeysRightAfterTheDisplayMovesTheFocusGoToTheNewWindow) {
    HWND a = Make("a", RECTL{100, 100, 300, 300});
    HWND b = Make("b", RECTL{400, 100, 600, 300});
    Activate(a);
    ASSERT_TRUE(Idle());
    log_.Clear();
    // The window thread is busy while the focus moves and the key comes.
    BusyThread busy(ui_);
    layer_testing::InjectFocus(b, true);
    layer_testing::InjectChar('x');
    busy.Release();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), b);
    EXPECT_EQ(log_.Compare({
                  {Posted, "b", kLayerActivate, Any, Any},
                  {Sent, "a", WM_ACTIVATE, 0, "b"},
                  {Sent, "b", WM_ACTIVATE, 1, "a"},
                  {Posted, "b", WM_CHAR, Any, Any},
                  {Posted, "b", WM_CHAR, Any, Any},
              }),
              "");
}

TEST_F(Activation, AClickRightAfterTheDisplayMovesTheFocusToAWindowOnABusyThreadIsHandledAfterIt) {
    // The display gives the keyboard to the Seek dialog, on a busy thread of
    // its own (as when a window manager ends), and the main window is
    // clicked at once: the click comes last, so the main window ends active.
    UiThread other;
    HWND seek = MakeOn(other, "seek", RECTL{500, 100, 700, 300});
    HWND main = Make("main", RECTL{100, 100, 300, 300});
    Activate(main);
    ASSERT_TRUE(Idle());
    log_.Clear();
    BusyThread busy(other);
    layer_testing::InjectFocus(seek, true);
    layer_testing::Click(150, 150);
    busy.Release();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), main);
    EXPECT_EQ(log_.Compare({
                  {Posted, "seek", kLayerActivate, Any, Any},
                  {Sent, "main", WM_ACTIVATE, 0, "seek"},
                  {Sent, "seek", WM_ACTIVATE, 1, "main"},
                  {Posted, "main", WM_BUTTON1DOWN, Any, Any},
                  {Sent, "seek", WM_ACTIVATE, 0, "main"},
                  {Sent, "main", WM_ACTIVATE, 1, "seek"},
                  {Posted, "main", WM_BUTTON1UP, Any, Any},
              }),
              "");
    other.Run([seek] { WinDestroyWindow(seek); });
}

TEST_F(Activation, KeysGoToTheActiveWindowWhileTheOneBeforeItOnAnotherThreadHearsOfIt) {
    // The Seek dialog's thread is busy when the main thread activates the
    // Open dialog: the activation waits for the Seek dialog to hear that it
    // lost it, yet a key typed once the Open dialog is active is its own.
    UiThread other;
    HWND seek = MakeOn(other, "seek", RECTL{500, 100, 700, 300});
    ActivateOn(other, seek);
    HWND open = Make("open", RECTL{100, 100, 300, 300});
    ASSERT_TRUE(Idle());
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), seek);
    log_.Clear();
    BusyThread busy(other);
    ui_.Post([open] { WinSetActiveWindow(HWND_DESKTOP, open); });
    ASSERT_TRUE(layer_testing::WaitFor(
        [](void* o) { return WinQueryActiveWindow(HWND_DESKTOP) == *static_cast<HWND*>(o); }, &open))
        << "waited for the Open dialog to be active";
    layer_testing::InjectChar('x');
    busy.Release();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), open);
    EXPECT_EQ(log_.Compare({
                  {Posted, "open", WM_CHAR, Any, Any},
                  {Posted, "open", WM_CHAR, Any, Any},
              }),
              "");
    other.Run([seek] { WinDestroyWindow(seek); });
}

TEST_F(Activation, KeysRightAfterAClickGoToTheWindowTheClickActivated) {
    // A click on b while a has the keyboard, and a key typed at once: the
    // key is routed once the press has been handled, so it is b's. The
    // click and the key come from the display while the windows' thread is
    // busy, or from that very thread before it gets its messages.
    struct Case {
        const char* what;
        bool fromWindowThread;
        LONG x;  // where b is clicked (each case elsewhere: no double click)
    };
    const Case cases[] = {
        {"the windows' thread busy", false, 450},
        {"injected on the windows' thread", true, 550},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND a = Make("a", RECTL{100, 100, 300, 300});
        HWND b = Make("b", RECTL{400, 100, 600, 300});
        Activate(a);
        ASSERT_TRUE(Idle());
        log_.Clear();
        auto clickAndType = [x = c.x] {
            layer_testing::Click(x, 200);
            layer_testing::InjectChar('x');
        };
        if (c.fromWindowThread) {
            ui_.Run(clickAndType);
        } else {
            BusyThread busy(ui_);
            clickAndType();
        }
        ASSERT_TRUE(Idle());
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
        EXPECT_EQ(log_.Compare({
                      {Posted, "b", WM_BUTTON1DOWN, Any, Any},
                      {Sent, "a", WM_ACTIVATE, 0, "b"},
                      {Sent, "b", WM_ACTIVATE, 1, "a"},
                      {Posted, "b", WM_BUTTON1UP, Any, Any},
                      {Posted, "b", WM_CHAR, Any, Any},
                      {Posted, "b", WM_CHAR, Any, Any},
                  }),
                  "");
        ui_.Run([&] {
            WinDestroyWindow(a);
            WinDestroyWindow(b);
        });
    }
}

TEST_F(Activation, InputBehindAClickOnAStuckThreadGoesOnWithoutIt) {
    // b, on a thread of its own, has the keyboard; a click on a, whose
    // thread never comes back for its messages, holds the key typed after
    // it only for a while: then the key goes where the keyboard is.
    UiThread other;
    HWND b = MakeOn(other, "b", RECTL{400, 100, 600, 300});
    ActivateOn(other, b);
    HWND a = Make("a", RECTL{100, 100, 200, 200});
    ActivateOn(other, b);
    ASSERT_TRUE(Idle());
    log_.Clear();
    BusyThread busy(ui_);
    layer_testing::Click(150, 150);
    layer_testing::InjectChar('x');  // returns at once: the display's thread never waits
    struct Seen {
        MessageLog* log;
        HWND b;
    } seen{&log_, b};
    EXPECT_TRUE(layer_testing::WaitFor(
        [](void* p) {
            auto* s = static_cast<Seen*>(p);
            for (const Recorded& r : s->log->Messages())
                if (r.hwnd == s->b && r.msg == WM_CHAR) return true;
            return false;
        },
        &seen, 15000))
        << "waited for the key to reach b while a's thread is stuck";
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), b);
    busy.Release();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a) << "the click is handled once the thread comes back";
    EXPECT_EQ(log_.Compare({
                  {Posted, "b", WM_CHAR, Any, Any},
                  {Posted, "b", WM_CHAR, Any, Any},
                  {Posted, "a", WM_BUTTON1DOWN, Any, Any},
              }),
              "");
    ui_.Run([a] { WinDestroyWindow(a); });
    other.Run([b] { WinDestroyWindow(b); });
}

TEST_F(Activation, ABoxShownForTheThreadThatTookAKeyTakesTheInputAfterIt) {
    // a's key sends to a window of another thread, which shows a box
    // while a's thread waits for the answer: the key's release and the
    // keys after it are the box's at once, before it has even painted.
    static HWND helper = 0;
    static PFNWP aProc = nullptr;
    HWND a = Make("a", RECTL{100, 100, 300, 300});
    UiThread other;
    other.Run([] {
        helper = WinCreateWindow(HWND_OBJECT, "PLAIN", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        WinSubclassWindow(helper, [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
            if (msg != WM_USER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
            WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "text", "box", 0, MB_OK);
            return 0;
        });
    });
    ui_.Run([a] {
        aProc = WinSubclassWindow(a, [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
            if (msg == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP)) WinSendMsg(helper, WM_USER, 0, 0);
            return aProc(hwnd, msg, mp1, mp2);
        });
    });
    Activate(a);
    ASSERT_TRUE(Idle());
    log_.Clear();
    layer_testing::InjectChar('x');
    ASSERT_TRUE(layer_testing::WaitFor([](void*) { return layer_testing::CurrentMessageBox().hwnd != 0; }, nullptr))
        << "waited for the box";
    HWND box = layer_testing::CurrentMessageBox().hwnd;
    layer_testing::PressKey(VK_ENTER);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(layer_testing::CurrentMessageBox().hwnd, 0u) << "Enter closed the box";
    std::vector<ULONG> boxHeard;
    for (const Recorded& r : log_.Messages())
        if (r.hwnd == box && r.how == Posted && (r.msg == WM_CHAR || r.msg == WM_PAINT)) boxHeard.push_back(r.msg);
    ASSERT_GE(boxHeard.size(), 2u);
    EXPECT_EQ(boxHeard[0], ULONG{WM_CHAR}) << "the release of x came before the box painted";
    EXPECT_EQ(boxHeard[1], ULONG{WM_PAINT});
    ui_.Run([a] { WinDestroyWindow(a); });
    other.Run([] { WinDestroyWindow(helper); });
}

TEST_F(Activation, TheDisplaysFocusChangesBehindAKeyGoOnWhilePhysicalInputIsOff) {
    // The keyboard leaves the program and comes back while a's thread is
    // busy with a key, and physical input goes off meanwhile: the focus
    // changes come in their order, and the input held while it is off goes
    // to a once it is on again.
    HWND a = Make("a", RECTL{100, 100, 300, 300});
    Activate(a);
    ASSERT_TRUE(Idle());
    log_.Clear();
    BusyThread busy(ui_);
    layer_testing::InjectChar('x');
    layer_testing::InjectFocus(a, false);
    WinEnablePhysInput(HWND_DESKTOP, FALSE);
    busy.Release();
    ASSERT_TRUE(Idle());
    layer_testing::InjectFocus(a, true);
    ASSERT_TRUE(Idle());
    layer_testing::InjectChar('y');
    WinEnablePhysInput(HWND_DESKTOP, TRUE);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a);
    EXPECT_EQ(log_.Compare({
                  {Posted, "a", WM_CHAR, Any, Any},
                  {Posted, "a", kLayerDeactivate, Any, Any},
                  {Posted, "a", kLayerActivate, Any, Any},
                  {Posted, "a", WM_CHAR, Any, Any},
                  {Posted, "a", WM_CHAR, Any, Any},
                  {Posted, "a", WM_CHAR, Any, Any},
              }),
              "");
    ui_.Run([a] { WinDestroyWindow(a); });
}

TEST_F(Activation, TheKeyboardLeavingTheProgramDeactivatesItsWindowUntilItComesBack) {
    HWND a = Make("a", RECTL{100, 100, 300, 300});
    Activate(a);
    ASSERT_TRUE(Idle());
    log_.Clear();
    layer_testing::InjectFocus(a, false);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), 0u);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), 0u);
    layer_testing::InjectFocus(a, true);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a);
    EXPECT_EQ(log_.Compare({
                  {Posted, "a", kLayerDeactivate, Any, Any},
                  {Sent, "a", WM_ACTIVATE, 0, "0"},
                  {Sent, "a", WM_SETFOCUS, Any, 0},
                  {Posted, "a", kLayerActivate, Any, Any},
                  {Sent, "a", WM_ACTIVATE, 1, "0"},
                  {Sent, "a", WM_SETFOCUS, Any, 1},
              }),
              "");
}

TEST_F(Activation, TheKeyboardBackBeforeTheActiveWindowHeardOfItsLossStaysThere) {
    // The display reports a loss of the keyboard and then its gain, both
    // before the active window's thread comes to the loss: the window keeps
    // being active, and keys reach it.
    struct Case {
        const char* name;
        bool ownedClosed;  // an owned window, active, closed; the display took the keyboard from it
    };
    for (const Case& c : {Case{"the keyboard passed from a closed owned window to its owner", true},
                          Case{"the keyboard left the program and came back", false}}) {
        SCOPED_TRACE(c.name);
        HWND main = Make("main", RECTL{100, 100, 500, 500});
        HWND owned = Make("owned", RECTL{200, 200, 400, 400}, main);
        Activate(c.ownedClosed ? owned : main);
        if (c.ownedClosed) {
            // As a help window closes: hidden, the activation back to its owner.
            ui_.Run([&] {
                WinShowWindow(owned, FALSE);
                WinSetActiveWindow(HWND_DESKTOP, main);
            });
        }
        ASSERT_TRUE(Idle());
        log_.Clear();
        BusyThread busy(ui_);
        layer_testing::InjectFocus(c.ownedClosed ? owned : main, false);
        layer_testing::InjectFocus(main, true);
        busy.Release();
        ASSERT_TRUE(Idle());
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), main);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), main);
        log_.Clear();
        layer_testing::InjectChar('x');
        ASSERT_TRUE(Idle());
        EXPECT_EQ(log_.Compare({
                      {Posted, "main", WM_CHAR, Any, Any},
                      {Posted, "main", WM_CHAR, Any, Any},
                  }),
                  "")
            << "the key reaches the window that has the keyboard";
        ui_.Run([&] {
            WinDestroyWindow(owned);
            WinDestroyWindow(main);
        });
    }
}
