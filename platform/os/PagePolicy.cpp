#include "os/PagePolicy.h"

#include <sys/mman.h>

#include <cstdint>

#include "os/Os.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace os {

// Chosen by measurement: bench/compare.sh's load of a 1023 MiB text file
// (whole process: exec, reserve, read on 8 threads, count, exit), on a
// 15-core virtual machine shared with other work (load 20 to 50),
// milliseconds, five runs each, interleaved:
//
//                         warm (run again)   cold (not cached)   after 20 s idle
//   huge pages                87 - 253          779 - 1130          602 - 1257
//   4 KiB pages              441 - 593          640 - 1024          274 -  896
//   4 KiB, prefaulted        386 - 492          601 -  770          362 -  707
//
// Huge pages are fast only when the pages the last process freed are
// handed out again at once; after a pause the host has taken them back,
// and faulting a huge page in then costs the host's fault and the zeroing
// of 2 MiB in one go, inside the read. A user's open comes after a pause.
// Populating 4 KiB pages just before each piece is read takes the same
// zeroing without a trap per page, and keeps each reader on its own pages.
PageStrategy ReservationPages() { return PageStrategy::SmallPagesPrefaulted; }

void AdviseReserved(void* start, size_t length) {
    madvise(start, length, ReservationPages() == PageStrategy::HugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
}

void PrepareForRead(void* start, size_t length) {
    if (ReservationPages() != PageStrategy::SmallPagesPrefaulted) return;
    // Whole pages inside the range only: a neighbour's page is left alone.
    uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kPageSize - 1) & ~(kPageSize - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(start) + length) & ~(kPageSize - 1);
    // Fails harmlessly (EINVAL) on a kernel without it: the read faults the pages in.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

}  // namespace os
