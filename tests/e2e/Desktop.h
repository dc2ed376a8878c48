// The desktop around the program in end-to-end tests: a real window
// manager (openbox) started and stopped by the test, and what X says about
// the program's windows (their stacking, owners and types). Every call
// works on the display in DISPLAY.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/ViewerProcess.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"

namespace e2e {

// openbox on the display in DISPLAY, for as long as the object lives.
class Openbox {
public:
    Openbox() = default;
    ~Openbox();
    Openbox(const Openbox&) = delete;
    Openbox& operator=(const Openbox&) = delete;
    // Starts it and waits until it manages the screen (it announces itself
    // on the root window) and takes new windows into its frames; false at
    // once, with the reason in error(), when it is not installed or ends,
    // or when it has not done both in a few seconds.
    bool Start();
    void Stop();
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string error_;
};

// A mapped top-level window of the program as the desktop shows it: its X
// id (the program's own window, inside any frame a window manager adds)
// and its name.
struct ShownWindow {
    unsigned long id = 0;
    std::string name;
};
// The mapped windows with a name, top of the stacking order first.
std::vector<ShownWindow> StackingTopFirst();
// How many menus (override-redirect windows) are shown.
int ShownMenus();
// Where the top shown menu is (X coordinates); false when none is.
bool TopMenuRect(int* x, int* y, int* width, int* height);
// The names, top first.
std::vector<std::string> StackedNames();
// The names as a message says them: stacking, top first: "a" "b".
std::string Names(const std::vector<std::string>& names);
// The window of that name is shown on top of all, or at all.
bool OnTop(const std::string& name);
bool Shown(const std::string& name);
// Waits until the window of that name is on top, or is no longer shown.
::testing::AssertionResult ComesOnTop(const std::string& name);
::testing::AssertionResult Goes(const std::string& name);
// The X id of the shown window of that name, or 0.
unsigned long IdOf(const std::string& name);
// The X id of the first window, shown or not, whose name matches the
// pattern (a program's main window: it was made first), or 0.
unsigned long FirstWindowNamed(const std::string& pattern);
// Clicks in the main window's page, near its bottom-left corner, where no
// dialog stands (a fatal failure when the window is not there).
void ClickInMainWindow(unsigned long main);
// xdotool with these words succeeded.
bool Xdo(const std::vector<std::string>& words);
// A number as a word of a command line.
inline std::string N(long long v) { return std::to_string(v); }
// Opens a menu with its key and chooses an item with another, once the
// menu is shown (a fatal failure when it is not). Not with the title's own
// letter: within a quarter of a second of the menu's opening, the display
// takes that for its own repeat of the key that opened it, and drops it.
void ChooseFromMenu(const std::string& menuKey, const std::string& itemKey);
// The window's WM_TRANSIENT_FOR (0 when it has none) and the first name
// of its _NET_WM_WINDOW_TYPE ("" when none), as xprop reports them.
unsigned long TransientFor(unsigned long id);
// Where the window is on the screen (X coordinates, origin top left).
bool WindowRect(unsigned long id, int* x, int* y, int* width, int* height);
std::string WindowType(unsigned long id);
// The window is mapped and so are its parents (X's IsViewable).
bool IsMapped(unsigned long id);
// The window's _NET_WM_STATE as xprop reports it ("" when it has none).
std::string NetWmState(unsigned long id);

// A test run on a desktop of its own: a private X server, with openbox on
// it when the parameter is true, and a folder of the test's own for its
// files and its profile (Config()), removed afterwards.
class DesktopTest : public ::testing::TestWithParam<bool> {
protected:
    // kind names the folder: moxt-e2e-<kind>-XXXXXX.
    explicit DesktopTest(const std::string& kind) : folder_("e2e-" + kind) {}
    void SetUp() override;
    void TearDown() override;
    // Writes a file of the test's own; returns its path.
    std::string Fixture(const std::string& name, const std::string& bytes) const { return folder_.Write(name, bytes); }
    // A folder of the test's own (made when it is not there yet).
    std::string Folder(const std::string& name) const { return folder_.Folder(name); }
    std::string Config() const { return Folder("config"); }
    // SaveScreen, the name telling the desktop: moxtii-e2e-<what>-wm or -nowm.
    void SaveScreen(const std::string& what) const;

    testsupport::TempFolder folder_;
    const std::filesystem::path& dir_ = folder_.path();
    testsupport::Xvfb server_;
    Openbox openbox_;
};

// The name of a desktop test's case: "Openbox" or "NoWindowManager".
std::string DesktopName(const ::testing::TestParamInfo<bool>& info);

}  // namespace e2e
