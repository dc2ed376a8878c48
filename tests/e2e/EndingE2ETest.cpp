// The program's end and its wheel on a real desktop, each case without a
// window manager and under openbox: the end signals close it as Close and
// Exit does, losing the X server ends it with one line and exit code 1, and
// the wheel moves three lines or columns a notch; a window another program
// destroys closes as by its close button.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "e2e/Desktop.h"
#include "e2e/ViewerProcess.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"

using namespace e2e;

namespace {

// Whether the process catches or ignores a signal, as the kernel says.
struct Disposition {
    bool caught = false;
    bool ignored = false;
};
Disposition DispositionOf(pid_t pid, int signalNumber) {
    std::istringstream status(testsupport::ReadFile("/proc/" + std::to_string(pid) + "/status"));
    Disposition d;
    for (std::string line; std::getline(status, line);) {
        bool caught = line.rfind("SigCgt:", 0) == 0, ignored = line.rfind("SigIgn:", 0) == 0;
        if (!caught && !ignored) continue;
        unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        bool set = (mask >> (signalNumber - 1)) & 1;
        (caught ? d.caught : d.ignored) = set;
    }
    return d;
}

// The x of the text's row in the screenshot, or -1.
int TextX(const std::string& text) {
    int x = -1, y = -1;
    return FindPattern(SettledScreenshot(), RenderDefaultText(text), &x, &y) ? x : -1;
}

class Ending : public DesktopTest {
protected:
    Ending() : DesktopTest("ending") {}
};

}  // namespace

// A logout (SIGHUP, SIGTERM) or Ctrl+C in the terminal ends the program as
// Close and Exit does: the settings of the session are in the profile and
// the exit code is 0.
TEST_P(Ending, EndSignalsSaveTheSettingsAndExitZero) {
    const std::string first = "the first line of a file ended by a signal";
    std::string path = Fixture("signal.txt", first + "\nand its second line\n");
    const struct {
        const char* name;
        int signalNumber;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartCase(c.name);
        const std::filesystem::path config = Folder(std::string("signal-config-") + c.name);
        ViewerProcess viewer({path}, config.string(), ShowingFile(path));
        ASSERT_TRUE(viewer.Started());
        EXPECT_TRUE(DispositionOf(viewer.pid(), c.signalNumber).caught);
        int plainX = -1;
        ASSERT_TRUE(WaitUntil([&] { return (plainX = TextX(first)) >= 0; })) << "waited for the first line";
        // Options / Line Numbers: the session's setting to be saved.
        testsupport::Screenshot before = SettledScreenshot();
        testsupport::PressKeys("alt+o");
        ASSERT_TRUE(WaitUntil([&] { return SettledScreenshot().pixels != before.pixels; }))
            << "waited for the pulldown";
        testsupport::PressKeys("l");
        ASSERT_TRUE(WaitUntil([&] { return TextX(first) > plainX; })) << "waited for the line numbers";
        std::filesystem::path profile = config / "moxtii" / "profile.ini";
        ASSERT_FALSE(std::filesystem::exists(profile)) << "nothing is written before the end";

        ASSERT_TRUE(viewer.Signal(c.signalNumber));
        EXPECT_EQ(viewer.WaitForExit(kWaitMs), 0) << "ended by its own close, not by the signal\n"
                                                  << viewer.ErrorOutput();
        std::string saved = testsupport::ReadFile(profile);
        EXPECT_NE(saved.find("[MOXT ViewerII]"), std::string::npos) << saved;
        EXPECT_NE(saved.find("Lnums = ff"), std::string::npos) << "the line numbers as the session left them\n"
                                                               << saved;
        EXPECT_NE(saved.find("Color = "), std::string::npos) << saved;
        EXPECT_NE(saved.find("Font = "), std::string::npos) << saved;
    }
}

