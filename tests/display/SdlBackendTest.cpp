// The sdl backend on a real X server (Xvfb, no window manager) that the
// test starts itself: pixels are read back from the screen, input comes
// from xdotool, as a user's would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/win.h"
#include "display/KeyRecord.h"
#include "display/sdl/NativeWindow.h"
#include "display/sdl/SdlBackend.h"
#include "os/ChildProcess.h"
#include "support/Xvfb.h"

// What a window manager's close button does, and its taking a shown window
// into its frame (WindowManagerClose.cpp).
bool RequestClose(unsigned long xid);
bool UnmapAndMapAgain(unsigned long xid);
void* StartLosingWindowManager();
void StopLosingWindowManager(void* wm);

namespace {

using testsupport::Screenshot;

constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;

using displaytest::KeyRecord;
struct ButtonRecord {
    int button;
    bool down;
    LONG x, y;
    bool operator==(const ButtonRecord&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ButtonRecord& b) {
    return os << "{button " << b.button << (b.down ? " down" : " up") << " at " << b.x << "," << b.y << "}";
}
struct WheelRecord {
    LONG x, y, notches;
    bool sideways;
    bool operator==(const WheelRecord&) const = default;
};
struct RectRecord {
    ULONG id;
    RECTL rect;
};
struct MoveRecord {
    LONG x, y;
    ULONG held;  // the buttons held, bit 0 button 1
};
struct FocusRecord {
    ULONG id;
    bool gained;
    bool operator==(const FocusRecord&) const = default;
};
std::ostream& operator<<(std::ostream& out, const FocusRecord& f) {
    return out << "{" << f.id << (f.gained ? ", gained}" : ", lost}");
}
struct MinimizeRecord {
    ULONG id;
    bool minimized;  // else restored
    bool operator==(const MinimizeRecord&) const = default;
};

// Records what the backend reports; called on the display thread.
class RecordingSink : public display::InputSink {
public:
    std::function<void(ULONG, bool)> onFocus;           // runs on the display thread, inside OnFocus
    std::function<void(const ButtonRecord&)> onButton;  // the same, inside OnMouseButton

    void OnKey(USHORT vk, USHORT ch, bool down, ULONG kc, UCHAR) override { Add(keys_, KeyRecord{vk, ch, down, kc}); }
    void OnMouseMove(LONG x, LONG y, ULONG, ULONG held) override { Add(moves_, MoveRecord{x, y, held}); }
    void OnMouseButton(int button, bool down, LONG x, LONG y, ULONG) override {
        if (button == 1 && down) {
            std::unique_lock<std::mutex> lock(holdMutex_);
            if (holdNextPress_) {
                holdNextPress_ = false;
                held_.notify_all();
                held_.wait(lock, [&] { return pressLetGo_; });
            }
        }
        Add(buttons_, ButtonRecord{button, down, x, y});
        if (onButton) onButton(ButtonRecord{button, down, x, y});
    }
    void OnMouseWheel(LONG x, LONG y, LONG notches, bool sideways, ULONG kc) override {
        Add(wheels_, WheelRecord{x, y, notches, sideways});
        Add(wheelKc_, kc);
    }
    void OnCloseRequest(ULONG id) override { Add(closes_, id); }
    void OnMinimized(ULONG id, bool minimized) override { Add(minimized_, MinimizeRecord{id, minimized}); }
    void OnWindowRect(ULONG id, const RECTL& rect) override { Add(rects_, RectRecord{id, rect}); }
    display::HitArea HitTest(ULONG, LONG, LONG) override { return display::HitArea::Client; }
    void OnFocus(ULONG id, bool gained) override {
        Add(focus_, FocusRecord{id, gained});
        if (onFocus) onFocus(id, gained);
    }

    std::vector<KeyRecord> keys() { return Get(keys_); }
    std::vector<ButtonRecord> buttons() { return Get(buttons_); }
    // Holds the display thread inside the next press of button 1, as a
    // busy moment of the program would, until LetGoOfThePress().
    void HoldTheNextPress() {
        std::lock_guard<std::mutex> lock(holdMutex_);
        holdNextPress_ = true;
        pressLetGo_ = false;
    }
    void LetGoOfThePress() {
        std::lock_guard<std::mutex> lock(holdMutex_);
        pressLetGo_ = true;
        held_.notify_all();
    }
    std::vector<WheelRecord> wheels() { return Get(wheels_); }
    std::vector<ULONG> wheelKc() { return Get(wheelKc_); }  // the shift keys held at each wheel turn
    std::vector<RectRecord> rects() { return Get(rects_); }
    std::vector<FocusRecord> focus() { return Get(focus_); }
    std::vector<MoveRecord> moves() { return Get(moves_); }
    std::vector<ULONG> closes() { return Get(closes_); }
    std::vector<MinimizeRecord> minimized() { return Get(minimized_); }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        keys_.clear();
        buttons_.clear();
        wheels_.clear();
        wheelKc_.clear();
        rects_.clear();
        focus_.clear();
        closes_.clear();
        minimized_.clear();
        moves_.clear();
    }

private:
    template <class T>
    void Add(std::vector<T>& list, T item) {
        std::lock_guard<std::mutex> lock(mutex_);
        list.push_back(item);
    }
    template <class T>
    std::vector<T> Get(const std::vector<T>& list) {
        std::lock_guard<std::mutex> lock(mutex_);
        return list;
    }

    std::mutex holdMutex_;
    std::condition_variable held_;
    bool holdNextPress_ = false;  // the next press of button 1 waits for pressLetGo_
    bool pressLetGo_ = false;
    std::mutex mutex_;
    std::vector<KeyRecord> keys_;
    std::vector<ButtonRecord> buttons_;
    std::vector<WheelRecord> wheels_;
    std::vector<ULONG> wheelKc_;
    std::vector<RectRecord> rects_;
    std::vector<FocusRecord> focus_;
    std::vector<ULONG> closes_;
    std::vector<MinimizeRecord> minimized_;
    std::vector<MoveRecord> moves_;
};

// Input and presents travel through the X server and the display thread:
// wait for their effect, but not for ever.
bool WaitUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Whether X gives the keyboard to the window of that name.
bool HasKeyboard(const std::string& name) {
    std::string out;
    if (testsupport::Xdotool({"getwindowfocus", "getwindowname"}, &out) != 0) return false;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out == name;
}

// Screenshots until check holds (true) or the wait is over (false); shot
// keeps the last one for the messages.
bool WaitForScreen(Screenshot& shot, const std::function<bool(const Screenshot&)>& check) {
    return WaitUntil([&] { return testsupport::CaptureScreen(shot) && check(shot); });
}

// A pattern in which every pixel tells where in the window it is: red is
// the column, green the row from the top.
std::vector<uint32_t> Pattern(int w, int h) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(row) * w + x] = (x & 0xFF) << 16 | (row & 0xFF) << 8 | 0x80;
    return pixels;
}
uint32_t PatternAt(int x, int row) { return static_cast<uint32_t>((x & 0xFF) << 16 | (row & 0xFF) << 8 | 0x80); }

class SdlBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new testsupport::Xvfb;
        if (!server_->Start(kScreenW, kScreenH)) std::cerr << "Xvfb: " << server_->error() << "\n";
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server_->running()) << server_->error();
        sink_.onButton = [this](const ButtonRecord& b) {
            std::unique_lock<std::mutex> lock(holdMutex_);
            if (b.down) holdEnd_.wait_for(lock, std::chrono::seconds(10), [this] { return !holding_; });
        };
        backend_ = display::CreateSdlBackend();
        ASSERT_TRUE(backend_->Open(&sink_)) << static_cast<display::sdl::SdlBackend*>(backend_.get())->OpenError();
    }
    void TearDown() override {
        EndHold();
        if (backend_) backend_->Close();
    }

    // The program is busy: the display thread stays inside the report of
    // each press until EndHold (or for ten seconds at most).
    void HoldPresses() {
        std::lock_guard<std::mutex> lock(holdMutex_);
        holding_ = true;
    }
    void EndHold() {
        std::lock_guard<std::mutex> lock(holdMutex_);
        holding_ = false;
        holdEnd_.notify_all();
    }

    // A shown window with the pattern presented, waited for on the screen.
    void ShowPatternWindow(ULONG id, const RECTL& r, const std::string& title) {
        backend_->CreateNativeWindow(id, r, false, title);
        backend_->ShowNativeWindow(id, true);
        int w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
        std::vector<uint32_t> pixels = Pattern(w, h);
        backend_->Present(id, pixels.data(), w, h, RECTL{0, 0, w, h});
        Screenshot shot;
        ASSERT_TRUE(
            WaitForScreen(shot, [&](const Screenshot& s) { return s.AtApi(r.xLeft, r.yTop - 1) == PatternAt(0, 0); }));
    }
    // Shows and activates a window, and waits until it has the focus.
    void ActivatePatternWindow(ULONG id, const RECTL& r) {
        ShowPatternWindow(id, r, "focus");
        backend_->RaiseNativeWindow(id, true);
        ASSERT_TRUE(WaitUntil([&] {
            for (const FocusRecord& f : sink_.focus())
                if (f == FocusRecord{id, true}) return true;
            return false;
        }));
    }

    static testsupport::Xvfb* server_;
    std::mutex holdMutex_;
    std::condition_variable holdEnd_;
    bool holding_ = false;
    RecordingSink sink_;
    std::unique_ptr<display::Backend> backend_;
};

testsupport::Xvfb* SdlBackendTest::server_ = nullptr;

TEST_F(SdlBackendTest, PresentedPixelsAppearAtTheWindowsPlaceOnTheScreen) {
    SIZEL screen = backend_->ScreenSize();
    EXPECT_EQ(screen.cx, kScreenW);
    EXPECT_EQ(screen.cy, kScreenH);

    const RECTL r{100, 200, 300, 350};  // 200 by 150, its top row at X's row 674
    const int w = 200, h = 150;
    backend_->CreateNativeWindow(7, r, false, "pattern");
    std::vector<uint32_t> pixels = Pattern(w, h);
    // Presented while hidden: showing it must bring the pixels along.
    backend_->Present(7, pixels.data(), w, h, RECTL{0, 0, w, h});
    backend_->ShowNativeWindow(7, true);

    Screenshot shot;
    bool shown = WaitForScreen(shot, [&](const Screenshot& s) { return s.AtApi(100, 349) == PatternAt(0, 0); });
    ASSERT_TRUE(shown) << std::hex << shot.AtApi(100, 349);
    struct Probe {
        int x, row;  // in the window, from its top left
    } probes[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {57, 91}};
    for (const Probe& p : probes)
        EXPECT_EQ(shot.At(100 + p.x, kScreenH - 350 + p.row), PatternAt(p.x, p.row)) << p.x << "," << p.row;
    // Nothing of it outside the rectangle.
    uint32_t root = shot.At(5, 5);
    EXPECT_EQ(shot.AtApi(99, 275), root);
    EXPECT_EQ(shot.AtApi(300, 275), root);
    EXPECT_EQ(shot.AtApi(150, 350), root);
    EXPECT_EQ(shot.AtApi(150, 199), root);
}

TEST_F(SdlBackendTest, OnlyTheDamagedPartChanges) {
    const RECTL r{400, 300, 464, 364};
    const int w = 64, h = 64;
    ShowPatternWindow(3, r, "damage");

    // Every pixel changes in the buffer, but only (10,20)-(30,40) is
    // declared damaged (window coordinates, origin bottom left).
    std::vector<uint32_t> white(static_cast<size_t>(w) * h, 0x00FFFFFF);
    backend_->Present(3, white.data(), w, h, RECTL{10, 20, 30, 40});

    Screenshot shot;
    auto screenAt = [&](int x, int y) { return shot.AtApi(r.xLeft + x, r.yBottom + y); };
    ASSERT_TRUE(WaitForScreen(shot, [&](const Screenshot&) { return screenAt(10, 20) == 0x00FFFFFFu; }));
    EXPECT_EQ(screenAt(29, 39), 0x00FFFFFFu);
    // The edges just outside keep the pattern: rows count from the top.
    auto patternAt = [&](int x, int y) { return PatternAt(x, h - 1 - y); };
    for (auto [x, y] : {std::pair{9, 20}, {10, 19}, {30, 39}, {29, 40}, {0, 0}, {63, 63}})
        EXPECT_EQ(screenAt(x, y), patternAt(x, y)) << x << "," << y;
}

