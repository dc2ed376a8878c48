// The memory refusals of the tests' door (api/testing.h). Linked into test
// programs only; the shipped program carries just the flags they set.
#include "api/testing.h"
#include "os/Os.h"

void dos_testing::FailNextReservation() { os::failNextReservation = true; }
void dos_testing::FailNextCommit() { os::failNextCommit = true; }
