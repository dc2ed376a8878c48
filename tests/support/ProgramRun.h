// Runs the real program entry on a thread of its own, on the headless
// display, so that a test can drive it with input and look at its windows.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "api.h"
#include "api/testing.h"

namespace testsupport {

class ProgramRun {
public:
    // Starts MoxtMain with argv[0] = "moxtii" and the given arguments, and
    // waits until the main window is up and the layer idle.
    explicit ProgramRun(std::vector<std::string> args = {});
    // Closes the program if it still runs and waits for its end.
    ~ProgramRun();

    // Sends WM_CLOSE to the client (the way Close and Exit does) and waits
    // for the end; returns the exit code, or -1 after the timeout.
    int Close(int timeoutMs = 10000);
    // Waits for the program to end by itself; -1 after the timeout.
    int WaitForExit(int timeoutMs = 10000);
    bool Running() const { return running_; }
    // Read through the layer (never the program's globals), so that the
    // test thread sees them safely.
    HWND Frame() const;
    HWND Client() const;

private:
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    int exitCode_ = -1;
};

// Waits (with the layer idle) until pred holds; false after the timeout.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);
// The message box now shown, waiting up to timeoutMs for one to appear
// and become the active window (where keys go).
layer_testing::MessageBoxInfo WaitForMessageBox(int timeoutMs = 5000);
// Presses Enter on the message box shown and waits until it is gone and
// the layer is idle again (the box's caller has gone on).
bool DismissMessageBox(int timeoutMs = 5000);
// Alt held with a letter: a menu mnemonic.
void PressAltLetter(char letter);
// The visible top-level window with this text, or 0.
HWND FindTopLevel(const std::string& text);
// A window's text.
std::string WindowText(HWND hwnd);
// A temporary folder for the test, removed at exit.
std::string TempDir();
std::string WriteFile(const std::string& name, const std::string& bytes);

}  // namespace testsupport