TEST_F(SdlBackendTest, TheNativeTitleNamesTheWindowForTheDesktop) {
    ShowPatternWindow(5, RECTL{10, 10, 110, 60}, "Moxt first");
    backend_->SetNativeTitle(5, "MOXTII - /tmp/\xC3\x84pfel.txt");
    std::vector<unsigned long> found;
    EXPECT_TRUE(WaitUntil([&] {
        found = testsupport::FindWindowsByName("^MOXTII - /tmp/\xC3\x84pfel\\.txt$");
        return found.size() == 1;
    })) << found.size();
    EXPECT_TRUE(testsupport::FindWindowsByName("^Moxt first$").empty());
}

TEST_F(SdlBackendTest, KeysArriveAsOneDownAndOneUpWithTheirCharacter) {
    ActivatePatternWindow(1, RECTL{200, 200, 400, 400});
    struct Case {
        const char* chord;
        std::vector<KeyRecord> expected;  // the key's own events, modifiers left out
    } cases[] = {
        {"a", {{0, 'a', true, 0}, {0, 'a', false, 0}}},
        {"shift+a", {{0, 'A', true, KC_SHIFT}, {0, 'A', false, KC_SHIFT}}},
        {"ctrl+c", {{0, 'c', true, KC_CTRL}, {0, 'c', false, KC_CTRL}}},
        {"alt+x", {{0, 'x', true, KC_ALT}, {0, 'x', false, KC_ALT}}},
        {"space", {{VK_SPACE, ' ', true, 0}, {VK_SPACE, ' ', false, 0}}},
        {"Return", {{VK_NEWLINE, 0, true, 0}, {VK_NEWLINE, 0, false, 0}}},
        {"KP_Enter", {{VK_ENTER, 0, true, 0}, {VK_ENTER, 0, false, 0}}},
        {"Up", {{VK_UP, 0, true, 0}, {VK_UP, 0, false, 0}}},
        {"Next", {{VK_PAGEDOWN, 0, true, 0}, {VK_PAGEDOWN, 0, false, 0}}},
        {"F5", {{VK_F5, 0, true, 0}, {VK_F5, 0, false, 0}}},
        {"eacute", {{0, 0x82, true, 0}, {0, 0x82, false, 0}}},
        {"EuroSign", {}},
    };
    auto isModifier = [](const KeyRecord& k) { return k.vk == VK_SHIFT || k.vk == VK_CTRL || k.vk == VK_ALT; };
    for (const Case& c : cases) {
        sink_.Clear();
        // F12 closes each case, so a key that must report nothing is seen not to.
        ASSERT_TRUE(testsupport::PressKeys(std::string(c.chord) + " F12"));
        const KeyRecord f12Up{VK_F12, 0, false, 0};
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<KeyRecord> keys = sink_.keys();
            return !keys.empty() && keys.back() == f12Up;
        })) << c.chord;
        // xdotool lets go of the modifiers first: an up carries the state
        // at its own time, so only the downs are compared with their flags.
        std::vector<KeyRecord> own;
        for (KeyRecord k : sink_.keys()) {
            if (isModifier(k) || k.vk == VK_F12) continue;
            if (!k.down) k.kc = 0;
            own.push_back(k);
        }
        std::vector<KeyRecord> expected = c.expected;
        for (KeyRecord& k : expected)
            if (!k.down) k.kc = 0;
        EXPECT_EQ(own, expected) << c.chord;
    }
}

// On a German keyboard AltGr+q types @; left Alt+q stays Alt+q.
TEST_F(SdlBackendTest, AltGrTypesTheCharacterOfTheLayout) {
    ASSERT_EQ(testsupport::RunProgram({"setxkbmap", "de"}), 0);
    ActivatePatternWindow(6, RECTL{200, 200, 400, 400});
    struct Case {
        const char* chord;
        KeyRecord down;
    } cases[] = {
        {"ISO_Level3_Shift+q", {0, '@', true, 0}},
        {"alt+q", {0, 'q', true, KC_ALT}},
        {"y", {0, 'y', true, 0}},  // where US keyboards have z
    };
    for (const Case& c : cases) {
        sink_.Clear();
        ASSERT_TRUE(testsupport::PressKeys(std::string(c.chord) + " F12"));
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<KeyRecord> keys = sink_.keys();
            return !keys.empty() && keys.back().vk == VK_F12 && !keys.back().down;
        })) << c.chord;
        std::vector<KeyRecord> downs;
        for (const KeyRecord& k : sink_.keys())
            if (k.down && k.vk == 0) downs.push_back(k);
        EXPECT_EQ(downs, std::vector<KeyRecord>{c.down}) << c.chord;
    }
    testsupport::RunProgram({"setxkbmap", "us"});
}

