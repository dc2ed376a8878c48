/*
 * Runs a virtual X server as a child process, and other programs that act on its screen or
 * photograph it. Start puts the server's display into DISPLAY, and the tools inherit it through
 * the environment, so it must succeed before they are used; Stop puts the former value back.
 * Captures and xdotool commands go through RunProgram, which collects what the tool prints, and
 * ParsePpm turns a captured image into pixels.
 */
#include "support/Xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

// Passed to posix_spawnp, so that a program started after Start sees the DISPLAY set there.
extern char** environ;

namespace testsupport {

namespace {

// A server that has not answered by then will not.
constexpr int kStartTimeoutMs = 20000;

// The full path of a program on PATH ("" when there is none).
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With "/usr/bin:/bin" the entries end at 8 and 13; start then becomes 14, past the size of
    // 13, and the loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::string();
}

// The pointers borrow from args, which must outlive the result unchanged. The null at the end is
// what the exec family stops at.
std::vector<char*> ArgvOf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Leaves shot untouched when it returns false.
bool ParsePpm(const std::string& data, Screenshot& shot) {
    // "P6 <width> <height> <maxval>" and one blank, then RGB bytes.
    size_t at = 0;
    // Skips blanks and comments (from # to the end of the line), then takes the next word, leaving
    // at on the blank behind it.
    auto token = [&]() -> std::string {
        while (at < data.size() && (isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
            if (data[at] == '#')
                while (at < data.size() && data[at] != '\n') ++at;
            else
                ++at;
        }
        size_t begin = at;
        while (at < data.size() && !isspace(static_cast<unsigned char>(data[at]))) ++at;
        return data.substr(begin, at - begin);
    };
    if (token() != "P6") return false;
    int width = std::atoi(token().c_str());
    int height = std::atoi(token().c_str());
    int maxval = std::atoi(token().c_str());
    // Steps over exactly one blank: the first pixel bytes may themselves have the value of a
    // blank, so no more may be skipped.
    ++at;
    int bytes = maxval > 255 ? 2 : 1;
    // Three samples a pixel: 2 by 2 pixels need 12 bytes with maxval 255, and 24 with maxval
    // 65535.
    size_t need = static_cast<size_t>(width) * height * 3 * bytes;
    if (width <= 0 || height <= 0 || maxval <= 0 || data.size() - at < need) return false;
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<size_t>(width) * height);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + at;
    for (size_t i = 0; i < shot.pixels.size(); ++i) {
        uint32_t rgb = 0;
        for (int c = 0; c < 3; ++c) {
            // Two-byte samples come high byte first.
            unsigned value = bytes == 2 ? (p[0] << 8 | p[1]) : p[0];
            p += bytes;
            // Scales to 0..255, rounding to nearest: 512 of 1023 gives (130560 + 511) / 1023 =
            // 128, where plain division would give 127. Red ends up in bits 16 to 23, blue in the
            // lowest eight.
            rgb = rgb << 8 | (value * 255 + maxval / 2) / maxval;
        }
        shot.pixels[i] = rgb;
    }
    return true;
}

}  // namespace

// ---- The server --------------------------------------------------------------

Xvfb::~Xvfb() { Stop(); }

