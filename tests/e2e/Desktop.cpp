/*
 * Runs openbox for a test and asks the X server which windows are shown, where and in what order.
 * The window questions start from the root's children, read through a short-lived connection, and
 * descend through frames to a named client; names, stacking checks and waits build on that list.
 * Nothing is cached between calls, so a polling wait sees the present state. Window owners, types
 * and states are instead cut out of xprop's printed text. The test fixture ties it together: first
 * the server, then optionally the window manager, and the reverse at the end.
 */
#include "e2e/Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/Watchdog.h"
#include "support/Xvfb.h"

// Handed to the spawned openbox so that it inherits DISPLAY and connects to the same screen as the
// test.
extern char** environ;

namespace e2e {

namespace {

// Whether a window manager has announced itself: the root's
// _NET_SUPPORTING_WM_CHECK names a window that names itself.
bool WindowManagerAnnounced() {
    Display* x = XOpenDisplay(nullptr);
    if (!x) return false;
    Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    // Reads one window id from the property, or 0 when it is absent. Xlib delivers 32-bit property
    // items as unsigned longs, which is why the data can be read as a Window.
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

// Gives "" both for a window without a name and for one whose name is empty, so callers treat the
// two alike. Xlib allocates the name, hence the XFree after copying.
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
    // The depth bounds the search: called with 3, it looks at the window itself and at three
    // levels below it.
    if (depth == 0) return 0;
    ::Window root, parent, *children = nullptr;
    unsigned int n = 0;
    ::Window found = 0;
    if (XQueryTree(x, w, &root, &parent, &children, &n)) {
        // XQueryTree lists children bottom first, so counting down finds the topmost named one.
        // The loop ends at the first hit.
        for (unsigned int i = n; i-- > 0 && !found;) found = ClientOf(x, children[i], depth - 1);
    }
    if (children) XFree(children);
    return found;
}

// Xlib's default handler ends the process on an error such as BadWindow; with this one the failing
// call just returns its failure value.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// A window of the test's own for a look at whether a window manager takes
// new windows into its frames yet.
class ProbeWindow {
public:
    ProbeWindow() : x_(XOpenDisplay(nullptr)) {
        if (!x_) return;
        window_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 16, 16, 0, 0, 0);
        XMapWindow(x_, window_);
        XFlush(x_);
    }
    ~ProbeWindow() {
        if (!x_) return;
        XDestroyWindow(x_, window_);
        XCloseDisplay(x_);
    }
    ProbeWindow(const ProbeWindow&) = delete;
    ProbeWindow& operator=(const ProbeWindow&) = delete;
    // Its parent is no longer the root: a frame holds it. Until then it
    // asks again to be shown, since a request that came while the window
    // manager was starting may have been thrown away.
    bool Framed() const {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!x_ || !XQueryTree(x_, window_, &root, &parent, &children, &n)) return false;
        if (children) XFree(children);
        if (parent != root) return true;
        // Mapping a window that is already mapped has no effect, so repeating this at each poll is
        // harmless.
        XMapWindow(x_, window_);
        XFlush(x_);
        return false;
    }

private:
    Display* x_;
    ::Window window_ = 0;
};

// A connection to the display in DISPLAY for one look at its windows,
// deaf to the errors about windows that go while it looks.
class XLook {
public:
    XLook() : x_(XOpenDisplay(nullptr)) {
        // The handler belongs to the whole process, not to this connection, so the previous one is
        // kept and put back at the end.
        if (x_) previous_ = XSetErrorHandler(IgnoreErrors);
    }
    ~XLook() {
        if (!x_) return;
        // Errors arrive asynchronously. The sync brings in those still under way while they are
        // ignored; without it they could reach the restored handler.
        XSync(x_, False);
        XSetErrorHandler(previous_);
        XCloseDisplay(x_);
    }
    XLook(const XLook&) = delete;
    XLook& operator=(const XLook&) = delete;
    Display* display() const { return x_; }

    struct TopLevel {
        ::Window id;
        XWindowAttributes attributes;
    };
    // The root's children that are shown, top of the stacking first.
    std::vector<TopLevel> ShownTopLevels() const {
        std::vector<TopLevel> out;
        ::Window root, parent, *children = nullptr;
        unsigned int n = 0;
        if (x_ && XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &n)) {
            for (unsigned int i = n; i-- > 0;) {
                XWindowAttributes a;
                // A window can go between the listing and this call, which then returns 0, and the
                // window is left out.
                if (XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable)
                    out.push_back(TopLevel{children[i], a});
            }
        }
        if (children) XFree(children);
        return out;
    }