TEST_F(SdlBackendTest, MouseInputComesInScreenCoordinates) {
    const RECTL r{500, 100, 700, 300};
    ActivatePatternWindow(2, r);
    // X's (600, 800) is the layer's (600, 1024 - 1 - 800).
    const LONG x = 600, y = kScreenH - 1 - 800;
    struct Case {
        int xButton;
        int apiButton;
    } buttons[] = {{1, 1}, {3, 2}, {2, 3}};
    for (const Case& c : buttons) {
        sink_.Clear();
        ASSERT_TRUE(testsupport::ClickAt(600, 800, c.xButton));
        ASSERT_TRUE(WaitUntil([&] { return sink_.buttons().size() >= 2; })) << "button " << c.xButton;
        EXPECT_EQ(sink_.buttons(), (std::vector<ButtonRecord>{{c.apiButton, true, x, y}, {c.apiButton, false, x, y}}));
    }
    // The wheel: 4 away from the user, 5 towards; sideways 6 left, 7 right.
    sink_.Clear();
    for (int xButton : {4, 5, 6, 7}) ASSERT_TRUE(testsupport::ClickAt(600, 800, xButton));
    ASSERT_TRUE(WaitUntil([&] { return sink_.wheels().size() >= 4; }));
    EXPECT_EQ(sink_.wheels(),
              (std::vector<WheelRecord>{{x, y, 1, false}, {x, y, -1, false}, {x, y, -1, true}, {x, y, 1, true}}));
    EXPECT_TRUE(sink_.buttons().empty());

    // A wheel turn carries the shift keys held when it was made, even when
    // the display thread comes to it only after they went up: held up in
    // a press of button 1 while a key goes down, the wheel turns and the
    // key comes up.
    struct ShiftCase {
        const char* key;
        ULONG kc;
    } shifts[] = {{"shift", KC_SHIFT}, {"ctrl", KC_CTRL}, {"alt", KC_ALT}};
    for (const ShiftCase& c : shifts) {
        SCOPED_TRACE(c.key);
        sink_.Clear();
        sink_.HoldTheNextPress();
        ASSERT_EQ(testsupport::Xdotool({"mousemove", "600", "800", "mousedown", "1", "keydown", c.key, "click", "5",
                                        "keyup", c.key, "mouseup", "1"}),
                  0);
        sink_.LetGoOfThePress();
        ASSERT_TRUE(WaitUntil([&] { return !sink_.wheels().empty() && sink_.buttons().size() >= 2; }));
        EXPECT_EQ(sink_.wheelKc(), std::vector<ULONG>{c.kc});
    }

    // A drag that leaves the window still ends where the button comes up.
    sink_.Clear();
    ASSERT_EQ(
        testsupport::Xdotool({"mousemove", "600", "800", "mousedown", "1", "mousemove", "900", "100", "mouseup", "1"}),
        0);
    ASSERT_TRUE(WaitUntil([&] { return sink_.buttons().size() >= 2; }));
    EXPECT_EQ(sink_.buttons(), (std::vector<ButtonRecord>{{1, true, x, y}, {1, false, 900, kScreenH - 1 - 100}}));
}

TEST_F(SdlBackendTest, EveryPressIsReleasedWhereverTheButtonComesUp) {
    // Each press must be followed by its release, even when the pointer
    // left every window of the program on the way; motions after it hold
    // no button.
    const RECTL r{200, 300, 600, 700}, other{700, 300, 900, 500};
    // The pressed window has the keyboard focus, as after a click in it:
    // SDL captures the pointer for the window with the focus, and without a
    // window manager it gives the focus to each window it shows.
    ShowPatternWindow(3, other, "other");
    ActivatePatternWindow(2, r);
    const LONG px = 400, py = 500;  // inside the first, X's (400, 523)
    const std::string pressX = std::to_string(px), pressY = std::to_string(kScreenH - 1 - py);
    struct Case {
        const char* name;
        bool windowGoes;  // the pressed window is destroyed while the button is held
        bool busy;        // the program still handles the press when the button comes up and the pointer is back
    };
    // (The window gone last: the others press in it.)
    for (const Case& c :
         {Case{"a jump far below the window", false, false}, Case{"a jump while the program is busy", false, true},
          Case{"the window gone meanwhile", true, false}}) {
        SCOPED_TRACE(c.name);
        sink_.Clear();
        if (c.busy) HoldPresses();
        ASSERT_EQ(testsupport::Xdotool({"mousemove", pressX, pressY, "mousedown", "1"}), 0);
        ASSERT_TRUE(WaitUntil([&] { return !sink_.buttons().empty(); })) << "waited for the press";
        if (c.windowGoes) {
            backend_->DestroyNativeWindow(2);
            ASSERT_TRUE(WaitUntil([] { return testsupport::FindWindowsByName("^focus$").empty(); }));
        }
        ASSERT_EQ(testsupport::Xdotool({"mousemove", "900", "950", "mouseup", "1"}), 0);
        // Back over a window of the program: the release has come by then.
        ASSERT_EQ(testsupport::Xdotool({"mousemove", "800", "600", "mousemove", "810", "610"}), 0);
        if (c.busy) {
            // The server has it all (its pointer is back) before the program goes on.
            std::string where;
            ASSERT_TRUE(WaitUntil([&] {
                return testsupport::Xdotool({"getmouselocation"}, &where) == 0 && where.rfind("x:810 y:610 ", 0) == 0;
            })) << where;
            EndHold();
        }
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<MoveRecord> moves = sink_.moves();
            return !moves.empty() && moves.back().x == 810 && moves.back().y == kScreenH - 1 - 610;
        })) << "waited for the motion over the other window";
        std::vector<ButtonRecord> buttons = sink_.buttons();
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0], (ButtonRecord{1, true, px, py}));
        EXPECT_EQ(buttons[1].button, 1);
        EXPECT_FALSE(buttons[1].down);
        if (!c.windowGoes) {
            EXPECT_EQ(buttons[1], (ButtonRecord{1, false, 900, kScreenH - 1 - 950}));
        }
        EXPECT_EQ(sink_.moves().back().held, 0u);
    }
}

TEST_F(SdlBackendTest, TheDesktopsCloseButtonAsksTheLayer) {
    ShowPatternWindow(8, RECTL{100, 100, 300, 200}, "closing");
    std::vector<unsigned long> ids = testsupport::FindWindowsByName("^closing$");
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_TRUE(RequestClose(ids[0]));
    ASSERT_TRUE(WaitUntil([&] { return !sink_.closes().empty(); }));
    EXPECT_EQ(sink_.closes(), std::vector<ULONG>{8});
    // Asking is all: the window stays until the layer destroys it.
    EXPECT_EQ(testsupport::FindWindowsByName("^closing$").size(), 1u);
}

TEST_F(SdlBackendTest, TheDesktopsMovesAndSizesAreReportedButNotTheLayersOwn) {
    ShowPatternWindow(4, RECTL{100, 100, 300, 200}, "moving");
    // The layer moves it: no report comes back for that.
    backend_->SetNativeRect(4, RECTL{150, 500, 350, 600});
    Screenshot shot;
    ASSERT_TRUE(WaitForScreen(shot, [&](const Screenshot& s) { return s.AtApi(150, 599) == PatternAt(0, 0); }));

    std::vector<unsigned long> ids = testsupport::FindWindowsByName("^moving$");
    ASSERT_EQ(ids.size(), 1u);
    std::string xid = std::to_string(ids[0]);
    // X moves it to (400, 300) from the top left: 100 high, its top edge at
    // the layer's 1024 - 300.
    ASSERT_EQ(testsupport::Xdotool({"windowmove", "--sync", xid, "400", "300"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !sink_.rects().empty(); }));
    ASSERT_EQ(sink_.rects().size(), 1u);
    RECTL moved = sink_.rects()[0].rect;
    EXPECT_EQ(sink_.rects()[0].id, 4u);
    EXPECT_EQ((std::vector<LONG>{moved.xLeft, moved.yBottom, moved.xRight, moved.yTop}),
              (std::vector<LONG>{400, 624, 600, 724}));

    // Resized from X: the top left corner stays, so the layer's bottom moves.
    ASSERT_EQ(testsupport::Xdotool({"windowsize", "--sync", xid, "250", "120"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return sink_.rects().size() >= 2; }));
    RECTL sized = sink_.rects().back().rect;
    EXPECT_EQ((std::vector<LONG>{sized.xLeft, sized.yBottom, sized.xRight, sized.yTop}),
              (std::vector<LONG>{400, 604, 650, 724}));
}

