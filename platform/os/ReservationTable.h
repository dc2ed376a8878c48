// The reservations made by DosAllocMem, so that DosSetMem can check that a
// range lies inside one of them and DosFreeMem can unmap a whole one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

namespace os {

class ReservationTable {
public:
    static ReservationTable& Instance();

    void Add(uintptr_t base, size_t length);
    // The length of the reservation that starts at base, or 0.
    size_t Remove(uintptr_t base);
    // True when [start, end) lies inside one reservation.
    bool Contains(uintptr_t start, uintptr_t end) const;

private:
    mutable std::mutex mutex_;                  // guards reservations_
    std::map<uintptr_t, size_t> reservations_;  // base -> length in bytes, page multiples
};

}  // namespace os
