/*
 * Drives the program from inside the test's own process: the constructor resets the global
 * records, runs MoxtMain on a thread and waits for something a test can work with. The free
 * helpers then play the user, putting keys into the layer and polling through WaitUntil until the
 * effect shows. The two threads share running_, an atomic cleared after exitCode_ is written.
 * Since the records and the layer belong to the whole process, one run must end before the next
 * begins.
 */
#include "support/ProgramRun.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/AppState.h"
#include "app/Startup.h"
#include "search/SearchEngine.h"
#include "settings/DisplaySettings.h"
#include "view/Scrolling.h"
#include "view/ViewState.h"

namespace testsupport {

ProgramRun::ProgramRun(std::vector<std::string> args) : args_(std::move(args)) {
    layer_testing::UseHeadlessDisplay();
    // Each run starts as a new process of the program would: its records
    // as they are before main. (The profile is the test's own: the tests'
    // main gives each test a folder.)
    ViewState = ViewStateRecord{};
    ScrollMapping = ScrollMappingRecord{};
    SearchState = SearchStateRecord{};
    DisplaySettings = DisplaySettingsRecord{};
    HexFontAttrs = FATTRS{};
    // Must come before argv_ is filled: a later insert could move the strings and leave its
    // pointers dangling.
    args_.insert(args_.begin(), "moxtii");
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    // Set before the thread starts, or a program that ends at once could have its false
    // overwritten.
    running_ = true;
    thread_ = std::thread([this] {
        // The exit code is stored first, so whoever sees running_ false can read it.
        exitCode_ = MoxtMain(static_cast<int>(args_.size()), argv_.data());
        running_ = false;
    });
    // A box may come up before the main window, or the program may end at once, so either also
    // ends the wait.
    WaitUntil([this] { return !running_ || WinIsWindowVisible(Frame()) || layer_testing::CurrentMessageBox().hwnd; },
              10000);
    layer_testing::WaitIdle();
}

ProgramRun::~ProgramRun() {
    if (running_) {
        // Dismiss whatever box may be up, then close.
        for (int i = 0; i < 5 && layer_testing::CurrentMessageBox().hwnd; ++i) DismissMessageBox();
        Close();
    }
    // Needed even if the program ended by itself, as destroying a joinable std::thread terminates
    // the process. This join has no time limit, unlike Close.
    if (thread_.joinable()) thread_.join();
    layer_testing::ResetLayer();
}

int ProgramRun::Close(int timeoutMs) {
    if (running_ && Client()) WinPostMsg(Client(), WM_CLOSE, 0, 0);
    return WaitForExit(timeoutMs);
}

int ProgramRun::WaitForExit(int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running_ && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The thread is left running and unjoined here, so a later call can wait again.
    if (running_) return -1;
    if (thread_.joinable()) thread_.join();
    return exitCode_;
}

HWND ProgramRun::Frame() const {
    HWND windows[64];
    // Clamped because the count returned may exceed the 64 handles the array holds.
    ULONG n = std::min<ULONG>(WinQueryTopLevelWindows(windows, 64), 64);
    char cls[16];
    for (ULONG i = 0; i < n; ++i) {
        if (!WinWindowFromID(windows[i], FID_CLIENT)) continue;
        HWND client = WinWindowFromID(windows[i], FID_CLIENT);
        if (WinQueryClassName(client, sizeof cls, cls) && std::string(cls) == "CLIENT") return windows[i];
    }
    return 0;
}

HWND ProgramRun::Client() const { return WinWindowFromID(Frame(), FID_CLIENT); }

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        layer_testing::WaitIdle(50);
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, so that even a timeout of 0 tests pred once.
    return pred();
}

layer_testing::MessageBoxInfo WaitForMessageBox(int timeoutMs) {
    layer_testing::MessageBoxInfo info;
    // Shown is not yet ready: keys reach it once it is the active window.
    WaitUntil(
        [&] {
            info = layer_testing::CurrentMessageBox();
            return info.hwnd != 0 && WinQueryActiveWindow(HWND_DESKTOP) == info.hwnd;
        },
        timeoutMs);
    // After a timeout this is the last look taken, which may be a box that never became active.
    return info;
}

bool DismissMessageBox(int timeoutMs) {
    layer_testing::MessageBoxInfo info = WaitForMessageBox(timeoutMs);
    if (!info.hwnd) return false;
    layer_testing::PressKey(VK_NEWLINE);
    // This wait has its own timeoutMs, so the whole call can take about twice that.
    if (!WaitUntil([&] { return !WinIsWindow(0, info.hwnd); }, timeoutMs)) return false;
    // The box is gone before the thread that showed it goes on: let it.
    layer_testing::WaitIdle();
    return true;
}

void PressAltLetter(char letter) {
    layer_testing::InjectKey(VK_ALT, true, KC_ALT);
    layer_testing::InjectChar(letter, KC_ALT);
    layer_testing::InjectKey(VK_ALT, false, 0);
    layer_testing::WaitIdle();
}

HWND FindTopLevel(const std::string& text) {
    for (HWND h : layer_testing::TopLevelWindows())
        if (WindowText(h) == text) return h;
    return 0;
}

std::string WindowText(HWND hwnd) {
    char buffer[1024];
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    return buffer;
}

std::string TempDir() {
    static std::string dir = [] {
        char pattern[] = "/tmp/moxtii-test-XXXXXX";
        std::string d = mkdtemp(pattern);
        // The exit handler cannot capture, hence the statics. Built before the handler is
        // registered, keep is destroyed only after it has run.
        static std::string keep = d;
        static pid_t owner = getpid();
        // A forked child that exits leaves the folder to its parent.
        std::atexit([] {
            if (getpid() == owner) std::filesystem::remove_all(keep);
        });
        return d;
    }();
    return dir;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = TempDir() + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace testsupport
