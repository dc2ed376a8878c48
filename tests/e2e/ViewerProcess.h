// The real program, build/moxtii, run as its own process on a private X
// server, driven with xdotool and looked at in screenshots.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api.h"
#include "support/Xvfb.h"

namespace e2e {

// How long an end-to-end test waits for what it expects; sanitizer builds
// run the program several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kWaitMs = 40000;
#else
constexpr int kWaitMs = 10000;
#endif

// Polls the condition until it holds; false after the timeout.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs);

// Gives one case of a test that runs several in turn (a launch of the
// program, an attempt) the watchdog's whole limit, under the case's name.
// Without it a test of several launches could outlast the limit on a
// loaded machine while nothing hangs.
void StartCase(const std::string& what);

// How the program is started, when not as build/moxtii from the test's
// current folder and environment.
struct Launch {
    std::string program;                   // the executable; "" for build/moxtii
    std::string workingDir;                // its current folder; "" for the test's
    std::vector<std::string> environment;  // "NAME=value" entries that replace the test's
    // SIGTERM, SIGHUP and SIGINT start at their default actions, except
    // these, which the program inherits ignored (as from nohup or a
    // shell's background job).
    std::vector<int> ignoredSignals;
};

class ViewerProcess {
public:
    // Starts the program with its arguments on the display in DISPLAY, with
    // its profile under configHome, and waits until a window whose name
    // matches titlePattern is shown and a window of the program has the
    // keyboard (so that the keys a test types next reach it). When either
    // does not come, Started() is false and the test has failed, saying
    // what it waited for.
    ViewerProcess(const std::vector<std::string>& args, const std::string& configHome, const std::string& titlePattern,
                  const Launch& launch = {});
    ~ViewerProcess();
    bool Started() const { return window_ != 0; }
    // Closes the program through File / Close and Exit and returns its exit
    // code (-1 after the timeout, when it is killed).
    int CloseByMenu(int timeoutMs = kWaitMs);
    // The exit code, or -1 after the timeout or when a signal ended it.
    int WaitForExit(int timeoutMs);
    bool Signal(int signalNumber) const;
    pid_t pid() const { return pid_; }
    // What the program wrote on standard error.
    std::string ErrorOutput() const;
    // The most memory the program held at once, in KiB (once it has exited).
    long PeakKiB() const { return peakKiB_; }

private:
    static int runs_;
    std::string errorLog_;
    pid_t pid_ = -1;
    long peakKiB_ = 0;
    unsigned long window_ = 0;
};

// A pixel pattern: width * height pixels, top row first.
struct Pattern {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Text as the viewer draws it: hex mode's "System Monospaced" 8 by 16 or
// text mode's default font, black on white.
Pattern RenderHexText(const std::string& text);
Pattern RenderDefaultText(const std::string& text);
// Text in a font as the viewer's text mode draws it (a row's line height,
// external leading included), black on white.
Pattern RenderText(const std::string& text, const FATTRS& font);

// Characters in the 8 by 16 strike of Terminus as FreeType alone draws
// them, not through the layer: black on white, one 8-pixel cell each, the
// baseline 12 rows down; every pixel a scale by scale block.
Pattern RenderTerminusDirectly(const std::u32string& text, int scale = 1);

// A pattern with every pixel a scale by scale block.
Pattern Scaled(const Pattern& pattern, int scale);

// The hex row of 16 bytes at an offset, as the viewer writes it.
std::string HexRow(unsigned offset, const std::string& bytes);

// Where the pattern stands in the screenshot (X coordinates of its top-left
// corner), or false.
bool FindPattern(const testsupport::Screenshot& shot, const Pattern& pattern, int* x, int* yFromTop);

// Writes one entry of the user profile kept in the folder config, as
// another program of the user would; the test's own profile folder is
// set again afterwards, so that no later write reaches the user's home.
bool WriteProfileEntryIn(const std::string& config, const char* app, const char* key, const void* data, ULONG size);

// The pattern of the main window's name while it shows the file:
// "^MOXTII - PATH$".
std::string ShowingFile(const std::string& path);

// The name of the first window whose name matches pattern, "" when none does.
std::string ShownName(const std::string& pattern);

// Saves the screen as TMPDIR/moxtii-e2e-<what>.png, for a look after a run.
void SaveScreen(const std::string& what);

// Waits until a window with a name matching pattern exists.
bool WaitForWindow(const std::string& pattern, int timeoutMs = kWaitMs);
// Takes a screenshot after the screen has stopped changing.
testsupport::Screenshot SettledScreenshot();
// Waits until the screen is no longer `before`, then until it has settled
// (a repaint after a key, a panel opened); the settled screen in *after.
// The failure names what was waited for.
::testing::AssertionResult ScreenChangesFrom(const testsupport::Screenshot& before, const std::string& what,
                                             testsupport::Screenshot* after = nullptr, int timeoutMs = kWaitMs);

// The window that has the keyboard (X's input focus), 0 when none has.
unsigned long KeyboardWindow();
// The process that shows the window (its _NET_WM_PID), -1 when it does not say.
pid_t WindowPid(unsigned long window);
// Waits until the keyboard is with a window whose name matches the pattern:
// a dialog shown and active, or the main window again once a dialog has
// closed. Keys typed next go there.
::testing::AssertionResult KeyboardGoesTo(const std::string& pattern, int timeoutMs = kWaitMs);
// Takes screenshots until the pattern is in one (true, with its place and
// the screenshot) or the time is over (false).
bool WaitForPattern(const Pattern& pattern, int* x, int* yFromTop, int timeoutMs = kWaitMs,
                    testsupport::Screenshot* shot = nullptr);

// Where a window is and how big, in X's pixels; false when xdotool cannot say.
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};
bool QueryWindowGeometry(unsigned long window, WindowGeometry* geometry);

}  // namespace e2e
