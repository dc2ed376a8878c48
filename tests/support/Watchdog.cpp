// The watchdog thread and the stack dump. The dump asks one thread at a
// time, through a real-time signal, to print its own stack from the
// handler, and waits for it to say it is done before asking the next, so
// the stacks do not mix. A thread that does not answer within a second is
// named and left out. The process is about to abort, so the handler may do
// what a handler normally must not (format, demangle).
#include "support/Watchdog.h"

#include <cxxabi.h>
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOXT_WATCHDOG_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define MOXT_WATCHDOG_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MOXT_WATCHDOG_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define MOXT_WATCHDOG_TSAN 1
#endif
#if defined(MOXT_WATCHDOG_ASAN) || defined(MOXT_WATCHDOG_TSAN)
#include <sanitizer/common_interface_defs.h>
#endif

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

struct WatchState {
    std::mutex mutex;                 // guards every field below
    std::condition_variable changed;  // the deadline moved or went away
    bool started = false;             // the thread runs
    bool armed = false;               // a deadline is set
    std::string what;                 // what must finish by then
    int seconds = 0;                  // its limit
    Clock::time_point deadline;       // when it has waited too long
};

// Never destroyed: the watchdog also watches the static destructors.
WatchState& State() {
    static WatchState* state = new WatchState;
    return *state;
}

std::atomic<bool> dumped{false};  // the handler has printed its thread's stack

pid_t CurrentTid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void PrintOwnStack() {
#if defined(MOXT_WATCHDOG_ASAN) || defined(MOXT_WATCHDOG_TSAN)
    __sanitizer_print_stack_trace();
#else
    void* frames[64];
    const int n = backtrace(frames, 64);
    for (int i = 0; i < n; ++i) {
        Dl_info info{};
        const char* name = nullptr;
        char* demangled = nullptr;
        if (dladdr(frames[i], &info) && info.dli_sname) {
            int status = 0;
            demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            name = status == 0 && demangled ? demangled : info.dli_sname;
        }
        std::fprintf(stderr, "    #%-2d %p %s (%s)\n", i, frames[i], name ? name : "?",
                     info.dli_fname ? info.dli_fname : "?");
        std::free(demangled);
    }
#endif
    std::fflush(stderr);
}

void DumpHandler(int) {
    PrintOwnStack();
    dumped.store(true);
}

int DumpSignal() { return SIGRTMIN + 7; }

std::string ThreadName(const std::string& tid) {
    std::ifstream in("/proc/self/task/" + tid + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// The processes this one started and that still run (the program under
// test, an X server, a window manager): an abort leaves no destructor to
// stop them, and a program whose display went with its test would go on
// using a core for nothing.
void KillChildren() {
    DIR* proc = opendir("/proc");
    if (!proc) return;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("PPid:", 0) != 0) continue;
            if (std::strtol(line.c_str() + 5, nullptr, 10) == getpid()) kill(std::atoi(entry->d_name), SIGKILL);
            break;
        }
    }
    closedir(proc);
}

[[noreturn]] void Expire(const std::string& what, int seconds) {
    std::fprintf(stderr,
                 "\n[ WATCHDOG ] %s has not finished after %d s: something it waits for does not come.\n"
                 "[ WATCHDOG ] What each thread is doing:\n",
                 what.c_str(), seconds);
    PrintAllThreads();
    std::fprintf(stderr, "[ WATCHDOG ] Aborting: %s took longer than %d s.\n", what.c_str(), seconds);
    std::fflush(stderr);
    KillChildren();
    std::abort();
}

void Watch() {
    WatchState& s = State();
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        if (!s.armed) {
            s.changed.wait(lock);
            continue;
        }
        const Clock::time_point deadline = s.deadline;
        if (s.changed.wait_until(lock, deadline) == std::cv_status::timeout && s.armed && s.deadline == deadline &&
            Clock::now() >= deadline) {
            const std::string what = s.what;
            const int seconds = s.seconds;
            lock.unlock();
            Expire(what, seconds);
        }
    }
}

}  // namespace

int WatchdogSeconds() {
    if (const char* value = std::getenv("MOXTII_TEST_WATCHDOG_SECONDS"); value && *value) return std::atoi(value);
#if defined(MOXT_WATCHDOG_TSAN)
    return 120;
#elif defined(MOXT_WATCHDOG_ASAN)
    return 80;
#else
    return 20;
#endif
}

void StartWatchdog() {
    WatchState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.started || WatchdogSeconds() <= 0) return;
    s.started = true;
    std::thread(Watch).detach();
}

void ArmWatchdog(const std::string& what, int seconds) {
    WatchState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.armed = true;
    s.what = what;
    s.seconds = seconds > 0 ? seconds : WatchdogSeconds();
    s.deadline = Clock::now() + std::chrono::seconds(s.seconds);
    s.changed.notify_all();
}

void DisarmWatchdog() {
    WatchState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.armed = false;
    s.changed.notify_all();
}

void PrintAllThreads() {
    struct sigaction action {};
    action.sa_handler = DumpHandler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(DumpSignal(), &action, nullptr);

    std::vector<std::string> tids;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') tids.push_back(entry->d_name);
        closedir(dir);
    }
    const pid_t self = CurrentTid();
    for (const std::string& tid : tids) {
        const pid_t id = static_cast<pid_t>(std::atoi(tid.c_str()));
        const bool main = id == getpid();
        std::fprintf(stderr, "[ WATCHDOG ] thread %s \"%s\"%s%s:\n", tid.c_str(), ThreadName(tid).c_str(),
                     main ? " (the main thread)" : "", id == self ? " (this one)" : "");
        std::fflush(stderr);
        if (id == self) {
            PrintOwnStack();
            continue;
        }
        dumped.store(false);
        if (syscall(SYS_tgkill, getpid(), id, DumpSignal()) != 0) {
            std::fprintf(stderr, "    (gone)\n");
            continue;
        }
        const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
        while (!dumped.load() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!dumped.load()) std::fprintf(stderr, "    (did not answer: its signals are blocked)\n");
    }
    std::fflush(stderr);
}

}  // namespace testsupport
