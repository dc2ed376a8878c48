// The tests' watchdog: a test that has run longer than its limit (about
// 20 s, more under the sanitizers) is stopped at once instead of hanging
// until CTest gives up. Before the process aborts, the watchdog names the
// test and prints what every thread is doing (its stack), so that a
// deadlock shows who waits for what.
//
// Every test program gets it through the tests' main (TestMain.cpp): it is
// armed when a test starts and disarmed when it ends, and armed once more
// for the program's own end (static destructors, threads that do not let
// go). MOXTII_TEST_WATCHDOG_SECONDS overrides the limit; 0 turns it off
// (for a debugger).
#pragma once

#include <string>

namespace testsupport {

// The limit for one test: 20 s, times 4 under AddressSanitizer and 6 under
// ThreadSanitizer, or the environment's value. A sanitizer build's limit
// is twice the longest wait of a desktop test (e2e::kWaitMs), so that a
// wait that fails reports itself before the watchdog stops the test.
int WatchdogSeconds();

// Starts the watchdog thread once per process; later calls do nothing.
void StartWatchdog();
// From now on, `what` may take at most `seconds` (0: the default limit).
void ArmWatchdog(const std::string& what, int seconds = 0);
void DisarmWatchdog();

// Prints the stack of every thread of the process to standard error.
// What the watchdog does on expiry; tests of the watchdog call it too.
void PrintAllThreads();

}  // namespace testsupport
