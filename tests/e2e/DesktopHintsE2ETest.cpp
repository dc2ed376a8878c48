// What a desktop reads off the program's windows, without a window manager
// and under openbox: the main window's icon at the sizes a taskbar picks
// from (_NET_WM_ICON), none on a window whose frame has no icon, the
// program's class (WM_CLASS) as its desktop entry names it, and the
// frame's smallest size (WM_NORMAL_HINTS), which a resize by the window
// manager itself keeps to, as the frame's own size border does.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api.h"
#include "app/Resources.h"
#include "controls/DialogLook.h"
#include "e2e/Desktop.h"
#include "e2e/ViewerProcess.h"
#include "support/Xvfb.h"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace e2e;

namespace {

class DesktopHints : public DesktopTest {
protected:
    DesktopHints() : DesktopTest("hints") {}
};

std::string Xprop(unsigned long id, const std::string& property) {
    std::string out;
    testsupport::RunProgram({"xprop", "-id", N(static_cast<int>(id)), property}, &out);
    return out;
}

// The minimum size of the window's WM_NORMAL_HINTS, as xprop reports it;
// false when it gives none.
bool MinimumSizeHint(unsigned long id, int* width, int* height) {
    const std::string out = Xprop(id, "WM_NORMAL_HINTS");
    const std::string label = "program specified minimum size: ";
    size_t at = out.find(label);
    return at != std::string::npos && std::sscanf(out.c_str() + at + label.size(), "%d by %d", width, height) == 2;
}

// The window's WM_CLASS, instance and class, as xprop reports it.
std::pair<std::string, std::string> ClassOf(unsigned long id) {
    // WM_CLASS(STRING) = "instance", "class"
    const std::string out = Xprop(id, "WM_CLASS");
    size_t q1 = out.find("= \"");
    if (q1 == std::string::npos) return {};
    q1 += 3;
    size_t e1 = out.find('"', q1);
    size_t q2 = e1 == std::string::npos ? e1 : out.find("\", \"", e1);
    if (q2 != e1 || q2 == std::string::npos) return {};
    q2 += 4;
    size_t e2 = out.find('"', q2);
    if (e2 == std::string::npos) return {};
    return {out.substr(q1, e1 - q1), out.substr(q2, e2 - q2)};
}

// A key's value in the program's desktop entry, "" when absent.
std::string DesktopEntryValue(const std::string& key) {
    std::ifstream in(MOXTII_SOURCE_DIR "/packaging/moxtii.desktop");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

struct Icon {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // top row first
};

// The window's _NET_WM_ICON, each size in the order given.
std::vector<Icon> NetWmIcon(unsigned long id) {
    std::vector<Icon> icons;
    Display* x = XOpenDisplay(nullptr);
    if (!x) return icons;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, id, XInternAtom(x, "_NET_WM_ICON", False), 0, 1L << 20, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items as longs.
        const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i + 2 <= count;) {
            Icon icon;
            icon.width = static_cast<int>(v[i]);
            icon.height = static_cast<int>(v[i + 1]);
            i += 2;
            size_t n = static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height);
            if (n == 0 || i + n > count) break;
            for (size_t k = 0; k < n; ++k) icon.argb.push_back(static_cast<uint32_t>(v[i + k]));
            i += n;
            icons.push_back(std::move(icon));
        }
    }
    if (data) XFree(data);
    XCloseDisplay(x);
    return icons;
}

// How much of the icon's square its pixels cover (their alpha, summed).
double Coverage(const std::vector<uint32_t>& argb) {
    double sum = 0;
    for (uint32_t p : argb) sum += (p >> 24) / 255.0;
    return argb.empty() ? 0 : sum / static_cast<double>(argb.size());
}

// Every size X gives a window from the moment it is made, as the
// window's ConfigureNotify events tell.
class SizeRecord {
public:
    explicit SizeRecord(unsigned long id) : x_(XOpenDisplay(nullptr)), id_(id) {
        if (!x_) return;
        XSelectInput(x_, id_, StructureNotifyMask);
        XSync(x_, False);
    }
    ~SizeRecord() {
        if (x_) XCloseDisplay(x_);
    }
    SizeRecord(const SizeRecord&) = delete;
    SizeRecord& operator=(const SizeRecord&) = delete;
    // Reads the events until one gives the window this size; false when
    // none does in time.
    bool WaitForSize(int width, int height) {
        bool seen = false;
        return x_ && WaitUntil([&] {
                   while (XPending(x_)) {
                       XEvent e;
                       XNextEvent(x_, &e);
                       if (e.type != ConfigureNotify || e.xconfigure.window != id_) continue;
                       sizes_.emplace_back(e.xconfigure.width, e.xconfigure.height);
                       seen = seen || (e.xconfigure.width == width && e.xconfigure.height == height);
                   }
                   return seen;
               });
    }
    // The sizes seen so far that are narrower or lower than this one.
    std::string SmallerThan(int width, int height) const {
        std::string out;
        for (const auto& [w, h] : sizes_)
            if (w < width || h < height) out.append(" ").append(N(w)).append("x").append(N(h));
        return out;
    }

private:
    Display* x_;
    unsigned long id_;
    std::vector<std::pair<int, int>> sizes_;
};

