// What a desktop reads off the program's windows, without a window manager
// and under openbox: the main window's icon at the sizes a taskbar picks
// from (_NET_WM_ICON), none on a window whose frame has no icon, and the
// program's class (WM_CLASS) as its desktop entry names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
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

std::string N(int v) { return std::to_string(v); }

class DesktopHints : public DesktopTest {
protected:
    DesktopHints() : DesktopTest("hints") {}
};

unsigned long WindowNamed(const std::string& pattern) {
    std::vector<unsigned long> ids = testsupport::FindWindowsByName(pattern);
    return ids.empty() ? 0 : ids.front();
}

std::string Xprop(unsigned long id, const std::string& property) {
    std::string out;
    testsupport::RunProgram({"xprop", "-id", N(static_cast<int>(id)), property}, &out);
    return out;
}

// The window's WM_CLASS, instance and class, as xprop reports it.
std::pair<std::string, std::string> ClassOf(unsigned long id) {
    std::smatch m;
    std::string out = Xprop(id, "WM_CLASS");
    if (!std::regex_search(out, m, std::regex("= \"([^\"]*)\", \"([^\"]*)\""))) return {};
    return {m[1], m[2]};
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
    unsigned long main = WindowNamed(title);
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
    unsigned long seek = WindowNamed("^Seek$");
    EXPECT_TRUE(WaitUntil([&] { return IsMapped(seek); }));
    EXPECT_TRUE(NetWmIcon(seek).empty()) << Xprop(seek, "_NET_WM_ICON");
    EXPECT_EQ(ClassOf(seek), cls);
    testsupport::PressKeys("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !IsMapped(seek); })) << "waited for the Seek dialog to go";
    EXPECT_EQ(viewer.CloseByMenu(), 0) << viewer.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopHints, ::testing::Values(false, true), DesktopName);