TEST_F(SdlBackendTest, AWindowUnmappedAndMappedAgainByTheDesktopIsNotMinimized) {
    // A window manager that starts takes the shown windows into its frames:
    // it unmaps each and maps it again, which SDL reports as a minimize and
    // a restore. Nothing marked it minimized: the layer, told so, would
    // minimize the window for real.
    ShowPatternWindow(70, RECTL{100, 400, 400, 700}, "framed");
    std::vector<unsigned long> ids = testsupport::FindWindowsByName("^framed$");
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_TRUE(UnmapAndMapAgain(ids[0]));
    // The restore reported for the map comes after the report of the
    // unmap; once it is there, so would a minimize be.
    ASSERT_TRUE(WaitUntil([&] {
        for (const MinimizeRecord& m : sink_.minimized())
            if (m == MinimizeRecord{70, false}) return true;
        return false;
    })) << "waited for the window to be reported shown again";
    for (const MinimizeRecord& m : sink_.minimized()) EXPECT_FALSE(m.minimized) << "reported minimized";
}

TEST_F(SdlBackendTest, AWindowWhoseMapTheWindowManagerLostStillShows) {
    // SDL waits until X reports a shown window mapped, which with a window
    // manager only that one does: the display must go on without it, and
    // the window show once the map is asked again.
    void* wm = StartLosingWindowManager();
    ASSERT_NE(wm, nullptr);
    const RECTL r{100, 400, 300, 600};
    backend_->CreateNativeWindow(21, r, false, "lost");
    backend_->ShowNativeWindow(21, true);
    std::vector<uint32_t> pixels = Pattern(200, 200);
    backend_->Present(21, pixels.data(), 200, 200, RECTL{0, 0, 200, 200});
    Screenshot shot;
    const bool shown = WaitForScreen(shot, [&](const Screenshot& s) { return s.AtApi(100, 599) == PatternAt(0, 0); });
    // (Maps the lost window, which frees a display thread still waiting.)
    StopLosingWindowManager(wm);
    EXPECT_TRUE(shown) << "waited for the window with its pixels on the screen";
}

TEST_F(SdlBackendTest, ActivationMovesTheFocusAndMenusStayOnTop) {
    const RECTL a{100, 400, 400, 700}, b{250, 300, 550, 600}, menu{300, 450, 360, 650};
    ShowPatternWindow(10, a, "A");
    ShowPatternWindow(11, b, "B");  // shown last, so above A
    backend_->CreateNativeWindow(12, menu, true, "");
    std::vector<uint32_t> menuPixels(60 * 200, 0x0000FF00);
    backend_->Present(12, menuPixels.data(), 60, 200, RECTL{0, 0, 60, 200});
    backend_->ShowNativeWindow(12, true);

    backend_->RaiseNativeWindow(11, true);
    ASSERT_TRUE(WaitUntil([] { return HasKeyboard("B"); }));
    backend_->RaiseNativeWindow(10, true);
    ASSERT_TRUE(WaitUntil([] { return HasKeyboard("A"); }));
    // The keyboard moved between two of the program's windows: no loss,
    // which means the keyboard left the program.
    for (const FocusRecord& f : sink_.focus()) EXPECT_TRUE(f.gained) << "a loss reported for " << f.id;

    // A came to the top over B; the menu is still above A.
    Screenshot shot;
    auto aAt = [&](LONG x, LONG y) { return PatternAt(x - a.xLeft, a.yTop - 1 - y); };
    ASSERT_TRUE(WaitForScreen(shot, [&](const Screenshot& s) { return s.AtApi(380, 550) == aAt(380, 550); }));
    EXPECT_EQ(shot.AtApi(320, 500), 0x0000FF00u);
    EXPECT_EQ(shot.AtApi(359, 649), 0x0000FF00u);
    EXPECT_EQ(shot.AtApi(360, 550), aAt(360, 550));
}

TEST_F(SdlBackendTest, TheLayerHearsOnlyOfTheKeyboardMovesThatOthersMake) {
    // Without a window manager the backend gives the keyboard itself, and
    // X reports each move after the layer may have moved on (a click
    // handled meanwhile): the layer, which asked for them, hears of none,
    // least of all of one it has since moved away from.
    ShowPatternWindow(50, RECTL{100, 400, 400, 700}, "A");
    ShowPatternWindow(51, RECTL{500, 400, 800, 700}, "B");
    ASSERT_TRUE(WaitUntil([] { return HasKeyboard("B"); })) << "SDL gives the window it shows the keyboard";
    sink_.Clear();
    backend_->RaiseNativeWindow(50, true);
    backend_->RaiseNativeWindow(51, true);
    backend_->RaiseNativeWindow(50, true);
    backend_->RaiseNativeWindow(51, true);
    ASSERT_TRUE(WaitUntil([] { return HasKeyboard("B"); }));

    // Another program's move is the desktop's: the layer hears of it, and
    // of nothing before it.
    std::vector<unsigned long> a = testsupport::FindWindowsByName("^A$");
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(testsupport::Xdotool({"windowfocus", std::to_string(a.front())}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !sink_.focus().empty(); })) << "waited for the report of A's gain";
    EXPECT_EQ(sink_.focus(), (std::vector<FocusRecord>{{50, true}}));

    // Hiding the window that has the keyboard is the program's own move
    // too: X takes the keyboard from it, and the layer hears of no loss
    // (reported before a click in B that comes after it).
    sink_.Clear();
    backend_->ShowNativeWindow(50, false);
    ASSERT_TRUE(WaitUntil([] { return !HasKeyboard("A"); }));
    ASSERT_TRUE(testsupport::ClickAt(650, kScreenH - 550));
    ASSERT_TRUE(WaitUntil([&] { return sink_.buttons().size() >= 2; })) << "waited for the click in B";
    EXPECT_EQ(sink_.focus(), std::vector<FocusRecord>{});
}

