// The base services over POSIX: what platform/os promises to the rest of
// the layer and, through api/dos.h, to the program.
//
// - Memory: a reservation is inaccessible address space, 2 MiB aligned,
//   its pages backed as the page policy says (os/PagePolicy.h); only a
//   commit makes pages readable
//   and writable, and the kernel accounts it then, so a commit beyond the
//   process's data limit fails at that call instead of at a later page
//   fault. Nothing is ever mapped executable.
// - Files: opened read-only and without waiting; only regular files and
//   block devices. A large read of a regular file is split into parts read
//   in parallel into the caller's buffer, so that the page faults of fresh
//   memory are taken on several processors; each part is read in pieces
//   that a caller may look at as they land (DosReadPieces).
// - Threads: joinable POSIX threads with at least DOS_MIN_STACK of stack.
//   A thread that nobody waits for is reaped by the next start, its id
//   kept as "ended" until somebody waits for it.
// Every call is safe from any thread. This folder depends on nothing else
// of the layer.
//
// The folder (a name without an ending: its .h and .cpp):
//   Os.h                 this contract
//   ReservationTable     DosAllocMem, DosSetMem, DosFreeMem over mmap and mprotect
//   PagePolicy           how a reservation's pages are backed and first touched
//   FileTable            DosOpen, DosRead, DosClose over descriptors; the handles
//   ParallelReader       one large read split over threads, visited piece by piece
//   ThreadTable          DosStartThread, DosWaitThread; the threads by id
//   SystemInfo.cpp       DosQuerySysInfo; POSIX errors to return codes
//   TestHooks.cpp        the tests' memory refusals (test programs only)
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "api/dos.h"

namespace os {

// The page size of commits and of the offsets DosSetMem accepts.
constexpr size_t kPageSize = 4096;
// Alignment of every reservation: one huge page.
constexpr size_t kHugePageSize = 2u * 1024u * 1024u;

// The value of QSV_MAXPRMEM: the physical memory, or the process's
// address-space or data limit when lower, capped at 0xFFFFF000.
ULONG MaxPrivateMemory();

// Maps an errno value of a failed call to a Dos return code; errors with
// no closer code give the fallback.
APIRET ErrorFromErrno(int error, APIRET fallback = ERROR_OPEN_FAILED);

// Set by the tests' door (api/testing.h, linked into tests only): the next
// reservation or commit is refused as the kernel would refuse it.
extern std::atomic<bool> failNextReservation;
extern std::atomic<bool> failNextCommit;

}  // namespace os
