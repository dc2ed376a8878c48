// Change notification: a change of the profile file by another process or
// by a person reaches this process as PL_ALTERED on its top-level windows.
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "api.h"
#include "api/testing.h"
#include "profile/Profile.h"
#include "profile/ProfileHome.h"

namespace {

using namespace std::chrono_literals;

// Counts the watcher's notifications while the profile file changes. The hook raises
// notifications_ under mutex_ and signals changed_, and the tests block in WaitFor or Settled
// instead of sleeping for a guessed time. The usual course is to let earlier changes settle,
// remember the count, make one change and wait for the count to pass it. The last tests go
// further, to the window messages and to the end of a process that has a watcher.
class ProfileWatchTest : public ProfileHome {
protected:
    void SetUp() override {
        ProfileHome::SetUp();
        // The hook is in place before the watcher starts, so no early notification goes uncounted.
        // It captures this, which is why TearDown takes it out again before the fixture goes away.
        profile::SetChangeHookForTests([this] {
            std::lock_guard<std::mutex> g(mutex_);
            ++notifications_;
            changed_.notify_all();
        });
        profile::StartWatching();
    }
    void TearDown() override {
        profile::SetChangeHookForTests({});
        profile::StopWatching();
        ProfileHome::TearDown();
    }

    int Notifications() {
        std::lock_guard<std::mutex> g(mutex_);
        return notifications_;
    }
    // Waits until at least n notifications came, up to a few seconds.
    bool WaitFor(int n) {
        std::unique_lock<std::mutex> g(mutex_);
        // The predicate is tested before sleeping, so a notification that came earlier still
        // counts; after 5 seconds without enough of them the result is false.
        return changed_.wait_for(g, 5s, [&] { return notifications_ >= n; });
    }
    // Waits until no notification has come for longer than a burst can
    // last, and returns how many came in all.
    int Settled() {
        std::unique_lock<std::mutex> g(mutex_);
        for (;;) {
            int seen = notifications_;
            // Every new notification starts the 800 ms afresh, so this returns only after a full
            // quiet stretch.
            if (!changed_.wait_for(g, 800ms, [&] { return notifications_ != seen; })) return seen;
        }
    }

    std::mutex mutex_;                 // guards notifications_
    std::condition_variable changed_;  // signalled at each notification
    int notifications_ = 0;            // notifications since SetUp
};

// Returns void because ASSERT_TRUE leaves the function with a plain return; the caller goes on
// after a failure here.
void WriteInAnotherProcess(const std::string& key) {
    pid_t pid = fork();
    if (pid == 0) {
        BYTE one = 1;
        _exit(PrfWriteProfileData(HINI_USERPROFILE, "app", key.c_str(), &one, 1) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ProfileWatchTest, ChangesMadeElsewhereAreNoticed) {
    struct Case {
        const char* what;
        void (*change)(const std::string& path);
    } cases[] = {
        {"another process writes an entry", [](const std::string&) { WriteInAnotherProcess("theirs"); }},
        {"a person edits the file in place",
         [](const std::string& path) { std::ofstream(path, std::ios::app) << "[app]\nedited = 01\n"; }},
        {"the file is removed", [](const std::string& path) { std::filesystem::remove(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes sure the file exists for the change, whatever the previous case did to it.
        ASSERT_TRUE(Write("app", "mine", {1}));
        // This process's own write is noticed too, so its notifications have to be over before the
        // count is taken.
        int before = Settled();
        c.change(path());
        EXPECT_TRUE(WaitFor(before + 1));
    }
}

TEST_F(ProfileWatchTest, ABurstOfWritesGivesFewNotifications) {
    constexpr int kWrites = 20;
    for (int i = 0; i < kWrites; ++i) ASSERT_TRUE(Write("app", "key" + std::to_string(i), {1}));
    // Waits for the first notification on its own, since Settled could otherwise return 0 before a
    // slow one arrives.
    ASSERT_TRUE(WaitFor(1));
    // 20 writes must give fewer than 10 notifications, so writes close together have to share one.
    EXPECT_LT(Settled(), kWrites / 2);
}

TEST_F(ProfileWatchTest, OtherFilesInTheFolderAreIgnored) {
    ASSERT_TRUE(Write("app", "key", {1}));
    int before = Settled();
    std::ofstream(folder() + "/notes.txt") << "not the profile\n";
    EXPECT_EQ(Settled(), before);
}

TEST_F(ProfileWatchTest, PlAlteredReachesEveryTopLevelWindow) {
    layer_testing::UseHeadlessDisplay();
    HAB hab = WinInitialize(0);
    ASSERT_NE(hab, 0u);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, 0u);
    ASSERT_TRUE(WinRegisterClass(hab, "ProfileWatchTest", WinDefWindowProc, 0, 0));
    HWND first = WinCreateWindow(HWND_DESKTOP, "ProfileWatchTest", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 1, 0, 0);
    HWND second = WinCreateWindow(HWND_DESKTOP, "ProfileWatchTest", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 2, 0, 0);
    ASSERT_TRUE(first && second);

    int before = Settled();
    WriteInAnotherProcess("theirs");
    ASSERT_TRUE(WaitFor(before + 1));
    std::vector<HWND> reached;
    QMSG qmsg;
    // The filter takes PL_ALTERED alone and leaves other messages queued. Peeking does not block,
    // which is why the notification is awaited first.
    while (WinPeekMsg(hab, &qmsg, 0, PL_ALTERED, PL_ALTERED, PM_REMOVE)) {
        EXPECT_EQ(qmsg.mp1, nullptr);
        EXPECT_EQ(qmsg.mp2, nullptr);
        reached.push_back(qmsg.hwnd);
    }
    std::sort(reached.begin(), reached.end());
    std::vector<HWND> expected = {first, second};
    std::sort(expected.begin(), expected.end());
    // Comparing the sorted lists leaves the order open but demands exactly one message for each
    // window.
    EXPECT_EQ(reached, expected);

    WinDestroyWindow(first);
    WinDestroyWindow(second);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    layer_testing::ResetLayer();
}

TEST_F(ProfileWatchTest, TheWatcherDoesNotHoldUpTheProcessEnd) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the leak checker's scan at the end of a forked child with threads does not finish";
#endif
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer cannot follow a thread started in a forked child (\"dup thread with used id\")";
#endif
    // The child inherits memory but not the watcher's thread, as fork copies only the calling
    // thread.
    pid_t pid = fork();
    if (pid == 0) {
        Write("app", "key", {1});  // the child's own watcher starts here
        std::exit(0);              // static destructors run: the watcher must let go
    }
    int status = 0;
    pid_t done = 0;
    auto until = std::chrono::steady_clock::now() + 10s;
    // Polls with WNOHANG because a plain waitpid would hang together with a child that never ends.
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    if (done == 0) {
        // A stuck child is killed and reaped so that it does not outlive the test; done stays 0
        // and fails the assertion below.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_EQ(done, pid) << "the process did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
