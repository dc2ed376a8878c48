#include "e2e/ViewerProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <cstring>
#include <thread>

#include "api.h"
#include "gpi/Gpi.h"

extern char** environ;

namespace e2e {

namespace {

void Sleep(int ms) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    ms *= 4;  // a sanitizer build reacts slower
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Pattern Render(const std::string& text, const FATTRS* font) {
    const LONG width = 8 * static_cast<LONG>(text.size()) + 64;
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
    POINTL at{0, height - lineHeight + fm.lMaxDescender};
    GpiCharStringAt(hps, &at, static_cast<LONG>(text.size()), text.c_str());
    POINTL end;
    GpiQueryCurrentPosition(hps, &end);
    gpi::DestroyPresentationSpace(hps);
    Pattern p;
    p.width = end.x;
    p.height = lineHeight;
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
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> replaced = launch.environment;
    replaced.push_back("XDG_CONFIG_HOME=" + configHome);
    auto isReplaced = [&](const char* entry) {
        for (const std::string& r : replaced) {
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
    if (!launch.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&files, launch.workingDir.c_str());
    // Whatever the test runner inherited, the end signals start as asked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    std::vector<std::pair<int, struct sigaction>> restore;
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        const std::vector<int>& ignored = launch.ignoredSignals;
        if (std::find(ignored.begin(), ignored.end(), signalNumber) == ignored.end()) {
            sigaddset(&defaults, signalNumber);
            continue;
        }
        struct sigaction ignore{}, previous{};
        ignore.sa_handler = SIG_IGN;
        sigaction(signalNumber, &ignore, &previous);
        restore.emplace_back(signalNumber, previous);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    int spawned = posix_spawn(&pid_, cargv[0], &files, &attributes, cargv.data(), cenv.data());
    for (auto& [signalNumber, previous] : restore) sigaction(signalNumber, &previous, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        pid_ = -1;
        return;
    }
    for (int i = 0; i < 200 && !window_; ++i) {
        auto found = testsupport::FindWindowsByName(titlePattern);
        if (!found.empty()) window_ = found.front();
        else Sleep(50);
    }
    Sleep(300);
}

ViewerProcess::~ViewerProcess() {
    if (pid_ > 0 && WaitForExit(0) == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

int ViewerProcess::WaitForExit(int timeoutMs) {
    if (pid_ <= 0) return -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        int status = 0;
        struct rusage usage {};
        pid_t r = wait4(pid_, &status, WNOHANG, &usage);
        if (r == pid_) {
            pid_ = -1;
            peakKiB_ = usage.ru_maxrss;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        Sleep(20);
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

bool ViewerProcess::Signal(int signalNumber) const { return pid_ > 0 && kill(pid_, signalNumber) == 0; }

int ViewerProcess::CloseByMenu(int timeoutMs) {
    testsupport::PressKeys("alt+f");
    Sleep(300);
    testsupport::PressKeys("c");
    return WaitForExit(timeoutMs);
}

int ViewerProcess::runs_ = 0;

std::string ViewerProcess::ErrorOutput() const {
    std::ifstream in(errorLog_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Pattern RenderHexText(const std::string& text) {
    FATTRS hex{};
    hex.usRecordLength = sizeof(FATTRS);
    std::strcpy(hex.szFacename, "System Monospaced");
    hex.lMaxBaselineExt = 16;
    hex.lAveCharWidth = 8;
    return Render(text, &hex);
}

Pattern RenderDefaultText(const std::string& text) { return Render(text, nullptr); }

bool FindPattern(const testsupport::Screenshot& shot, const Pattern& p, int* px, int* py) {
    if (p.width == 0 || p.height == 0) return false;
    for (int y = 0; y + p.height <= shot.height; ++y) {
        for (int x = 0; x + p.width <= shot.width; ++x) {
            bool match = true;
            for (int r = 0; r < p.height && match; ++r)
                match = std::memcmp(&shot.pixels[static_cast<size_t>(y + r) * shot.width + x], &p.pixels[static_cast<size_t>(r) * p.width],
                                    static_cast<size_t>(p.width) * 4) == 0;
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

}  // namespace e2e
