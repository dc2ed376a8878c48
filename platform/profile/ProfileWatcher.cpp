/*
 * Runs one background thread that sleeps in poll on an inotify descriptor and an eventfd, and
 * turns changes of the profile file into posted messages. Start creates the descriptors and the
 * thread, and moves the watch when the environment names another folder. Run gathers events until
 * they pause, then calls Notify; Stop signals the eventfd and joins. The thread gets its
 * descriptors by value, so the fields can be reset under the mutex while it is still running.
 */
#include "profile/ProfileWatcher.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "api/win.h"
#include "profile/ProfileStore.h"

namespace profile {

namespace {

// A replacement by rename arrives as IN_MOVED_TO, an edit in place as IN_CLOSE_WRITE; the two SELF
// events concern the folder itself.
constexpr uint32_t kWatchMask =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

using Clock = std::chrono::steady_clock;

}  // namespace

ProfileWatcher::ProfileWatcher() : owner_(::getpid()) {
    // The thread posts through the window layer; asking it something now
    // makes its state older than this object, so at the process's end the
    // watcher stops before that state is destroyed.
    WinQueryTopLevelWindows(nullptr, 0);
    // Holding the mutex across the fork gives the child a consistent copy of the fields.
    pthread_atfork([] { Instance().mutex_.lock(); }, [] { Instance().mutex_.unlock(); },
                   [] {
                       Instance().ForgetAfterFork();
                       Instance().mutex_.unlock();
                   });
}

ProfileWatcher::~ProfileWatcher() { Stop(); }

ProfileWatcher& ProfileWatcher::Instance() {
    static ProfileWatcher watcher;
    return watcher;
}

// Runs with the mutex already held by the fork handler, so it must not lock it. The inotify
// instance is shared with the parent: the child only closes its copy, as removing the watch or
// reading events would take them from the parent.
void ProfileWatcher::ForgetAfterFork() {
    // The thread object is left as it is: it can be neither joined nor
    // destroyed without its thread, and a leak checker is told so.
#if defined(__SANITIZE_ADDRESS__)
    if (thread_) __lsan_ignore_object(thread_);
#endif
    thread_ = nullptr;
    if (inotifyFd_ >= 0) ::close(inotifyFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    inotifyFd_ = wakeFd_ = watch_ = -1;
    folder_.clear();
    owner_ = ::getpid();
}

void ProfileWatcher::Start() {
    std::string folder = ProfileStore::Folder();
    std::lock_guard<std::mutex> guard(mutex_);
    // A failure below leaves thread_ null, so the next call tries again.
    if (!thread_) {
        int inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotifyFd < 0) return;
        int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd < 0) {
            ::close(inotifyFd);
            return;
        }
        try {
            thread_ = new std::thread([this, inotifyFd, wakeFd] { Run(inotifyFd, wakeFd); });
        } catch (...) {
            ::close(inotifyFd);
            ::close(wakeFd);
            return;
        }
        inotifyFd_ = inotifyFd;
        wakeFd_ = wakeFd;
        watch_ = -1;
    }
    // After a failed or lost watch, watch_ is -1 and the same folder is tried again.
    if (folder.empty() || (watch_ >= 0 && folder == folder_)) return;
    if (watch_ >= 0) ::inotify_rm_watch(inotifyFd_, watch_);
    watch_ = ProfileStore::MakeFolders(folder) ? ::inotify_add_watch(inotifyFd_, folder.c_str(), kWatchMask) : -1;
    folder_ = folder;
}

// Must not be called from the hook, which runs on the thread being joined.
void ProfileWatcher::Stop() {
    std::thread* thread;
    int inotifyFd, wakeFd;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!thread_) return;
        thread = thread_;
        inotifyFd = inotifyFd_;
        wakeFd = wakeFd_;
        thread_ = nullptr;
        inotifyFd_ = wakeFd_ = watch_ = -1;
        folder_.clear();
        uint64_t one = 1;
        // Run never reads the eventfd, so it stays readable and the signal is not lost if the
        // thread is busy elsewhere.
        ssize_t ignored = ::write(wakeFd, &one, sizeof one);
        (void)ignored;
    }
    // Joined without the mutex, because Run and Notify take it. The descriptors are closed only
    // afterwards, so their numbers cannot be reused while the thread polls them.
    thread->join();
    delete thread;
    ::close(inotifyFd);
    ::close(wakeFd);
}

// A notification that has already copied the old hook may still call it after this returns.
void ProfileWatcher::SetHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> guard(mutex_);
    hook_ = std::move(hook);
}

void ProfileWatcher::Run(int inotifyFd, int wakeFd) {
    alignas(inotify_event) char buffer[8192];
    bool pending = false;
    Clock::time_point first, deadline;
    for (;;) {
        int timeout = -1;
        if (pending) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // The cast cuts to whole milliseconds; adding one keeps poll from waking just before
            // the deadline and spinning. With 99.6 ms left it waits 100.
            timeout = static_cast<int>(std::max<long long>(0, left + 1));
        }
        pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) return;
        if (ready > 0 && fds[1].revents) return;
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            for (;;) {
                ssize_t n = ::read(inotifyFd, buffer, sizeof buffer);
                if (n <= 0) break;
                int watch;
                {
                    // Read after the events: Start holds the mutex while it adds a watch, so an
                    // event that comes before watch_ is assigned is still matched.
                    std::lock_guard<std::mutex> guard(mutex_);
                    watch = watch_;
                }
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    // Events of a folder watched before a change of the
                    // environment are stale.
                    if (event->wd != watch) continue;
                    // The kernel has dropped the watch, for example with a deleted folder.
                    // Clearing watch_ lets the next Start add it again, unless Start has already
                    // set another.
                    if (event->mask & IN_IGNORED) {
                        std::lock_guard<std::mutex> guard(mutex_);
                        if (watch_ == event->wd) watch_ = -1;
                    }
                    bool aboutFile = event->len && std::strcmp(event->name, ProfileStore::kFileName) == 0;
                    bool aboutFolder = event->mask & (IN_DELETE_SELF | IN_MOVE_SELF);
                    if (!aboutFile && !aboutFolder) continue;
                    auto now = Clock::now();
                    if (!pending) first = now;
                    pending = true;
                    // With an event every 80 ms from 0, the deadline moves to 100, 180, 260 and so
                    // on, but stops at 500.
                    deadline = std::min(now + std::chrono::milliseconds(kQuietMs),
                                        first + std::chrono::milliseconds(kMaxDelayMs));
                }
            }
        }
        if (pending && Clock::now() >= deadline) {
            pending = false;
            Notify();
        }
    }
}

void ProfileWatcher::Notify() {
    std::vector<HWND> windows(16);
    ULONG count = WinQueryTopLevelWindows(windows.data(), static_cast<ULONG>(windows.size()));
    // A count above the buffer's size is taken as the number needed: 40 windows give a second
    // query with room for 56. The clamp below covers a list that grew again meanwhile.
    if (count > windows.size()) {
        windows.resize(count + 16);
        count = WinQueryTopLevelWindows(windows.data(), static_cast<ULONG>(windows.size()));
    }
    count = std::min<ULONG>(count, static_cast<ULONG>(windows.size()));
    for (ULONG i = 0; i < count; ++i) WinPostMsg(windows[i], PL_ALTERED, 0, 0);
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        hook = hook_;
    }
    // Called on a copy and without the mutex, so the hook may itself call SetHook or Start.
    if (hook) hook();
}

}  // namespace profile
