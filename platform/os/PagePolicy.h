// How the pages of a reservation are backed and first touched: one policy
// for every block DosAllocMem reserves (in practice the viewer's file
// buffer, where it decides the cost of opening a large file).
#pragma once

#include <cstddef>

namespace os {

enum class PageStrategy {
    HugePages,             // transparent huge pages, faulted in by the reads
    SmallPages,            // 4 KiB pages, faulted in by the reads
    SmallPagesPrefaulted,  // 4 KiB pages, populated by each reader thread just before its read
};

PageStrategy ReservationPages();

// Applied to a reserved range, and again to a range decommitted.
void AdviseReserved(void* start, size_t length);

// Called by a reader thread before it reads into [start, start + length).
void PrepareForRead(void* start, size_t length);

}  // namespace os
