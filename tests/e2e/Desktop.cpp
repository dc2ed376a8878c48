#include "e2e/Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "support/Watchdog.h"
#include "support/Xvfb.h"

extern char** environ;

namespace e2e {

namespace {

// Whether a window manager has announced itself: the root's
// _NET_SUPPORTING_WM_CHECK names a window that names itself.
bool WindowManagerAnnounced() {
    Display* x = XOpenDisplay(nullptr);
    if (!x) return false;
    Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    auto named = [&](::Window w) -> ::Window {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        ::Window found = 0;
        if (XGetWindowProperty(x, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
            data && count == 1)
            found = *reinterpret_cast<::Window*>(data);
        if (data) XFree(data);
        return found;
    };
    ::Window child = named(DefaultRootWindow(x));
    bool announced = child != 0 && named(child) == child;
    XCloseDisplay(x);
    return announced;
}

std::string NameOf(Display* x, ::Window w) {
    char* name = nullptr;
    std::string out;
    if (XFetchName(x, w, &name) && name) out = name;
    if (name) XFree(name);
    return out;
}

// The client window inside a top-level window: itself when it has a
// name, else the first named window below it (a window manager's frame).
::Window ClientOf(Display* x, ::Window w, int depth) {
    if (!NameOf(x, w).empty()) return w;
    if (depth == 0) return 0;
    ::Window root, parent, *children = nullptr;
    unsigned int n = 0;
    ::Window found = 0;
    if (XQueryTree(x, w, &root, &parent, &children, &n)) {
        for (unsigned int i = n; i-- > 0 && !found;) found = ClientOf(x, children[i], depth - 1);
    }
    if (children) XFree(children);
    return found;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

Openbox::~Openbox() { Stop(); }

bool Openbox::Start() {
    error_.clear();
    if (WindowManagerAnnounced()) {
        error_ = "another window manager already runs on this display";
        return false;
    }
    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawnp(&pid_, "openbox", &files, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        pid_ = -1;
        error_ =
            std::string("openbox cannot start: ") + std::strerror(spawned) + " (is the openbox package installed?)";
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "openbox ended at once (exit status " +
                     std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                     "; is the openbox package installed?)";
            return false;
        }
        if (WindowManagerAnnounced()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "openbox did not take the screen within 10 s";
    Stop();
    return false;
}

void Openbox::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::vector<ShownWindow> StackingTopFirst() {
    std::vector<ShownWindow> out;
    Display* x = XOpenDisplay(nullptr);
    if (!x) return out;
    auto previous = XSetErrorHandler(IgnoreErrors);  // windows may go while we look
    ::Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n)) {
        for (unsigned int i = n; i-- > 0;) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(x, children[i], &a) || a.map_state != IsViewable) continue;
            ::Window client = ClientOf(x, children[i], 3);
            if (!client) continue;
            out.push_back(ShownWindow{client, NameOf(x, client)});
        }
    }
    if (children) XFree(children);
    XSync(x, False);
    XSetErrorHandler(previous);
    XCloseDisplay(x);
    return out;
}

int ShownMenus() {
    Display* x = XOpenDisplay(nullptr);
    if (!x) return 0;
    auto previous = XSetErrorHandler(IgnoreErrors);
    int menus = 0;
    ::Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable && a.override_redirect) ++menus;
        }
    }
    if (children) XFree(children);
    XSync(x, False);
    XSetErrorHandler(previous);
    XCloseDisplay(x);
    return menus;
}

bool TopMenuRect(int* x, int* y, int* width, int* height) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    auto previous = XSetErrorHandler(IgnoreErrors);
    bool found = false;
    ::Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
        for (unsigned int i = n; i-- > 0 && !found;) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.override_redirect) {
                *x = a.x;
                *y = a.y;
                *width = a.width;
                *height = a.height;
                found = true;
            }
        }
    }
    if (children) XFree(children);
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return found;
}

std::vector<std::string> StackedNames() {
    std::vector<std::string> names;
    for (const ShownWindow& w : StackingTopFirst()) names.push_back(w.name);
    return names;
}

bool WindowRect(unsigned long id, int* x, int* y, int* width, int* height) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    auto previous = XSetErrorHandler(IgnoreErrors);
    XWindowAttributes a;
    ::Window child;
    bool ok = XGetWindowAttributes(d, id, &a) && XTranslateCoordinates(d, id, DefaultRootWindow(d), 0, 0, x, y, &child);
    if (ok) {
        *width = a.width;
        *height = a.height;
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return ok;
}

unsigned long TransientFor(unsigned long id) {
    std::string out;
    testsupport::RunProgram({"xprop", "-id", std::to_string(id), "WM_TRANSIENT_FOR"}, &out);
    size_t at = out.find("window id # ");
    return at == std::string::npos ? 0 : std::strtoul(out.c_str() + at + 12, nullptr, 16);
}

std::string WindowType(unsigned long id) {
    std::string out;
    testsupport::RunProgram({"xprop", "-id", std::to_string(id), "_NET_WM_WINDOW_TYPE"}, &out);
    size_t at = out.find(" = ");
    if (at == std::string::npos) return "";
    std::string type = out.substr(at + 3);
    size_t end = type.find_first_of(",\n");
    return end == std::string::npos ? type : type.substr(0, end);
}

void DesktopTest::SetUp() {
    static int runs = 0;
    ASSERT_TRUE(server_.Start(1280, 1024)) << server_.error();
    if (GetParam()) {
        ASSERT_TRUE(openbox_.Start()) << openbox_.error();
    }
    dir_ = std::filesystem::temp_directory_path() /
           ("moxtii-" + kind_ + "-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    std::filesystem::create_directories(dir_ / "config");
}

void DesktopTest::TearDown() {
    openbox_.Stop();
    server_.Stop();
    std::filesystem::remove_all(dir_);
}

std::string DesktopTest::Fixture(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string DesktopName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Openbox" : "NoWindowManager";
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

void StartCase(const std::string& what) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    testsupport::ArmWatchdog("test " + std::string(test->test_suite_name()) + "." + test->name() + ", case " + what);
}

}  // namespace e2e
