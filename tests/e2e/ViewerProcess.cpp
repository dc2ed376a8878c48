/*
 * Launches the program under test, drives it with keys and checks what it shows by comparing
 * screenshots with patterns drawn in the test process. The constructor spawns the process, then
 * polls until a matching window exists and the keyboard is with a window of that process; after
 * that, keys may be sent. Waiting is done by polling throughout, either to a clock deadline or for
 * a count of rounds. Expected text is drawn through the gpi layer by Render, or by FreeType alone
 * as an independent reference, and FindPattern looks for it pixel by pixel. The test's own
 * environment and signal actions are changed only for a moment and then put back.
 */
#include "e2e/ViewerProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "api.h"
#include "gpi/Gpi.h"
#include "support/TempFolder.h"
#include "support/Watchdog.h"

extern char** environ;

namespace e2e {

namespace {

// Loops that count rounds wait four times as long in a sanitizer build because of this factor;
// loops with a clock deadline only poll less often.
void Sleep(int ms) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    ms *= 4;  // a sanitizer build reacts slower
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Draws the text on a surface in memory and cuts out the part it took: as wide as the pen moved,
// as high as one line. A null font keeps the presentation space's default one.
Pattern Render(const std::string& text, const FATTRS* font) {
    // Room for characters up to 32 pixels wide: a larger font than the
    // default one is drawn whole.
    const LONG width = 32 * static_cast<LONG>(text.size()) + 64;
    // The line height of the font must not exceed these 32 rows, since the copy below reads that
    // many rows of the surface.
    const LONG height = 32;
    gpi::Surface surface(width, height);
    HPS hps = gpi::CreatePresentationSpace(&surface, POINTL{0, 0}, {RECTL{0, 0, width, height}}, "");
    RECTL all{0, 0, width, height};
    WinFillRect(hps, &all, CLR_WHITE);
    if (font) {
        GpiCreateLogFont(hps, nullptr, 10, font);
        GpiSetCharSet(hps, 10);
    }
    FONTMETRICS fm;
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    CHARBUNDLE cb{CLR_BLACK, CLR_WHITE, FM_OVERPAINT, BM_OVERPAINT};
    GpiSetAttrs(hps, PRIM_CHAR, CBB_COLOR | CBB_BACK_COLOR | CBB_MIX_MODE | CBB_BACK_MIX_MODE, 0, &cb);
    LONG lineHeight = fm.lExternalLeading + fm.lMaxBaselineExt;
    // GPI's y grows upwards, so this puts the line's top at the surface's top edge. With a line
    // height of 16 and a descender of 4 the baseline is at 32 - 16 + 4 = 20, and the line fills y
    // 16 to 31, which are the first 16 rows of the pixel buffer.
    POINTL at{0, height - lineHeight + fm.lMaxDescender};
    GpiCharStringAt(hps, &at, static_cast<LONG>(text.size()), text.c_str());
    // Drawing started at x 0, so the position after it is the text's width, blanks at the end
    // included.
    POINTL end;
    GpiQueryCurrentPosition(hps, &end);
    gpi::DestroyPresentationSpace(hps);
    Pattern p;
    p.width = end.x;
    p.height = lineHeight;
    // The top byte carries no colour and is cleared, because FindPattern compares all four bytes
    // of a pixel.
    for (LONG y = 0; y < p.height; ++y)
        for (LONG x = 0; x < p.width; ++x) p.pixels.push_back(surface.Pixels()[y * width + x] & 0xFFFFFF);
    return p;
}

}  // namespace

ViewerProcess::ViewerProcess(const std::vector<std::string>& args, const std::string& configHome,
                             const std::string& titlePattern, const Launch& launch) {
    std::vector<std::string> argv{launch.program.empty() ? std::string(MOXTII_BINARY_DIR "/moxtii") : launch.program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers lead into the strings of argv, so argv must not grow or change from here
    // until the spawn. The same holds for env and cenv.
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> replaced = launch.environment;
    replaced.push_back("XDG_CONFIG_HOME=" + configHome);
    auto isReplaced = [&](const char* entry) {
        for (const std::string& r : replaced) {
            // The length includes the '=', so replacing HOME compares "HOME=" and leaves a
            // variable such as HOMEPAGE alone. Each entry therefore has to contain an '='.
            size_t name = r.find('=') + 1;
            if (std::strncmp(entry, r.c_str(), name) == 0) return true;
        }
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!isReplaced(*e)) env.push_back(*e);
    env.insert(env.end(), replaced.begin(), replaced.end());
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    // What the program says on standard error is kept for the test's report.
    errorLog_ = configHome + "/stderr-" + std::to_string(getpid()) + "-" + std::to_string(++runs_) + ".log";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, errorLog_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added: the log is opened before the folder changes,
    // so a relative configHome still counts from the test's folder. A relative program path is
    // looked up after the change, from the new folder.
    if (!launch.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&files, launch.workingDir.c_str());
    // Whatever the test runner inherited, the end signals start as asked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    std::vector<std::pair<int, struct sigaction>> restore;
    // Spawn attributes can reset a signal to its default but cannot ignore it. An ignored signal
    // stays ignored across exec, so the test process ignores it itself around the spawn and puts
    // its own action back right after.
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        const std::vector<int>& ignored = launch.ignoredSignals;
        if (std::find(ignored.begin(), ignored.end(), signalNumber) == ignored.end()) {
            sigaddset(&defaults, signalNumber);
            continue;
        }
        struct sigaction ignore {
        }, previous{};
        ignore.sa_handler = SIG_IGN;
        sigaction(signalNumber, &ignore, &previous);
        restore.emplace_back(signalNumber, previous);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without this flag the set of default signals given above has no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    int spawned = posix_spawn(&pid_, cargv[0], &files, &attributes, cargv.data(), cenv.data());
    for (auto& [signalNumber, previous] : restore) sigaction(signalNumber, &previous, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns an error number and leaves the pid unspecified on failure, so it is set
    // back to the value that means no process.
    if (spawned != 0) {
        pid_ = -1;
        return;
    }
    // 200 rounds of 50 ms make about 10 seconds, or 40 in a sanitizer build, in step with kWaitMs.
    for (int i = 0; i < 200 && !window_; ++i) {
        auto found = testsupport::FindWindowsByName(titlePattern);
        if (!found.empty())
            window_ = found.front();
        else
            Sleep(50);
    }
    if (!window_) {
        ADD_FAILURE() << "waited for the program to show a window named like \"" << titlePattern << "\"";
        return;
    }
    // The program activates the window it shows first; until then a key
    // typed would go to no window of it.
    if (!WaitUntil([&] { return WindowPid(KeyboardWindow()) == pid_; })) {
        ADD_FAILURE() << "waited for the program (process " << pid_ << ") to take the keyboard once it showed \""
                      << titlePattern << "\"; it is with window " << KeyboardWindow();
        // This makes Started() false although the window did appear; the process itself runs on
        // until the destructor.
        window_ = 0;
    }
}

ViewerProcess::~ViewerProcess() {
    if (pid_ > 0 && WaitForExit(0) == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Polls without blocking, at least once even with a timeout of 0. The exit can be collected only
// once, so a later call returns -1 whatever the first one returned.
int ViewerProcess::WaitForExit(int timeoutMs) {
    if (pid_ <= 0) return -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        int status = 0;
        struct rusage usage {};
        // wait4 is used instead of waitpid because it also hands over the resource usage, whose
        // ru_maxrss is the peak memory in KiB on Linux.
        pid_t r = wait4(pid_, &status, WNOHANG, &usage);
        if (r == pid_) {
            // Once the process is collected the system may give its number to another one, so it
            // is forgotten here and Signal refuses from then on.
            pid_ = -1;
            peakKiB_ = usage.ru_maxrss;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        Sleep(20);
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

bool ViewerProcess::Signal(int signalNumber) const { return pid_ > 0 && kill(pid_, signalNumber) == 0; }

// The timeout counts for the menu and for the exit separately, so a call can last about twice as
// long. When the screen never changes, the second key is sent all the same and the exit code tells
// the outcome.
int ViewerProcess::CloseByMenu(int timeoutMs) {
    // Exit is chosen only once the File menu is seen open: a key that came
    // before the pulldown would go to the main window and close nothing.
    testsupport::Screenshot before, now;
    testsupport::CaptureScreen(before);
    testsupport::PressKeys("alt+f");
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        testsupport::CaptureScreen(now);
        if (now.pixels != before.pixels) break;
        Sleep(50);
    }
    // The first changed screen may show the pulldown half drawn. The picture is not needed, only
    // the wait until it is complete.
    SettledScreenshot();
    testsupport::PressKeys("c");
    return WaitForExit(timeoutMs);
}

int ViewerProcess::runs_ = 0;

// The condition is tested once more after the deadline, so one that came true during the last
// sleep still counts, and a timeout of 0 still tests once.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

void StartCase(const std::string& what) {
    // This is null outside a running test, so StartCase may be called only from within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    testsupport::ArmWatchdog("test " + std::string(test->test_suite_name()) + "." + test->name() + ", case " + what);
}

// The path goes into the pattern unescaped, so characters that are special in a pattern keep their
// special meaning.
std::string ShowingFile(const std::string& path) { return "^MOXTII - " + path + "$"; }

std::string ShownName(const std::string& pattern) {
    std::string name;
    auto windows = testsupport::FindWindowsByName(pattern);
    if (windows.empty()) return name;
    // xdotool ends its output with a newline, which has to go before the name can be compared with
    // anything.
    testsupport::Xdotool({"getwindowname", std::to_string(windows.front())}, &name);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name;
}

void SaveScreen(const std::string& what) {
    testsupport::SaveScreenPng((std::filesystem::temp_directory_path() / ("moxtii-e2e-" + what + ".png")).string());
}

// Reads the log at the time of the call, so while the program still runs it gives only what has
// been written so far.
std::string ViewerProcess::ErrorOutput() const { return testsupport::ReadFile(errorLog_); }

Pattern RenderHexText(const std::string& text) {
    FATTRS hex{};
    hex.usRecordLength = sizeof(FATTRS);
    std::strcpy(hex.szFacename, "System Monospaced");
    hex.lMaxBaselineExt = 16;
    hex.lAveCharWidth = 8;
    return Render(text, &hex);
}

Pattern RenderDefaultText(const std::string& text) { return Render(text, nullptr); }

Pattern RenderText(const std::string& text, const FATTRS& font) { return Render(text, &font); }

// Returns the topmost match, and the leftmost within that row. Without a match *px and *py stay as
// they were, and an empty pattern, such as a failed RenderTerminusDirectly gives, is never found.
bool FindPattern(const testsupport::Screenshot& shot, const Pattern& p, int* px, int* py) {
    if (p.width == 0 || p.height == 0) return false;
    // Compared first: a pixel unlike the first one, rare on the screen
    // where the first one (the page's white) is common.
    size_t anchor = 0;
    while (anchor + 1 < p.pixels.size() && p.pixels[anchor] == p.pixels[0]) ++anchor;
    // Turns the index into a column and a row: in a pattern 8 wide, index 19 is column 3 of row 2.
    // In a pattern of one colour the anchor is the last pixel.
    const int ax = static_cast<int>(anchor % p.width), ay = static_cast<int>(anchor / p.width);
    // The bounds keep the whole pattern within the screenshot; for a pattern larger than the
    // screenshot the loops do not run at all.
    for (int y = 0; y + p.height <= shot.height; ++y) {
        for (int x = 0; x + p.width <= shot.width; ++x) {
            if (shot.pixels[static_cast<size_t>(y + ay) * shot.width + x + ax] != p.pixels[anchor]) continue;
            bool match = true;
            for (int r = 0; r < p.height && match; ++r)
                match = std::memcmp(&shot.pixels[static_cast<size_t>(y + r) * shot.width + x],
                                    &p.pixels[static_cast<size_t>(r) * p.width], static_cast<size_t>(p.width) * 4) == 0;
            if (match) {
                *px = x;
                *py = y;
                return true;
            }
        }
    }
    return false;
}

bool WaitForWindow(const std::string& pattern, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (!testsupport::FindWindowsByName(pattern).empty()) return true;
        Sleep(50);
    }
    return false;
}

// Settled means two captures in a row, 150 ms apart, are equal. After 20 rounds the last capture
// is returned even if the screen still changes, so something that keeps moving cannot hang a test.
testsupport::Screenshot SettledScreenshot() {
    testsupport::Screenshot a, b;
    testsupport::CaptureScreen(a);
    for (int i = 0; i < 20; ++i) {
        Sleep(150);
        testsupport::CaptureScreen(b);
        if (b.pixels == a.pixels) return b;
        a = b;
    }
    return b;
}

::testing::AssertionResult ScreenChangesFrom(const testsupport::Screenshot& before, const std::string& what,
                                             testsupport::Screenshot* after, int timeoutMs) {
    testsupport::Screenshot now;
    // A capture that fails counts as no change yet. The caller must take `before` ahead of the
    // action, or a fast repaint would already be in it and the wait would time out.
    if (!WaitUntil([&] { return testsupport::CaptureScreen(now) && now.pixels != before.pixels; }, timeoutMs))
        return ::testing::AssertionFailure() << "waited for the screen to change: " << what;
    // The capture that ended the wait may show a repaint half done, so it is replaced by a settled
    // one.
    now = SettledScreenshot();
    if (after) *after = std::move(now);
    return ::testing::AssertionSuccess();
}

unsigned long KeyboardWindow() {
    // -f: the window X gives the keys to, without a look for its top-level
    // window; 1 is PointerRoot, 0 none.
    std::string out;
    if (testsupport::Xdotool({"getwindowfocus", "-f"}, &out) != 0) return 0;
    const unsigned long id = std::strtoul(out.c_str(), nullptr, 10);
    return id > 1 ? id : 0;
}

pid_t WindowPid(unsigned long window) {
    if (window == 0) return -1;
    std::string out;
    testsupport::RunProgram({"xprop", "-id", std::to_string(window), "_NET_WM_PID"}, &out);
    // xprop prints "_NET_WM_PID(CARDINAL) = 1234", and the number starts 3 characters after the
    // match. For a window without the property the line has no " = ", which gives -1.
    const size_t at = out.find(" = ");
    return at == std::string::npos ? -1 : static_cast<pid_t>(std::strtol(out.c_str() + at + 3, nullptr, 10));
}

::testing::AssertionResult KeyboardGoesTo(const std::string& pattern, int timeoutMs) {
    auto withIt = [&] {
        const unsigned long focus = KeyboardWindow();
        const std::vector<unsigned long> named = testsupport::FindWindowsByName(pattern);
        // Several windows can match the pattern, so it is enough that the focused one is among
        // them.
        return focus != 0 && std::find(named.begin(), named.end(), focus) != named.end();
    };
    if (WaitUntil(withIt, timeoutMs)) return ::testing::AssertionSuccess();
    // The focus is asked for again for the message, so the name is that of the window focused
    // after the timeout, or empty when none is.
    std::string name;
    if (const unsigned long focus = KeyboardWindow())
        testsupport::Xdotool({"getwindowname", std::to_string(focus)}, &name);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return ::testing::AssertionFailure() << "waited for the keyboard to go to the window named like \"" << pattern
                                         << "\"; it is with \"" << name << "\"";
}

// Needs 16 bytes; a shorter last row has to be filled up by the caller.
std::string HexRow(unsigned offset, const std::string& bytes) {
    char head[16];
    std::snprintf(head, sizeof head, "%04X %04X  = ", offset >> 16, offset & 0xFFFF);
    std::string row = head;
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 12) row += ' ';
        if (i == 8) row += ". ";
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[i]));
        row += std::string(hex) + " ";
    }
    // The head takes 13 characters, the bytes 48 and the separators 4, together 65, so the
    // characters always start at column 66.
    row.resize(66, ' ');
    for (size_t i = 0; i < 16; ++i) {
        unsigned char c = bytes[i];
        row += c < 0x20 ? '~' : static_cast<char>(c);
        if (i == 3 || i == 7 || i == 11) row += ' ';
    }
    return row;
}

// Integer division repeats each source pixel: at scale 2, columns 0 and 1 come from source column
// 0, and columns 2 and 3 from 1.
Pattern Scaled(const Pattern& p, int scale) {
    Pattern out;
    out.width = p.width * scale;
    out.height = p.height * scale;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels.push_back(p.pixels[static_cast<size_t>(y / scale) * p.width + x / scale]);
    return out;
}

Pattern RenderTerminusDirectly(const std::u32string& text, int scale) {
    constexpr int kCell = 8, kHeight = 16, kBaseline = 12;
    Pattern p;
    p.width = kCell * static_cast<int>(text.size());
    p.height = kHeight;
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, 0xFFFFFF);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return Pattern{};
    bool ok = FT_New_Face(library, "/usr/share/fonts/opentype/terminus/terminus-normal.otb", 0, &face) == 0;
    // A bitmap font is selected by the index of one of its fixed sizes. Only an exact 8 by 16 is
    // accepted, as any other would not fit the cells.
    int strike = -1;
    for (int i = 0; ok && i < face->num_fixed_sizes; ++i)
        if (face->available_sizes[i].height == kHeight && face->available_sizes[i].width == kCell) strike = i;
    ok = ok && strike >= 0 && FT_Select_Size(face, strike) == 0;
    for (size_t i = 0; ok && i < text.size(); ++i) {
        // The loop below reads one bit per pixel, so a glyph in another pixel mode fails the whole
        // drawing.
        ok = FT_Load_Char(face, text[i], FT_LOAD_DEFAULT) == 0 && face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned row = 0; ok && row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                // The leftmost pixel is the highest bit of a byte: column 10 is in byte 1 under
                // mask 0x20.
                if (!(bm.buffer[row * bm.pitch + (col >> 3)] & (0x80 >> (col & 7)))) continue;
                const int x = static_cast<int>(i) * kCell + face->glyph->bitmap_left + static_cast<int>(col);
                // bitmap_top counts upwards from the baseline to the glyph's first row, so a glyph
                // with top 10 starts at row 12 - 10 = 2.
                const int y = kBaseline - face->glyph->bitmap_top + static_cast<int>(row);
                if (x >= 0 && x < p.width && y >= 0 && y < p.height) p.pixels[static_cast<size_t>(y) * p.width + x] = 0;
            }
    }
    // The face belongs to the library and has to be released before it; it is still null when the
    // font file could not be opened.
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok ? Scaled(p, scale) : Pattern{};
}