// The size the window stands at once it has stopped changing.
bool SettledGeometry(unsigned long id, WindowGeometry* settled, const std::function<bool(const WindowGeometry&)>& ok) {
    return WaitUntil([&] {
        WindowGeometry a, b;
        if (!QueryWindowGeometry(id, &a) || !ok(a)) return false;
        SettledScreenshot();
        if (!QueryWindowGeometry(id, &b) || a.width != b.width || a.height != b.height) return false;
        *settled = b;
        return true;
    });
}

}  // namespace

// The main window carries the program's icon, drawn at 16, 32, 48 and 64
// pixels (the resource's own 32 by 32 pixel for pixel, the others the same
// picture covering as much of their square), and the program's class, the
// one its desktop entry names; the Seek dialog, whose frame has no icon,
// leaves the desktop to show its own (its owner's) and has the same class.
TEST_P(DesktopHints, TheMainWindowCarriesTheProgramsIconAndClass) {
    std::string path = Fixture("icon.txt", "an icon on the taskbar\n");
    std::string title = ShowingFile(path);
    ViewerProcess viewer({path}, Config(), title);
    ASSERT_TRUE(viewer.Started());
    unsigned long main = FirstWindowNamed(title);
    ASSERT_NE(main, 0u);

    const auto cls = ClassOf(main);
    EXPECT_EQ(cls.first, "moxtii") << Xprop(main, "WM_CLASS");
    EXPECT_EQ(cls.second, "Moxtii") << Xprop(main, "WM_CLASS");
    EXPECT_EQ(DesktopEntryValue("StartupWMClass"), cls.second) << "a dock finds the desktop entry by the class";

    RegisterProgramResources();
    const ICONDEF* resource = WinQueryIconResource(0, ID_RESOURCES);
    ASSERT_TRUE(resource);
    ASSERT_EQ(resource->cx, 32);
    ASSERT_EQ(resource->cy, 32);
    const std::vector<uint32_t> drawn = controls::look::IconPixels(*resource);
    const std::vector<Icon> icons = NetWmIcon(main);
    std::vector<std::string> sizes;
    for (const Icon& icon : icons) sizes.push_back(N(icon.width) + "x" + N(icon.height));
    EXPECT_EQ(sizes, (std::vector<std::string>{"16x16", "32x32", "48x48", "64x64"}));
    for (const Icon& icon : icons) {
        SCOPED_TRACE(N(icon.width) + " pixels");
        EXPECT_NEAR(Coverage(icon.argb), Coverage(drawn), 0.03) << "the same picture fills as much of its square";
        if (icon.width != 32) continue;
        int differ = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            // A transparent pixel has no colour to compare.
            uint32_t want = (drawn[i] >> 24) ? drawn[i] : 0, got = (icon.argb[i] >> 24) ? icon.argb[i] : 0;
            differ += want != got;
        }
        EXPECT_EQ(differ, 0) << "pixels unlike the resource's";
    }
    SaveScreen("icon");

    testsupport::PressKeys("alt+s");
    ASSERT_TRUE(WaitForWindow("^Seek$")) << viewer.ErrorOutput();
    unsigned long seek = FirstWindowNamed("^Seek$");
    EXPECT_TRUE(WaitUntil([&] { return IsMapped(seek); }));
    EXPECT_TRUE(NetWmIcon(seek).empty()) << Xprop(seek, "_NET_WM_ICON");
    EXPECT_EQ(ClassOf(seek), cls);
    testsupport::PressKeys("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !IsMapped(seek); })) << "waited for the Seek dialog to go";
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

// The smallest size the frame keeps itself at, found by dragging its size
// border far past it, is the one the desktop is told, in the screen's
// pixels also on a screen of twice the scale. A resize by openbox itself
// (its Alt+right drag, or a resize asked of it) never makes the window
// smaller; without a window manager nothing keeps X from it, and the
// program brings the window back to its smallest size.
TEST_P(DesktopHints, AResizeByTheDesktopKeepsToTheFramesSmallestSize) {
    const bool wm = GetParam();
    std::string path = Fixture("smallest.txt", "as small as it goes\n");
    std::string title = ShowingFile(path);
    for (int scale : {1, 2}) {
        const std::string what = "at scale " + N(scale);
        SCOPED_TRACE(what);
        StartCase(what);
        Launch launch;
        launch.environment = {"MOXTII_SCALE=" + N(scale)};
        ViewerProcess viewer({path}, Config(), title, launch);
        ASSERT_TRUE(viewer.Started());
        unsigned long main = FirstWindowNamed(title);
        ASSERT_NE(main, 0u);
        WindowGeometry g, smallest;
        ASSERT_TRUE(QueryWindowGeometry(main, &g));
        int cornerX = g.x + g.width - scale, cornerY = g.y + g.height - scale;
        ASSERT_TRUE(Xdo({"mousemove", N(cornerX), N(cornerY), "mousedown", "1", "mousemove", N(cornerX - 300),
                         N(cornerY - 300), "mousemove", "5", "5", "mouseup", "1"}));
        ASSERT_TRUE(SettledGeometry(main, &smallest, [&](const WindowGeometry& now) { return now.width < g.width; }))
            << "waited for the frame's own border to size it down";
        int hintWidth = 0, hintHeight = 0;
        ASSERT_TRUE(MinimumSizeHint(main, &hintWidth, &hintHeight)) << Xprop(main, "WM_NORMAL_HINTS");
        EXPECT_EQ(hintWidth, smallest.width);
        EXPECT_EQ(hintHeight, smallest.height);

        // Larger again, then sized by the desktop far below the smallest size.
        const int largeWidth = smallest.width + 300, largeHeight = smallest.height + 200;
        struct Way {
            const char* name;
            bool needsWm;
            std::function<bool(const WindowGeometry&)> resize;
        };
        const Way ways[] = {
            {"openbox's Alt+right drag", true,
             [&](const WindowGeometry& at) {
                 // From near the bottom-right corner up past the top-left one,
                 // step by step as a hand does (openbox follows each motion).
                 int x = at.x + at.width - 20, y = at.y + at.height - 20;
                 if (!Xdo({"mousemove", N(x), N(y), "sleep", "0.2", "keydown", "alt", "sleep", "0.1", "mousedown", "3",
                           "sleep", "0.2"}))
                     return false;
                 for (int step = 1; step <= 8; ++step)
                     if (!Xdo({"mousemove", N(x - (x - 5) * step / 8), N(y - (y - 5) * step / 8), "sleep", "0.1"}))
                         return false;
                 return Xdo({"mouseup", "3", "sleep", "0.1", "keyup", "alt"});
             }},
            {"a resize asked of the desktop", false,
             [&](const WindowGeometry&) {
                 return Xdo({"windowsize", N(static_cast<int>(main)), N(40), N(40)});
             }},
        };
        for (const Way& way : ways) {
            if (way.needsWm && !wm) continue;
            SCOPED_TRACE(way.name);
            WindowGeometry at;
            ASSERT_TRUE(Xdo({"windowsize", N(static_cast<int>(main)), N(largeWidth), N(largeHeight)}));
            ASSERT_TRUE(SettledGeometry(
                main, &at,
                [&](const WindowGeometry& now) { return now.width == largeWidth && now.height == largeHeight; }))
                << "waited for " << largeWidth << "x" << largeHeight;
            SizeRecord record(main);
            ASSERT_TRUE(way.resize(at));
            WindowGeometry after;
            ASSERT_TRUE(SettledGeometry(main, &after, [&](const WindowGeometry& now) {
                return now.width < largeWidth;
            })) << "waited for the window to be sized down";
            if (wm && scale == 1 && way.needsWm) SaveScreen("smallest-by-the-window-manager");
            EXPECT_EQ(after.width, smallest.width);
            EXPECT_EQ(after.height, smallest.height);
            // Every size the window took until one asked for after it.
            ASSERT_TRUE(Xdo({"windowsize", N(static_cast<int>(main)), N(largeWidth), N(largeHeight)}));
            ASSERT_TRUE(record.WaitForSize(largeWidth, largeHeight));
            if (wm) {
                EXPECT_EQ(record.SmallerThan(smallest.width, smallest.height), "")
                    << "the window manager made the window smaller than " << smallest.width << "x" << smallest.height;
            }
        }
        ASSERT_TRUE(viewer.Signal(SIGTERM));
        EXPECT_EQ(viewer.WaitForExit(kWaitMs), 0) << viewer.ErrorOutput();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopHints, ::testing::Values(false, true), DesktopName);
