// A test that waits for something that never comes is stopped by the
// watchdog within its limit, naming the test and showing every thread's
// stack, the waiting ones among them.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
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

}  // namespace