TEST_F(SdlBackendTest, TheKeyboardStaysWithItsWindowWhileAMenuComesAndGoes) {
    ActivatePatternWindow(30, RECTL{100, 100, 400, 400});
    backend_->CreateNativeWindow(31, RECTL{150, 200, 250, 350}, true, "");
    std::vector<uint32_t> menuPixels(100 * 150, 0x000000FF);
    backend_->Present(31, menuPixels.data(), 100, 150, RECTL{0, 0, 100, 150});
    backend_->ShowNativeWindow(31, true);
    Screenshot shot;
    ASSERT_TRUE(WaitForScreen(shot, [](const Screenshot& s) { return s.AtApi(150, 349) == 0x000000FFu; }));
    backend_->ShowNativeWindow(31, false);
    ASSERT_TRUE(WaitForScreen(shot, [](const Screenshot& s) { return s.AtApi(150, 349) != 0x000000FFu; }));

    sink_.Clear();
    ASSERT_TRUE(testsupport::PressKeys("b"));
    EXPECT_TRUE(WaitUntil([&] { return sink_.keys().size() >= 2; })) << "the key went nowhere";
}

TEST_F(SdlBackendTest, AKeyReleasedAndPressedAgainRightAfterAMenuShowsIsTyped) {
    // A menu handed the keyboard back; SDL's own release and press of the
    // keys held then are no input, but the user's are, however quick (a
    // menu's letter typed twice, the second right after the first).
    ActivatePatternWindow(32, RECTL{100, 100, 400, 400});
    backend_->CreateNativeWindow(33, RECTL{150, 200, 250, 350}, true, "");
    std::vector<uint32_t> menuPixels(100 * 150, 0x000000FF);
    backend_->Present(33, menuPixels.data(), 100, 150, RECTL{0, 0, 100, 150});
    sink_.Clear();
    ASSERT_EQ(testsupport::Xdotool({"keydown", "h"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !sink_.keys().empty(); })) << "waited for h down";
    backend_->ShowNativeWindow(33, true);
    ASSERT_EQ(testsupport::Xdotool({"keyup", "h", "keydown", "h", "keyup", "h"}), 0);
    // Down, up, down, up: the last release comes once the menu's moment
    // is over at the latest.
    auto typedTwice = [&] {
        std::vector<KeyRecord> keys = sink_.keys();
        return keys.size() == 4 && keys[0].down && !keys[1].down && keys[2].down && !keys[3].down;
    };
    EXPECT_TRUE(WaitUntil(typedTwice)) << "h typed twice; the layer heard " << ::testing::PrintToString(sink_.keys());
}

TEST_F(SdlBackendTest, AKeyHeldWhileTheKeyboardMovesComesToTheNewWindowAsAlreadyDown) {
    // Alt held in one window, the keyboard moved to another (as when Alt+F4
    // closes a dialog): the window now having the keyboard hears Alt down
    // again, but as a key that was down before it came; its release is not
    // a lone Alt of that window.
    const RECTL a{100, 400, 400, 700}, b{500, 400, 800, 700};
    ShowPatternWindow(40, a, "A");
    ShowPatternWindow(41, b, "B");
    backend_->RaiseNativeWindow(40, true);
    ASSERT_TRUE(WaitUntil([] { return HasKeyboard("A"); }));
    sink_.Clear();
    ASSERT_EQ(testsupport::Xdotool({"keydown", "alt"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !sink_.keys().empty(); })) << "waited for Alt down in A";
    EXPECT_EQ(sink_.keys().front(), (KeyRecord{VK_ALT, 0, true, KC_ALT}));
    backend_->RaiseNativeWindow(41, true);
    ASSERT_TRUE(WaitUntil([] { return HasKeyboard("B"); })) << "waited for B to have the keyboard";
    ASSERT_EQ(testsupport::Xdotool({"keyup", "alt"}), 0);
    ASSERT_TRUE(WaitUntil([&] {
        auto k = sink_.keys();
        return !k.empty() && k.back().vk == VK_ALT && !k.back().down;
    })) << "waited for Alt up";
    // Every down of Alt after the first is one of a key already held.
    std::vector<KeyRecord> keys = sink_.keys();
    for (size_t i = 1; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        if (keys[i].down) {
            EXPECT_TRUE(keys[i].kc & KC_PREVDOWN) << keys[i];
        }
    }
}