// A session manager repeats its request (SIGHUP, then SIGTERM after SIGTERM)
// until the program is gone: the end it started is not cut short by the
// signals that arrive while the program takes its windows down.
TEST_P(Ending, ABurstOfEndSignalsStillEndsWithExitZero) {
    std::string path = Fixture("burst.txt", "ended by a burst of signals\n");
    const std::filesystem::path config = Folder("burst-config");
    ViewerProcess viewer({path}, config.string(), ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    const pid_t pid = viewer.pid();
    auto ended = [pid] {
        std::string stat = testsupport::ReadFile("/proc/" + std::to_string(pid) + "/stat");
        size_t name = stat.rfind(')');
        return name == std::string::npos || stat.compare(name + 2, 1, "Z") == 0;  // gone or a zombie
    };
    ASSERT_TRUE(viewer.Signal(SIGHUP));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ended() && std::chrono::steady_clock::now() < until) {
        kill(pid, SIGTERM);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_TRUE(ended()) << "waited for the program to end";
    EXPECT_EQ(viewer.WaitForExit(kWaitMs), 0) << "ended by its own close, not by a later signal\n"
                                              << viewer.ErrorOutput();
    EXPECT_NE(testsupport::ReadFile(config / "moxtii" / "profile.ini").find("Lnums = 00"), std::string::npos);
}

// A program started with SIGHUP or SIGINT ignored (nohup, a shell's
// background job) keeps them ignored; SIGTERM, the request to end that a
// logout or a service manager sends, still ends it in order.
TEST_P(Ending, SignalsInheritedIgnoredStayIgnoredButTerminateStillEnds) {
    std::string path = Fixture("ignored.txt", "started with SIGINT, SIGHUP and SIGTERM ignored\n");
    const std::filesystem::path config = Folder("ignored-config");
    Launch launch;
    launch.ignoredSignals = {SIGINT, SIGHUP, SIGTERM};
    ViewerProcess viewer({path}, config.string(), ShowingFile(path), launch);
    ASSERT_TRUE(viewer.Started());
    for (int ignoredSignal : {SIGINT, SIGHUP}) {
        Disposition d = DispositionOf(viewer.pid(), ignoredSignal);
        EXPECT_TRUE(d.ignored && !d.caught) << "signal " << ignoredSignal;
    }
    EXPECT_TRUE(DispositionOf(viewer.pid(), SIGTERM).caught);
    ASSERT_TRUE(viewer.Signal(SIGTERM));
    EXPECT_EQ(viewer.WaitForExit(kWaitMs), 0) << viewer.ErrorOutput();
    EXPECT_NE(testsupport::ReadFile(config / "moxtii" / "profile.ini").find("Lnums = 00"), std::string::npos);
}

// The X server goes away under the program (killed, or the session
// crashed): it ends at once, says why in one line, exit code 1, no abort.
TEST_P(Ending, LosingTheDisplayEndsWithOneLineAndExitCodeOne) {
    std::string path = Fixture("lost.txt", "the display goes away\n");
    std::string display = server_.display();
    ViewerProcess viewer({path}, Config(), ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    server_.Stop();
    EXPECT_EQ(viewer.WaitForExit(kWaitMs), 1) << "neither killed nor aborted\n" << viewer.ErrorOutput();
    EXPECT_EQ(viewer.ErrorOutput(), "moxtii: lost the connection to the display " + display + "\n");
}

// Another program may destroy one of the program's windows (xdotool
// windowclose, a desktop's destroy command): the window closes as by its
// close button and the program goes on, or, for the main window, ends as
// Close does. Nothing is said of the requests that then fail: Xlib's own
// answer to them was exit() on the display thread, which hung the program.
TEST_P(Ending, AWindowAnotherProgramDestroysClosesAsByItsCloseButton) {
    std::string path = Fixture("destroyed.txt", "a window destroyed by another program\n");
    const std::string title = "MOXTII - " + path;
    const struct {
        const char* name;  // the window's title
        const char* menu;  // the key of the menu that opens it
        const char* item;  // and its item (none: the menu key alone)
    } owned[] = {
        {"Seek", "alt+s", nullptr},  // on a thread of its own
        {"Statistics", "alt+o", "i"},
        {"Font", "alt+o", "t"},
    };
    // Nothing said of the display (a sanitizer build adds its own report).
    auto saysNothingOfTheDisplay = [](const std::string& errors) {
        return errors.find("X Error") == std::string::npos && errors.find("display") == std::string::npos;
    };
    auto destroy = [](const std::string& name) {
        unsigned long id = IdOf(name);
        return id != 0 && Xdo({"windowclose", N(id)});
    };
    for (const auto& c : owned) {
        SCOPED_TRACE(c.name);
        StartCase(c.name);
        ViewerProcess viewer({path}, Config(), ShowingFile(path));
        ASSERT_TRUE(viewer.Started());
        ASSERT_TRUE(ComesOnTop(title));
        if (c.item)
            ChooseFromMenu(c.menu, c.item);
        else
            testsupport::PressKeys(c.menu);
        ASSERT_TRUE(ComesOnTop(c.name));
        ASSERT_TRUE(destroy(c.name));
        EXPECT_TRUE(Goes(c.name));
        EXPECT_TRUE(ComesOnTop(title));
        // Without a window manager the keyboard went nowhere with the
        // window: the user clicks where they want it.
        ClickInMainWindow(IdOf(title));
        EXPECT_EQ(viewer.CloseByMenu(), 0) << "the program goes on and closes\n" << viewer.ErrorOutput();
        EXPECT_TRUE(saysNothingOfTheDisplay(viewer.ErrorOutput())) << viewer.ErrorOutput();
    }
    StartCase("the main window");
    ViewerProcess viewer({path}, Config(), ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    ASSERT_TRUE(ComesOnTop(title));
    ASSERT_TRUE(destroy(title));
    EXPECT_EQ(viewer.WaitForExit(kWaitMs), 0) << viewer.ErrorOutput();
    EXPECT_TRUE(saysNothingOfTheDisplay(viewer.ErrorOutput())) << viewer.ErrorOutput();
}

// The wheel scrolls three lines a notch; the sideways wheel and Shift with
// the wheel move three columns, each way.
TEST_P(Ending, TheWheelMovesThreeLinesOrColumnsANotch) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "row%03d:abcdefghijklmnopqrstuvwxyz\n", i);
        text += line;
    }
    std::string path = Fixture("wheel.txt", text);
    ViewerProcess viewer({path}, Config(), ShowingFile(path));
    ASSERT_TRUE(viewer.Started());
    // Where the first row starts: every later top row must start there.
    int x0 = -1, y0 = -1;
    ASSERT_TRUE(WaitUntil([&] {
        return FindPattern(SettledScreenshot(), RenderDefaultText("row000:abcdefghijklmnopqrstuvwxyz"), &x0, &y0);
    })) << "waited for the first row";
    auto topRowIs = [&](const std::string& shown) {
        int x = -1, y = -1;
        return FindPattern(SettledScreenshot(), RenderDefaultText(shown), &x, &y) && x == x0 && y == y0;
    };
    const struct {
        const char* turn;        // xdotool's words: X buttons 4 and 5 the wheel, 6 and 7 sideways
        std::string topRowText;  // what the top row then shows from the left edge
    } steps[] = {
        {"click 5", "row003:abcdefghijklmnopqrstuvwxyz"},
        {"click 5", "row006:abcdefghijklmnopqrstuvwxyz"},
        {"click 4", "row003:abcdefghijklmnopqrstuvwxyz"},
        {"click 7", "003:abcdefghijklmnopqrstuvwxyz"},
        {"keydown shift click 5 keyup shift", ":abcdefghijklmnopqrstuvwxyz"},
        {"keydown shift click 4 keyup shift", "003:abcdefghijklmnopqrstuvwxyz"},
        {"click 6", "row003:abcdefghijklmnopqrstuvwxyz"},
    };
    ASSERT_TRUE(testsupport::MoveMouseTo(x0 + 150, y0 + 60));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.turn);
        std::vector<std::string> words;
        std::istringstream split(step.turn);
        for (std::string w; split >> w;) words.push_back(w);
        ASSERT_EQ(testsupport::Xdotool(words), 0);
        EXPECT_TRUE(WaitUntil([&] { return topRowIs(step.topRowText); }, kWaitMs))
            << "waited for the top row to read \"" << step.topRowText << "\"";
    }
    SaveScreen("wheel");
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Desktops, Ending, ::testing::Values(false, true), DesktopName);
