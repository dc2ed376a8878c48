// A test that waits for something that never comes is stopped by the
// watchdog within its limit, naming the test and showing every thread's
// stack, the waiting ones among them; the processes it started go with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "support/Watchdog.h"

namespace {

std::mutex neverMutex;
std::condition_variable never;  // nobody ever signals it

// Two threads that wait for each other's end: the shape of a deadlock.
void WaitForEver() {
    testsupport::ArmWatchdog("the deadlocked wait", 1);
    std::thread other([] {
        std::unique_lock<std::mutex> lock(neverMutex);
        never.wait(lock, [] { return false; });
    });
    other.join();
}

TEST(WatchdogDeathTest, AWaitThatNeverEndsAbortsNamingItAndShowingEveryThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(WaitForEver(),
                 "\\[ WATCHDOG \\] the deadlocked wait has not finished after 1 s"
                 "(.|\n)*thread [0-9]+ \"[^\"]*\" \\(the main thread\\)"
                 "(.|\n)*\\[ WATCHDOG \\] thread [0-9]+ "
                 "(.|\n)*Aborting: the deadlocked wait took longer than 1 s");
}

// Where the dying test tells its parent which process it started.
std::string ChildPidFile(pid_t testParent) { return "/tmp/moxt-watchdog-child-" + std::to_string(testParent); }

// Starts a process that would run for ten minutes, then waits for ever.
void StartAChildAndWaitForEver() {
    pid_t child = -1;
    const char* argv[] = {"sleep", "600", nullptr};
    // It holds none of the test's pipes open.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (int fd : {1, 2}) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    int spawned = posix_spawnp(&child, "sleep", &files, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) std::abort();
    std::ofstream(ChildPidFile(getppid())) << child;
    WaitForEver();
}

// Whether the process runs (not gone, not a zombie left to be reaped).
bool Runs(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("State:", 0) == 0) return line.find('Z') == std::string::npos;
    return false;
}

TEST(WatchdogDeathTest, TheProcessesAStoppedTestStartedGoWithIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string file = ChildPidFile(getpid());
    std::remove(file.c_str());
    EXPECT_DEATH(StartAChildAndWaitForEver(), "Aborting: the deadlocked wait");
    pid_t child = -1;
    std::ifstream(file) >> child;
    std::remove(file.c_str());
    ASSERT_GT(child, 0) << "the dying test named the process it started";
    bool gone = false;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         !(gone = !Runs(child)) && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(gone) << "process " << child << " still runs 5 s after the test that started it was stopped";
    if (!gone) kill(child, SIGKILL);
}

}  // namespace