TEST_F(SdlBackendTest, ClipboardKeepsTextAndAnswersInsideTheSink) {
    backend_->SetClipboardText("Moxt \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(backend_->GetClipboardText(), "Moxt \xC3\xA9t\xC3\xA9");

    // From inside a sink call (the display thread), a waiting call must not
    // wait for itself, and must see what was asked before it.
    auto inside = std::make_shared<std::string>();
    sink_.onFocus = [this, inside](ULONG, bool gained) {
        if (!gained || !inside->empty()) return;
        backend_->SetClipboardText("from the sink");
        *inside = backend_->GetClipboardText();
    };
    ActivatePatternWindow(20, RECTL{600, 600, 700, 700});
    EXPECT_EQ(*inside, "from the sink");
}

// Windows come and go on the display thread while other threads keep
// asking for work: no request may reach a window X has already destroyed
// (Xlib ends the whole program on such an error).
TEST_F(SdlBackendTest, WindowsComeAndGoWhileOtherThreadsKeepPosting) {
    ShowPatternWindow(40, RECTL{0, 0, 64, 64}, "steady");
    std::atomic<bool> done{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t)
        posters.emplace_back([&, t] {
            while (!done) {
                backend_->SetNativeTitle(40, "steady " + std::to_string(t));
                std::this_thread::sleep_for(std::chrono::microseconds(300 * (t + 1)));
            }
        });
    std::vector<uint32_t> pixels(32 * 32, 0x00FF00FFu);
    for (ULONG id = 100; id < 400; ++id) {
        const LONG x = 200 + static_cast<LONG>(id % 50);
        const RECTL r{x, 200, x + 32, 232};
        backend_->CreateNativeWindow(id, r, id % 2 == 0, "");
        backend_->ShowNativeWindow(id, true);
        backend_->Present(id, pixels.data(), 32, 32, RECTL{0, 0, 32, 32});
        std::this_thread::sleep_for(std::chrono::microseconds(100 * (id % 7)));
        backend_->DestroyNativeWindow(id);
    }
    done = true;
    for (std::thread& t : posters) t.join();
    // Still alive, and still drawing.
    ShowPatternWindow(41, RECTL{300, 300, 364, 364}, "after");
}

// MOXTII_SCALE=2: the layer's pixels are shown twice as large, and what
// the desktop says is told in the layer's pixels.
class ScaledSdlBackendTest : public SdlBackendTest {
protected:
    void SetUp() override {
        setenv("MOXTII_SCALE", "2", 1);
        SdlBackendTest::SetUp();
    }
    void TearDown() override {
        SdlBackendTest::TearDown();
        unsetenv("MOXTII_SCALE");
    }
};

TEST_F(ScaledSdlBackendTest, EachLayerPixelIsATwoByTwoBlockAndTheDesktopIsToldBackInLayerPixels) {
    SIZEL screen = backend_->ScreenSize();
    EXPECT_EQ(screen.cx, kScreenW / 2);
    EXPECT_EQ(screen.cy, kScreenH / 2);
    const LONG layerH = kScreenH / 2;

    // 200 by 150 of the layer's pixels with its top at the layer's 350:
    // 400 by 300 on the screen from X's (200, 2 * (512 - 350)).
    const RECTL r{100, 200, 300, 350};
    const int w = 200, h = 150, left = 200, top = 324;
    backend_->CreateNativeWindow(5, r, false, "scaled");
    backend_->ShowNativeWindow(5, true);
    std::vector<uint32_t> pixels = Pattern(w, h);
    backend_->Present(5, pixels.data(), w, h, RECTL{0, 0, w, h});
    Screenshot shot;
    ASSERT_TRUE(WaitForScreen(
        shot, [&](const Screenshot& s) { return s.At(left + 2 * w - 1, top + 2 * h - 1) == PatternAt(w - 1, h - 1); }));
    struct Probe {
        int x, row;  // in the window, from its top left, in the layer's pixels
    } probes[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {57, 91}};
    for (const Probe& p : probes)
        for (int dx = 0; dx < 2; ++dx)
            for (int dy = 0; dy < 2; ++dy)
                EXPECT_EQ(shot.At(left + 2 * p.x + dx, top + 2 * p.row + dy), PatternAt(p.x, p.row))
                    << p.x << "," << p.row << " +" << dx << "," << dy;
    const uint32_t root = shot.At(5, 5);
    EXPECT_EQ(shot.At(left - 1, top + 100), root);
    EXPECT_EQ(shot.At(left + 2 * w, top + 100), root);
    EXPECT_EQ(shot.At(left + 100, top - 1), root);
    EXPECT_EQ(shot.At(left + 100, top + 2 * h), root);

    // A click on the screen is the layer pixel under it: X's (401, 501) and
    // (400, 500) are both the layer's (200, 512 - 1 - 250).
    backend_->RaiseNativeWindow(5, true);
    ASSERT_TRUE(WaitUntil([&] {
        for (const FocusRecord& f : sink_.focus())
            if (f == FocusRecord{5, true}) return true;
        return false;
    }));
    for (auto [x, y] : {std::pair{401, 501}, {400, 500}}) {
        sink_.Clear();
        ASSERT_TRUE(testsupport::ClickAt(x, y));
        ASSERT_TRUE(WaitUntil([&] { return sink_.buttons().size() >= 2; }));
        EXPECT_EQ(sink_.buttons(),
                  (std::vector<ButtonRecord>{{1, true, 200, layerH - 1 - 250}, {1, false, 200, layerH - 1 - 250}}))
            << "X's " << x << "," << y;
    }

    // The desktop moves it to X's (400, 300): the layer's (200, 150) from
    // the top, 150 high.
    std::vector<unsigned long> ids = testsupport::FindWindowsByName("^scaled$");
    ASSERT_EQ(ids.size(), 1u);
    sink_.Clear();
    ASSERT_EQ(testsupport::Xdotool({"windowmove", "--sync", std::to_string(ids[0]), "400", "300"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !sink_.rects().empty(); }));
    RECTL moved = sink_.rects().back().rect;
    EXPECT_EQ((std::vector<LONG>{moved.xLeft, moved.yBottom, moved.xRight, moved.yTop}),
              (std::vector<LONG>{200, layerH - 150 - 150, 400, layerH - 150}));

    // Between two layer pixels, at X's (401, 301), it is where the layer
    // puts it already: the layer's answer to the move leaves it there.
    sink_.Clear();
    ASSERT_EQ(testsupport::Xdotool({"windowmove", "--sync", std::to_string(ids[0]), "401", "301"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !sink_.rects().empty(); }));
    moved = sink_.rects().back().rect;
    EXPECT_EQ((std::vector<LONG>{moved.xLeft, moved.yTop}), (std::vector<LONG>{200, layerH - 150}));
    backend_->SetNativeRect(5, moved);
    backend_->Present(5, pixels.data(), w, h, RECTL{0, 0, w, h});
    ASSERT_TRUE(WaitForScreen(shot, [&](const Screenshot& s) {
        return s.At(401 + 2 * w - 1, 301 + 2 * h - 1) == PatternAt(w - 1, h - 1);
    })) << "the window stays at X's (401, 301)";
    EXPECT_EQ(shot.At(401, 301), PatternAt(0, 0));
}

// No X server: Open says so at once instead of crashing or waiting, and a
// later Open on a good display still works.
// One native window alone, on SDL of the test's own thread: the reports SDL
// and X give it are replayed in the orders a loaded desktop delivers them.
class NativeWindowTest : public SdlBackendTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_->running()) << server_->error();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ =
            std::make_unique<display::sdl::NativeWindow>(60, false, std::make_shared<display::sdl::StagingBuffer>());
        ASSERT_TRUE(window_->Create(SDL_Rect{100, 100, 300, 200}, "native", nullptr));
    }
    void TearDown() override {
        window_.reset();
        SDL_Quit();
    }
    std::unique_ptr<display::sdl::NativeWindow> window_;
};