bool WaitForPattern(const Pattern& pattern, int* x, int* y, int timeoutMs, testsupport::Screenshot* shot) {
    testsupport::Screenshot local;
    // A caller's screenshot is filled on every try, so after a timeout it holds the last screen
    // looked at.
    testsupport::Screenshot& s = shot ? *shot : local;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (testsupport::CaptureScreen(s) && FindPattern(s, pattern, x, y)) return true;
        Sleep(100);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool QueryWindowGeometry(unsigned long window, WindowGeometry* g) {
    std::string out;
    if (testsupport::Xdotool({"getwindowgeometry", "--shell", std::to_string(window)}, &out) != 0) return false;
    int found = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") g->x = value, ++found;
        if (key == "Y") g->y = value, ++found;
        if (key == "WIDTH") g->width = value, ++found;
        if (key == "HEIGHT") g->height = value, ++found;
    }
    // All four values must have been seen. When false is returned, *g may already be partly
    // filled.
    return found == 4;
}

bool WriteProfileEntryIn(const std::string& config, const char* app, const char* key, const void* data, ULONG size) {
    const char* before = getenv("XDG_CONFIG_HOME");
    // setenv may invalidate the pointer getenv gave, so the value is copied first. Afterwards
    // `before` only tells whether the variable was set at all, since unset and empty are restored
    // differently.
    const std::string saved = before ? before : "";
    // The environment belongs to the whole process, so no other thread may read or change it until
    // it is restored below.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const bool written = PrfWriteProfileData(HINI_USERPROFILE, app, key, const_cast<void*>(data), size);
    if (before)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    return written;
}

}  // namespace e2e
