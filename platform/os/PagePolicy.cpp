#include "os/PagePolicy.h"

#include <sys/mman.h>

#include <cstdint>

#include "os/Os.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace os {

// Chosen by measurement, on a 15-core virtual machine shared with other
// work: the load of a 1023 MiB text file as a whole process (exec,
// reserve, read on 8 threads, count, exit: bench/compare.sh), in ms,
// median [min-max] of five runs, the strategies and wc -l interleaved.
//
// Load average 7 to 17:
//                          warm (back to back)   after 20 s idle
//   huge pages                269 [172-507]        527 [500-675]
//   4 KiB, prefaulted         333 [278-360]        278 [259-326]
//   wc -l, same file          135 [108-138]        136 [123-180]
// Exec to the first page drawn of the real program under Xvfb, after 20 s
// idle (bench/gui.sh): 781 ms with huge pages, 165 ms now.
//
// Load average 20 to 50, ranges of five runs:
//                          warm        cold (not cached)   after 20 s idle
//   huge pages             87 - 253      779 - 1130          602 - 1257
//   4 KiB pages           441 - 593      640 - 1024          274 -  896
//   4 KiB, prefaulted     386 - 492      601 -  770          362 -  707
//
// Huge pages are fast only when the pages the last process freed are
// handed out again at once; after a pause the host has taken the free
// 2 MiB blocks back, and faulting one in then costs the host's fault and
// the zeroing of 2 MiB in one go, inside the read. A user's open comes
// after a pause. Populating 4 KiB pages just before each piece is read
// takes the same zeroing without a trap per page, and keeps each reader on
// its own pages. The price: the exit frees 4 KiB pages one by one, which
// the warm whole-process figure shows and a user does not see.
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