private:
    Display* x_;
    XErrorHandler previous_ = nullptr;
};

}  // namespace

Openbox::~Openbox() { Stop(); }

bool Openbox::Start() {
    error_.clear();
    // Checked before the spawn, so that an announcement seen later can be taken as coming from the
    // child started here.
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
    // posix_spawnp returns the error number itself. The pid is unspecified after a failure, so it
    // is reset to keep Stop from signalling some other process.
    if (spawned != 0) {
        pid_ = -1;
        error_ =
            std::string("openbox cannot start: ") + std::strerror(spawned) + " (is the openbox package installed?)";
        return false;
    }
    // One deadline covers both waits: if the announcement takes 4 s, about 6 s remain for the
    // framing.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG this gives 0 while the child runs and its pid once it has ended. That also
        // reaps it, so pid_ must be cleared. An end by a signal is reported as -1.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "openbox ended at once (exit status " +
                     std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                     "; is the openbox package installed?)";
            return false;
        }
        if (WindowManagerAnnounced()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // It announces itself before it has loaded its theme and taken the
    // windows already shown, and a window shown in between can be left
    // unshown or without the keyboard. Ready once it frames a window of
    // the test's own.
    if (WindowManagerAnnounced()) {
        ProbeWindow probe;
        while (std::chrono::steady_clock::now() < deadline) {
            if (probe.Framed()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    error_ = "openbox did not take the screen and frame a new window within 10 s";
    Stop();
    return false;
}

// Asks with SIGTERM and polls 200 times at 10 ms, about 2 s, before SIGKILL. Either way the child
// is reaped and pid_ becomes -1, so a second call, such as the destructor's, returns at once.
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
    XLook look;
    // Without a display the list is empty, so the null connection never reaches ClientOf or
    // NameOf.
    for (const XLook::TopLevel& top : look.ShownTopLevels()) {
        ::Window client = ClientOf(look.display(), top.id, 3);
        if (client) out.push_back(ShownWindow{client, NameOf(look.display(), client)});
    }
    return out;
}

int ShownMenus() {
    int menus = 0;
    // The loop needs only the returned vector, not the temporary XLook. The plain values in the
    // attributes are copies and outlast the connection; pointers in them, such as the visual, do
    // not.
    for (const XLook::TopLevel& top : XLook().ShownTopLevels()) menus += top.attributes.override_redirect ? 1 : 0;
    return menus;
}

bool TopMenuRect(int* x, int* y, int* width, int* height) {
    for (const XLook::TopLevel& top : XLook().ShownTopLevels()) {
        // The list runs top first, so the first match is the topmost menu. Without a match the
        // outputs stay untouched.
        if (!top.attributes.override_redirect) continue;
        *x = top.attributes.x;
        *y = top.attributes.y;
        *width = top.attributes.width;
        *height = top.attributes.height;
        return true;
    }
    return false;
}

std::vector<std::string> StackedNames() {
    std::vector<std::string> names;
    for (const ShownWindow& w : StackingTopFirst()) names.push_back(w.name);
    return names;
}

std::string Names(const std::vector<std::string>& names) {
    std::string out = "stacking, top first:";
    for (const std::string& n : names) out += " \"" + n + "\"";
    return out;
}

bool OnTop(const std::string& name) {
    auto names = StackedNames();
    return !names.empty() && names.front() == name;
}

bool Shown(const std::string& name) {
    auto names = StackedNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

::testing::AssertionResult ComesOnTop(const std::string& name) {
    if (WaitUntil([&] { return OnTop(name); })) return ::testing::AssertionSuccess();
    // The names are read afresh after the wait, so the message can differ slightly from what the
    // last poll saw.
    return ::testing::AssertionFailure() << "waited for \"" << name << "\" on top; " << Names(StackedNames());
}

::testing::AssertionResult Goes(const std::string& name) {
    if (WaitUntil([&] { return !Shown(name); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited for \"" << name << "\" to go; " << Names(StackedNames());
}

// When several shown windows share the name, the topmost one's id is returned.
unsigned long IdOf(const std::string& name) {
    for (const ShownWindow& w : StackingTopFirst())
        if (w.name == name) return w.id;
    return 0;
}

unsigned long FirstWindowNamed(const std::string& pattern) {
    std::vector<unsigned long> ids = testsupport::FindWindowsByName(pattern);
    return ids.empty() ? 0 : ids.front();
}

void ClickInMainWindow(unsigned long main) {
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(WindowRect(main, &x, &y, &w, &h));
    // Y grows downwards: a window at (100, 50) of height 600 is clicked at (140, 590).
    testsupport::ClickAt(x + 40, y + h - 60);
}

bool Xdo(const std::vector<std::string>& words) { return testsupport::Xdotool(words) == 0; }

void ChooseFromMenu(const std::string& menuKey, const std::string& itemKey) {
    // Counted first so that a menu already open is not mistaken for the new one: with one shown,
    // the wait needs two.
    int before = ShownMenus();
    testsupport::PressKeys(menuKey);
    ASSERT_TRUE(WaitUntil([&] { return ShownMenus() > before; })) << "waited for the menu of " << menuKey;
    testsupport::PressKeys(itemKey);
}

// The attributes give a position relative to the parent, which may be a frame, so the window's own
// corner is translated to root coordinates instead. The size excludes the frame.
bool WindowRect(unsigned long id, int* x, int* y, int* width, int* height) {
    XLook look;
    Display* d = look.display();
    XWindowAttributes a;
    ::Window child;
    bool ok =
        d && XGetWindowAttributes(d, id, &a) && XTranslateCoordinates(d, id, DefaultRootWindow(d), 0, 0, x, y, &child);
    if (ok) {
        *width = a.width;
        *height = a.height;
    }
    return ok;
}

unsigned long TransientFor(unsigned long id) {
    std::string out;
    testsupport::RunProgram({"xprop", "-id", std::to_string(id), "WM_TRANSIENT_FOR"}, &out);
    size_t at = out.find("window id # ");
    // Skips the 12 characters of the mark. Base 16 accepts the 0x prefix, so "window id #
    // 0x1400003" gives 20971523.
    return at == std::string::npos ? 0 : std::strtoul(out.c_str() + at + 12, nullptr, 16);
}

std::string WindowType(unsigned long id) {
    std::string out;
    testsupport::RunProgram({"xprop", "-id", std::to_string(id), "_NET_WM_WINDOW_TYPE"}, &out);
    size_t at = out.find(" = ");
    if (at == std::string::npos) return "";
    std::string type = out.substr(at + 3);
    // Cuts at the first comma or line end, so of "A, B" only "A" is returned.
    size_t end = type.find_first_of(",\n");
    return end == std::string::npos ? type : type.substr(0, end);
}

bool IsMapped(unsigned long id) {
    XLook look;
    XWindowAttributes a;
    return look.display() && XGetWindowAttributes(look.display(), id, &a) && a.map_state == IsViewable;
}

std::string NetWmState(unsigned long id) {
    std::string out;
    testsupport::RunProgram({"xprop", "-id", std::to_string(id), "_NET_WM_STATE"}, &out);
    // Unlike WindowType, this keeps the whole rest of the output, so several states stay together
    // in one string.
    size_t at = out.find(" = ");
    return at == std::string::npos ? "" : out.substr(at + 3);
}

void DesktopTest::SetUp() {
    // The window manager needs a running display, so the server starts first. After a fatal
    // failure here GoogleTest skips the test body but still calls TearDown.
    ASSERT_TRUE(server_.Start(1280, 1024)) << server_.error();
    if (GetParam()) {
        ASSERT_TRUE(openbox_.Start()) << openbox_.error();
    }
}

void DesktopTest::TearDown() {
    // Stopped before the server, so that openbox can end on SIGTERM while its display still
    // exists. Without openbox this does nothing.
    openbox_.Stop();
    server_.Stop();
}

// The e2e:: is needed: the member hides the free function, and an unqualified call would recurse.
// The suffix keeps the pictures of the two variants apart.
void DesktopTest::SaveScreen(const std::string& what) const { e2e::SaveScreen(what + (GetParam() ? "-wm" : "-nowm")); }

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ
// between parameters.
std::string DesktopName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Openbox" : "NoWindowManager";
}

}  // namespace e2e