TEST_F(NativeWindowTest, LateEchoesOfTheLayersOwnStepsAreNotTheDesktops) {
    // A drag's steps given in quick succession: SDL reports each at once,
    // and X's notifications of the older ones may come after the newer.
    const SDL_Rect steps[] = {{100, 100, 330, 220}, {100, 100, 360, 240}, {90, 80, 390, 260}};
    for (const SDL_Rect& r : steps) window_->SetRect(r);
    struct Report {
        bool size;  // else a place
        int a, b;
    };
    const Report echoes[] = {{true, 330, 220}, {true, 360, 240}, {true, 390, 260}, {false, 90, 80},
                             {true, 330, 220}, {true, 360, 240}, {true, 390, 260}, {false, 90, 80}};
    SDL_Rect rect{};
    for (const Report& e : echoes) {
        SCOPED_TRACE(std::string(e.size ? "size " : "place ") + std::to_string(e.a) + "," + std::to_string(e.b));
        bool desktops = e.size ? window_->DesktopResized(e.a, e.b, rect) : window_->DesktopMoved(e.a, e.b, rect);
        EXPECT_FALSE(desktops) << "an echo of the layer's own step was taken for the desktop's";
    }
    // The desktop's own change is still reported, from the last step asked.
    ASSERT_TRUE(window_->DesktopResized(400, 300, rect));
    EXPECT_EQ((std::vector<int>{rect.x, rect.y, rect.w, rect.h}), (std::vector<int>{90, 80, 400, 300}));
    ASSERT_TRUE(window_->DesktopMoved(10, 20, rect));
    EXPECT_EQ((std::vector<int>{rect.x, rect.y, rect.w, rect.h}), (std::vector<int>{10, 20, 400, 300}));
}

// Threads that wait until it goes: started before the address space is
// limited, they take the stacks of ended threads that the C library keeps
// for reuse, so that the next thread needs a stack of its own.
class StackHolders {
public:
    StackHolders() {
        for (int i = 0; i < 16; ++i)
            threads_.emplace_back([this] {
                std::unique_lock<std::mutex> lock(mutex_);
                released_.wait(lock, [this] { return done_; });
            });
    }
    ~StackHolders() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        released_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false;
    std::vector<std::thread> threads_;
};

// With the address space used up, a thread cannot be started: the display
// says so instead of ending the process, and a window shown then still
// shows. Each case runs in a child whose limit leaves a few MiB, less than
// one thread's stack.
TEST(SdlBackendWithoutAThreadToSpare, OpenFailsWithAReasonAndAWindowShownStillShows) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own memory cannot live under an address space limit this close";
#endif
    testsupport::Xvfb server;
    ASSERT_TRUE(server.Start(640, 480)) << server.error();
    setenv("DISPLAY", server.display().c_str(), 1);
    constexpr unsigned long long kHeadroom = 4ull << 20;

    oschild::ChildEnd open = oschild::RunInChild([] {
        RecordingSink sink;
        auto backend = display::CreateSdlBackend();
        StackHolders holders;
        if (!oschild::LowerLimit(RLIMIT_AS, oschild::StatusBytes("VmSize") + kHeadroom)) return 10;
        if (backend->Open(&sink)) return 11;
        const std::string why = static_cast<display::sdl::SdlBackend*>(backend.get())->OpenError();
        return why.find("thread") != std::string::npos ? 0 : 12;
    });
    EXPECT_EQ(open.exitCode, 0) << "signal " << open.signal << " (0: none; exit code 125: an exception)";

    oschild::ChildEnd show = oschild::RunInChild([] {
        RecordingSink sink;
        auto backend = display::CreateSdlBackend();
        if (!backend->Open(&sink)) return 10;
        const RECTL r{100, 100, 300, 300};
        backend->CreateNativeWindow(5, r, false, "spare");
        struct rlimit before {};
        getrlimit(RLIMIT_AS, &before);
        StackHolders holders;
        if (!oschild::LowerLimit(RLIMIT_AS, oschild::StatusBytes("VmSize") + kHeadroom)) return 11;
        backend->ShowNativeWindow(5, true);
        // Without a window manager the shown window gets the keyboard.
        const bool focused = WaitUntil([&] {
            for (const FocusRecord& f : sink.focus())
                if (f == FocusRecord{5, true}) return true;
            return false;
        });
        setrlimit(RLIMIT_AS, &before);
        if (!focused) return 12;
        std::vector<uint32_t> pixels = Pattern(200, 200);
        backend->Present(5, pixels.data(), 200, 200, RECTL{0, 0, 200, 200});
        Screenshot shot;
        const bool shown =
            WaitForScreen(shot, [](const Screenshot& s) { return s.AtApi(100, 299) == PatternAt(0, 0); });
        backend->Close();
        return shown ? 0 : 13;
    });
    EXPECT_EQ(show.exitCode, 0) << "signal " << show.signal << " (0: none; exit code 125: an exception)";
}

TEST(SdlBackendWithoutDisplay, OpenFailsAndALaterOpenWorks) {
    testsupport::Xvfb server;
    ASSERT_TRUE(server.Start(640, 480)) << server.error();
    std::string good = server.display();
    RecordingSink sink;
    std::string missing = ":4711";
    while (access(("/tmp/.X11-unix/X" + missing.substr(1)).c_str(), F_OK) == 0) missing += "1";
    for (const char* value : {static_cast<const char*>(nullptr), missing.c_str()}) {
        if (value)
            setenv("DISPLAY", value, 1);
        else
            unsetenv("DISPLAY");
        auto backend = display::CreateSdlBackend();
        EXPECT_FALSE(backend->Open(&sink)) << (value ? value : "DISPLAY unset");
        EXPECT_FALSE(static_cast<display::sdl::SdlBackend*>(backend.get())->OpenError().empty());
    }
    setenv("DISPLAY", good.c_str(), 1);
    auto backend = display::CreateSdlBackend();
    ASSERT_TRUE(backend->Open(&sink));
    EXPECT_EQ(backend->ScreenSize().cx, 640);
    backend->Close();
}

}  // namespace
