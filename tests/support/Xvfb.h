// A private X server for end-to-end tests, and the tools that look at it
// and drive it: screenshots of the root window (ImageMagick's import) and
// xdotool for finding windows, keys and clicks.
//
//   testsupport::Xvfb server;
//   ASSERT_TRUE(server.Start()) << server.error();   // DISPLAY now names it
//   ... open windows ...
//   testsupport::Screenshot shot;
//   ASSERT_TRUE(testsupport::CaptureScreen(shot));
//   EXPECT_EQ(shot.AtApi(10, 10), 0x00FF0000u);
//   testsupport::PressKeys("alt+x");
//
// Positions given to the xdotool helpers are X's: origin at the top left
// of the screen, y downwards. Screenshot::AtApi takes the layer's (origin
// bottom left, y upwards). Every tool runs on the display in DISPLAY.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class Xvfb {
public:
    Xvfb() = default;
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // Starts Xvfb on a display number nobody uses, with one screen of
    // width by height pixels at 24 bits, waits until it takes connections
    // and sets DISPLAY for this process (and so for the programs it starts).
    // False, with the reason in error(), when it cannot. The server is tied
    // to the calling thread: it ends when that thread does.
    bool Start(int width = 1280, int height = 1024);
    // Ends the server and gives DISPLAY back its former value.
    void Stop();

    bool running() const { return pid_ > 0; }
    // ":N", the value DISPLAY has while the server runs.
    const std::string& display() const { return display_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& error() const { return error_; }

private:
    int pid_ = 0;                // the server's process, 0 when none
    std::string display_;        // ":N" of the running server
    int width_ = 0;              // screen width in pixels
    int height_ = 0;             // screen height in pixels
    std::string error_;          // why Start failed
    bool hadDisplay_ = false;    // DISPLAY was set before Start
    std::string formerDisplay_;  // and had this value
};

// The root window's pixels, 0x00RRGGBB, top row first.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // X coordinates (origin top left); 0xFFFFFFFF outside the screen.
    uint32_t At(int x, int yFromTop) const;
    // The layer's screen coordinates (origin bottom left).
    uint32_t AtApi(long x, long y) const { return At(static_cast<int>(x), height - 1 - static_cast<int>(y)); }
};

bool CaptureScreen(Screenshot& shot);
bool SaveScreenPng(const std::string& pngPath);

// Runs a program (found on PATH) with its arguments, without a shell, and
// waits for it. Returns its exit code, or -1 when it could not run or was
// killed; output, when given, receives its standard output.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// xdotool with these arguments; its exit code.
int Xdotool(const std::vector<std::string>& args, std::string* output = nullptr);
// The X ids of the windows whose name matches a regular expression
// (xdotool search --name), e.g. "^Moxt II$".
std::vector<unsigned long> FindWindowsByName(const std::string& pattern);
// Key chords as xdotool names them, one after the other, separated by
// blanks: "a", "shift+a alt+x", "Return F1".
bool PressKeys(const std::string& keys);
bool TypeText(const std::string& text);
bool MoveMouseTo(int x, int yFromTop);
// Moves the pointer there and clicks: 1 left, 2 middle, 3 right, 4 and 5
// the wheel away from and towards the user.
bool ClickAt(int x, int yFromTop, int button = 1);

}  // namespace testsupport
