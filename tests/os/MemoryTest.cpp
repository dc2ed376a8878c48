// Reservation, commitment and release of memory, and the system's memory
// figure, checked against the kernel's real limits.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "api.h"
#include "api/testing.h"
#include "os/ChildProcess.h"

namespace {

constexpr ULONG kMiB = 1024 * 1024;

BYTE* Reserve(ULONG size) {
    PVOID base = nullptr;
    if (DosAllocMem(&base, size, PAG_READ | PAG_WRITE) != NO_ERROR) return nullptr;
    return static_cast<BYTE*>(base);
}

TEST(Memory, ReservesAlignedAndCommitsOnlyWhatIsAsked) {
    BYTE* base = Reserve(64 * kMiB);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % (2 * kMiB), 0u);

    ASSERT_EQ(DosSetMem(base, 8192, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    std::memset(base, 0x5A, 8192);
    EXPECT_EQ(base[8191], 0x5A);

    // The page above the commit is still only reserved: touching it faults
    // (by the signal, or a sanitizer's report of it), so the child never
    // gets to exit normally.
    auto end = oschild::RunInChild([&] {
        base[8192] = 1;
        return 0;
    });
    EXPECT_NE(end.exitCode, 0) << "a write to a page that was only reserved went through";

    // Further commits go on above the first and keep what is there.
    ASSERT_EQ(DosSetMem(base + 8192, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    base[8192] = 7;
    EXPECT_EQ(base[0], 0x5A);
    EXPECT_EQ(DosFreeMem(base), NO_ERROR);
}

TEST(Memory, RefusesExecutableAndForeignRanges) {
    PVOID base = nullptr;
    EXPECT_EQ(DosAllocMem(&base, 4096, PAG_READ | PAG_WRITE | PAG_EXECUTE), ERROR_ACCESS_DENIED);
    EXPECT_EQ(base, nullptr);

    BYTE* block = Reserve(1 * kMiB);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(DosSetMem(block, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_EXECUTE), ERROR_ACCESS_DENIED);
    // Beyond the reservation's end, and memory that was never reserved.
    EXPECT_EQ(DosSetMem(block + 1 * kMiB - 4096, 8192, PAG_COMMIT | PAG_READ | PAG_WRITE), ERROR_INVALID_ADDRESS);
    static BYTE notReserved[8192];
    EXPECT_EQ(DosSetMem(notReserved, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), ERROR_INVALID_ADDRESS);
    // Only the base frees, and only once.
    EXPECT_EQ(DosFreeMem(block + 4096), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosFreeMem(block), NO_ERROR);
    EXPECT_EQ(DosFreeMem(block), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosSetMem(block, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), ERROR_INVALID_ADDRESS);
}

TEST(Memory, CommitBeyondTheDataLimitFailsAtTheCall) {
    auto end = oschild::RunInChild([] {
        BYTE* base = Reserve(256 * kMiB);
        if (base == nullptr) return 10;
        // Reserving cost nothing: the reservation fits under a data limit
        // far below its size.
        if (!oschild::LowerLimit(RLIMIT_DATA, oschild::StatusBytes("VmData") + 16 * kMiB)) return 11;
        if (DosSetMem(base, 12 * kMiB, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) return 12;
        if (DosSetMem(base + 12 * kMiB, 8 * kMiB, PAG_COMMIT | PAG_READ | PAG_WRITE) != ERROR_NOT_ENOUGH_MEMORY)
            return 13;
        // Giving pages back makes room again.
        if (DosSetMem(base, 12 * kMiB, PAG_DECOMMIT) != NO_ERROR) return 14;
        if (DosSetMem(base + 12 * kMiB, 8 * kMiB, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) return 15;
        return 0;
    });
    EXPECT_EQ(end.exitCode, 0);
}

TEST(Memory, ReservationBeyondTheAddressSpaceLimitFails) {
    auto end = oschild::RunInChild([] {
        if (!oschild::LowerLimit(RLIMIT_AS, oschild::StatusBytes("VmSize") + 8 * kMiB)) return 10;
        PVOID base = nullptr;
        if (DosAllocMem(&base, 64 * kMiB, PAG_READ | PAG_WRITE) != ERROR_NOT_ENOUGH_MEMORY) return 11;
        return base == nullptr ? 0 : 12;
    });
    EXPECT_EQ(end.exitCode, 0);
}

TEST(Memory, TestHooksFailExactlyTheNextCall) {
    dos_testing::FailNextReservation();
    PVOID base = nullptr;
    EXPECT_EQ(DosAllocMem(&base, 4 * kMiB, PAG_READ | PAG_WRITE), ERROR_NOT_ENOUGH_MEMORY);
    ASSERT_EQ(DosAllocMem(&base, 4 * kMiB, PAG_READ | PAG_WRITE), NO_ERROR);

    dos_testing::FailNextCommit();
    EXPECT_EQ(DosSetMem(base, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(DosSetMem(base, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    // The limits are back: ordinary allocation works.
    std::string big(8 * kMiB, 'x');
    EXPECT_EQ(big.back(), 'x');
    EXPECT_EQ(DosFreeMem(base), NO_ERROR);
}

TEST(Memory, LargestPrivateMemoryFollowsTheLimits) {
    ULONG value = 0;
    ASSERT_EQ(DosQuerySysInfo(QSV_MAXPRMEM, QSV_MAXPRMEM, &value, sizeof value), NO_ERROR);
    unsigned long long physical = static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    EXPECT_EQ(value, physical < 0xFFFFF000ull ? physical : 0xFFFFF000ull);

    EXPECT_EQ(DosQuerySysInfo(QSV_MAXPRMEM, QSV_MAXPRMEM, &value, 2), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQuerySysInfo(1, 1, &value, sizeof value), ERROR_INVALID_PARAMETER);

    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        auto end = oschild::RunInChild([resource] {
            const unsigned long long limit = 3ull * 1024 * 1024 * 1024 + 4096 * 5;
            if (!oschild::LowerLimit(resource, limit)) return 10;
            ULONG lowered = 0;
            if (DosQuerySysInfo(QSV_MAXPRMEM, QSV_MAXPRMEM, &lowered, sizeof lowered) != NO_ERROR) return 11;
            unsigned long long physical =
                static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
            return lowered == (physical < limit ? physical : limit) ? 0 : 12;
        });
        EXPECT_EQ(end.exitCode, 0) << "resource " << resource;
    }
}

}  // namespace
