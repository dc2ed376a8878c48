// DosAllocMem, DosSetMem and DosFreeMem over mmap and mprotect.
//
// Why PROT_NONE and not MAP_NORESERVE: an inaccessible private mapping is
// not charged, and turning pages writable with mprotect charges them and
// checks the data limit at that moment. A commit that cannot be met
// therefore fails in DosSetMem, where the program can report it, rather
// than as a fault on first touch.
#include "os/ReservationTable.h"

#include <sys/mman.h>

#include <atomic>
#include <cerrno>

#include "os/Os.h"
#include "os/PagePolicy.h"

namespace os {

ReservationTable& ReservationTable::Instance() {
    static ReservationTable table;
    return table;
}

void ReservationTable::Add(uintptr_t base, size_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    reservations_[base] = length;
}

size_t ReservationTable::Remove(uintptr_t base) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = reservations_.find(base);
    if (it == reservations_.end()) return 0;
    size_t length = it->second;
    reservations_.erase(it);
    return length;
}

bool ReservationTable::Contains(uintptr_t start, uintptr_t end) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = reservations_.upper_bound(start);
    if (it == reservations_.begin()) return false;
    --it;
    return start >= it->first && end <= it->first + it->second;
}

namespace {

constexpr ULONG kKnownFlags = PAG_READ | PAG_WRITE | PAG_EXECUTE | PAG_COMMIT | PAG_DECOMMIT;

int ProtectionOf(ULONG flags) {
    int prot = PROT_NONE;
    if (flags & PAG_READ) prot |= PROT_READ;
    if (flags & PAG_WRITE) prot |= PROT_READ | PROT_WRITE;
    return prot;
}

}  // namespace

std::atomic<bool> failNextReservation{false};
std::atomic<bool> failNextCommit{false};

}  // namespace os

APIRET DosAllocMem(PVOID* base, ULONG size, ULONG flags) {
    using namespace os;
    if (base == nullptr || size == 0 || (flags & ~kKnownFlags) != 0 || (flags & PAG_DECOMMIT)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (flags & PAG_EXECUTE) return ERROR_ACCESS_DENIED;
    if ((flags & (PAG_READ | PAG_WRITE)) == 0) return ERROR_INVALID_PARAMETER;

    size_t length = (static_cast<size_t>(size) + kPageSize - 1) & ~(kPageSize - 1);
    if (failNextReservation.exchange(false)) return ERROR_NOT_ENOUGH_MEMORY;
    void* mapped = mmap(nullptr, length + kHugePageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;

    // Map one huge page more and trim both ends, so the block starts on a
    // 2 MiB boundary and its pages can be backed by huge pages.
    uintptr_t raw = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t aligned = (raw + kHugePageSize - 1) & ~(kHugePageSize - 1);
    if (aligned > raw) munmap(mapped, aligned - raw);
    uintptr_t tail = aligned + length;
    uintptr_t rawEnd = raw + length + kHugePageSize;
    if (rawEnd > tail) munmap(reinterpret_cast<void*>(tail), rawEnd - tail);
    AdviseReserved(reinterpret_cast<void*>(aligned), length);

    if (flags & PAG_COMMIT) {
        bool refused = failNextCommit.exchange(false);
        if (refused || mprotect(reinterpret_cast<void*>(aligned), length, ProtectionOf(flags)) != 0) {
            munmap(reinterpret_cast<void*>(aligned), length);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
    }
    ReservationTable::Instance().Add(aligned, length);
    *base = reinterpret_cast<PVOID>(aligned);
    return NO_ERROR;
}

APIRET DosSetMem(PVOID address, ULONG size, ULONG flags) {
    using namespace os;
    if (address == nullptr || size == 0 || (flags & ~kKnownFlags) != 0) return ERROR_INVALID_PARAMETER;
    if (flags & PAG_EXECUTE) return ERROR_ACCESS_DENIED;
    bool commit = (flags & PAG_COMMIT) != 0;
    bool decommit = (flags & PAG_DECOMMIT) != 0;
    if (commit && decommit) return ERROR_INVALID_PARAMETER;
    if (!decommit && (flags & (PAG_READ | PAG_WRITE)) == 0) return ERROR_INVALID_PARAMETER;

    uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(kPageSize - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size + kPageSize - 1) & ~(kPageSize - 1);
    if (!ReservationTable::Instance().Contains(start, end)) return ERROR_INVALID_ADDRESS;
    void* first = reinterpret_cast<void*>(start);
    size_t length = end - start;

    if (decommit) {
        // A fresh inaccessible mapping over the range drops both the pages
        // and their charge; a plain mprotect would keep them charged.
        if (mmap(first, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        AdviseReserved(first, length);
        return NO_ERROR;
    }
    if (commit && failNextCommit.exchange(false)) return ERROR_NOT_ENOUGH_MEMORY;
    if (mprotect(first, length, ProtectionOf(flags)) != 0) {
        return errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_ACCESS_DENIED;
    }
    return NO_ERROR;
}

APIRET DosFreeMem(PVOID base) {
    using namespace os;
    size_t length = ReservationTable::Instance().Remove(reinterpret_cast<uintptr_t>(base));
    if (length == 0) return ERROR_INVALID_ADDRESS;
    munmap(base, length);
    return NO_ERROR;
}