bool Xvfb::Start(int width, int height) {
    // A running server is kept as it is, even if another size is asked for.
    if (running()) return true;
    error_.clear();
    std::string program = FindOnPath("Xvfb");
    if (program.empty()) {
        error_ = "Xvfb is not installed";
        return false;
    }
    // Xvfb picks a free display itself and writes its number here once it
    // takes connections: no guessing, no race with other servers.
    int ready[2];
    if (pipe(ready) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Only the read end closes on exec; the server must inherit the write end, whose number it
    // gets as -displayfd.
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    std::string fd = std::to_string(ready[1]);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {program, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    // Built before the fork, since allocating in the child could hang on a heap lock that another
    // thread held at that moment.
    std::vector<char*> argv = ArgvOf(args);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec. The server
        // must not outlive a test program that crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal will come; a changed parent id
        // shows that.
        if (getppid() != parent) _exit(127);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While this copy stayed open, read would not see the end of the pipe if the server died.
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        error_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    pid_ = pid;
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    // The number may arrive in pieces; the newline tells that it is whole.
    while (number.empty() || number.back() != '\n') {
        // Taken anew each round, so that the limit covers the whole start and not each read.
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        pollfd p{ready[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        char buffer[32];
        ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the server ended before it was ready
        number.append(buffer, static_cast<size_t>(n));
    }
    close(ready[0]);
    if (number.empty() || number.back() != '\n') {
        error_ = "Xvfb did not start (is another X server in the way?)";
        // Ends and reaps the child. DISPLAY has not been changed yet at this point.
        Stop();
        return false;
    }
    number.pop_back();
    display_ = ":" + number;
    width_ = width;
    height_ = height;
    // Copied before setenv, which may invalidate the pointer. An unset variable is remembered
    // apart from an empty one, so that Stop can unset it again.
    const char* former = std::getenv("DISPLAY");
    hadDisplay_ = former != nullptr;
    formerDisplay_ = former ? former : "";
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
}

void Xvfb::Stop() {
    // Makes a repeated Stop harmless, and keeps kill from getting 0, which would signal the test's
    // own process group.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // A server that ignores the request is not left behind.
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Reached after at most about 2 s (100 waits of 20 ms). If the loop has already reaped the
    // server, waitpid gives -1 here, not 0, and no signal goes to a pid that is no longer ours.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = 0;
    if (!display_.empty()) {
        if (hadDisplay_)
            setenv("DISPLAY", formerDisplay_.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    display_.clear();
}

// ---- Programs ----------------------------------------------------------------

int RunProgram(const std::vector<std::string>& args, std::string* output) {
    // Returns the program's exit code, or -1 if it could not be started or was ended by a signal.
    // Its standard error stays that of the test.
    if (args.empty()) return -1;
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> argv = ArgvOf(args);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this the read loop would never end, as the pipe would still have a writer.
    close(out[1]);
    std::string text;
    if (spawned == 0) {
        char buffer[65536];
        ssize_t n;
        // The output is read to its end before waitpid: a program that fills the pipe would
        // otherwise block while we wait for its exit.
        while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Also filled when the exit code is not 0; left alone when the program did not start.
    if (output) *output = std::move(text);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- Screenshots -------------------------------------------------------------

uint32_t Screenshot::At(int x, int yFromTop) const {
    // Cannot be mistaken for a pixel from ParsePpm, whose top byte is 0.
    if (x < 0 || yFromTop < 0 || x >= width || yFromTop >= height) return 0xFFFFFFFFu;
    return pixels[static_cast<size_t>(yFromTop) * width + x];
}

bool CaptureScreen(Screenshot& shot) {
    std::string ppm;
    // "ppm:-" sends the image to standard output, where RunProgram collects it.
    if (RunProgram({"import", "-window", "root", "-depth", "8", "ppm:-"}, &ppm) != 0) return false;
    return ParsePpm(ppm, shot);
}

bool SaveScreenPng(const std::string& pngPath) {
    return RunProgram({"import", "-window", "root", "png:" + pngPath}) == 0;
}

// ---- xdotool -----------------------------------------------------------------

int Xdotool(const std::vector<std::string>& args, std::string* output) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, output);
}

std::vector<unsigned long> FindWindowsByName(const std::string& pattern) {
    std::string out;
    std::vector<unsigned long> ids;
    // A failed search gives an empty list, the same as no match.
    if (Xdotool({"search", "--name", pattern}, &out) != 0) return ids;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        // One decimal id a line; empty lines are skipped.
        if (end > at) ids.push_back(std::strtoul(out.substr(at, end - at).c_str(), nullptr, 10));
        at = end + 1;
    }
    return ids;
}

bool PressKeys(const std::string& keys) {
    std::vector<std::string> args = {"key"};
    size_t at = 0;
    while (at < keys.size()) {
        size_t end = keys.find(' ', at);
        if (end == std::string::npos) end = keys.size();
        // "ctrl+s Return" becomes two arguments, pressed in that order; extra spaces add none.
        if (end > at) args.push_back(keys.substr(at, end - at));
        at = end + 1;
    }
    return Xdotool(args) == 0;
}

// The "--" ends the options, so text that starts with a dash is still typed.
bool TypeText(const std::string& text) { return Xdotool({"type", "--", text}) == 0; }

// Without --sync: it waits for the pointer to move, which it does not when
// it is already there (seconds lost). The server keeps the order anyway.
bool MoveMouseTo(int x, int yFromTop) {
    return Xdotool({"mousemove", std::to_string(x), std::to_string(yFromTop)}) == 0;
}

bool ClickAt(int x, int yFromTop, int button) {
    // One xdotool command does both, so the click follows the move.
    return Xdotool({"mousemove", std::to_string(x), std::to_string(yFromTop), "click", std::to_string(button)}) == 0;
}

}  // namespace testsupport
