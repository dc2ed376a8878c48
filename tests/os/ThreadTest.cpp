// Starting, waiting for and reaping threads.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "api.h"

namespace {

// Starts real threads through DosStartThread and checks how DosWaitThread hands back their end and
// then forgets the id. Body fills a Probe from inside the new thread, spins until release is set,
// and sets ran last. A test that sets release beforehand gets a thread that ends by itself; one
// that leaves it false holds the thread alive. Each Probe lives on the test's stack, so a test has
// to wait for its thread before it returns.
struct Probe {
    std::atomic<bool> release{false};  // the thread may end
    std::atomic<bool> ran{false};      // the thread's function ran
    TID seenId = 0;                    // DosQueryCurrentThread inside the thread
    size_t stackSize = 0;              // the thread's stack as the system reports it
    void* argument = nullptr;          // the argument it was given
};

void Body(void* raw) {
    auto* probe = static_cast<Probe*>(raw);
    probe->argument = raw;
    probe->seenId = DosQueryCurrentThread();
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &probe->stackSize);
        pthread_attr_destroy(&attributes);
    }
    while (!probe->release) std::this_thread::yield();
    probe->ran = true;
}

TEST(Threads, RunWithTheirArgumentIdAndAtLeastTheMinimumStack) {
    Probe probe;
    probe.release = true;
    TID tid = DosStartThread(Body, &probe, 16384);
    ASSERT_NE(tid, 0u);
    ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(probe.argument, &probe);
    // seenId, argument and stackSize are plain fields, so they are read only after the wait has
    // returned.
    EXPECT_EQ(probe.seenId, tid);
    EXPECT_GE(probe.stackSize, DOS_MIN_STACK);
    EXPECT_NE(DosQueryCurrentThread(), tid);
    // Waited for once: the id is gone.
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), ERROR_INVALID_THREADID);
}

TEST(Threads, NoWaitTellsRunningFromEnded) {
    Probe probe;
    TID tid = DosStartThread(Body, &probe, 0);
    ASSERT_NE(tid, 0u);
    // release is still false, so the thread cannot have ended yet and this answer does not depend
    // on timing.
    EXPECT_EQ(DosWaitThread(&tid, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
    probe.release = true;
    APIRET result;
    while ((result = DosWaitThread(&tid, DCWW_NOWAIT)) == ERROR_THREAD_NOT_TERMINATED) std::this_thread::yield();
    EXPECT_EQ(result, NO_ERROR);
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(DosWaitThread(&tid, DCWW_NOWAIT), ERROR_INVALID_THREADID);
}

TEST(Threads, AThreadNobodyWaitedForCanStillBeWaitedForOnce) {
    Probe first;
    first.release = true;
    TID tid = DosStartThread(Body, &first, 0);
    ASSERT_NE(tid, 0u);
    while (!first.ran) std::this_thread::yield();
    // ran is set just before Body returns, so the pause gives the thread time to really end before
    // the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The next start reaps the ended thread; its id still answers once.
    Probe second;
    second.release = true;
    TID other = DosStartThread(Body, &second, 0);
    ASSERT_NE(other, 0u);
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosWaitThread(&other, DCWW_WAIT), NO_ERROR);
}

TEST(Threads, RefusesIdsThatCannotBeWaitedFor) {
    TID self = DosQueryCurrentThread();
    // A thread waiting for itself would never wake, so the call has to refuse at once.
    EXPECT_EQ(DosWaitThread(&self, DCWW_WAIT), ERROR_INVALID_THREADID);
    TID none = 0;
    EXPECT_EQ(DosWaitThread(&none, DCWW_WAIT), ERROR_INVALID_THREADID);
    TID unknown = 0x7FFFFFF0;
    EXPECT_EQ(DosWaitThread(&unknown, DCWW_NOWAIT), ERROR_INVALID_THREADID);
}

}  // namespace
