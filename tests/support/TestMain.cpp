// The main of every test program: GoogleTest with the watchdog armed for
// each test (and for what runs between tests and after the last), and a
// profile folder of each test's own, so that no test reads what another
// wrote and none touches the user's profile. A test that needs a
// particular folder sets XDG_CONFIG_HOME itself in its set-up.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "support/ProgramRun.h"
#include "support/Watchdog.h"

namespace {

std::string Name(const ::testing::TestInfo& test) { return std::string(test.test_suite_name()) + "." + test.name(); }

class WatchdogListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        setenv("XDG_CONFIG_HOME", (testsupport::TempDir() + "/config-" + std::to_string(++count_)).c_str(), 1);
        testsupport::ArmWatchdog("test " + Name(test));
    }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        testsupport::ArmWatchdog("what runs after test " + Name(test) + " (its suite's tear-down, the next set-up)");
    }

    int count_ = 0;  // tests started so far
};

}  // namespace

#if defined(__SANITIZE_THREAD__)
// Tests fork children that write the profile, whose first write starts the
// child's own watcher thread: allowed here (the child has one thread), but
// ThreadSanitizer refuses new threads after a fork of a process with many.
// The watchdog's stack dump formats in a signal handler on purpose.
extern "C" const char* __tsan_default_options() { return "die_after_fork=0 report_signal_unsafe=0"; }
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::StartWatchdog();
    testsupport::ArmWatchdog("the test program's set-up");
    ::testing::UnitTest::GetInstance()->listeners().Append(new WatchdogListener);
    const int result = RUN_ALL_TESTS();
    testsupport::ArmWatchdog("the test program's end (static destructors, threads that do not let go)");
    return result;
}
