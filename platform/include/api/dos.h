// Base services: system information, memory reservation and commitment,
// files and threads (implemented in platform/os over POSIX).
#pragma once

#include "api/base.h"

// Return codes of the Dos calls (0 is success).
enum : APIRET {
    NO_ERROR = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_INVALID_ACCESS = 12,
    ERROR_READ_FAULT = 30,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_OPEN_FAILED = 110,
    ERROR_BUFFER_OVERFLOW = 111,
    ERROR_FILENAME_EXCED_RANGE = 206,
    ERROR_THREAD_NOT_TERMINATED = 294,
    ERROR_INVALID_THREADID = 309,
    ERROR_INVALID_ADDRESS = 487,
};

// DosQuerySysInfo fills one ULONG for each index from first to last.
// QSV_MAXPRMEM is the largest private memory a process may use: the
// physical memory, or the process's address-space or data limit when that
// is lower, capped at 0xFFFFF000.
#define QSV_MAXPRMEM 17
APIRET DosQuerySysInfo(ULONG first, ULONG last, PVOID buffer, ULONG bufferSize);

// Memory. Reserving maps inaccessible address space (no memory used),
// aligned to 2 MiB so that committed pages can be backed by huge pages;
// committing makes pages readable and writable, accounted by the kernel, so
// a commit that cannot be met fails (ERROR_NOT_ENOUGH_MEMORY). Pages are
// never made executable: PAG_EXECUTE is refused with ERROR_ACCESS_DENIED.
// DosSetMem works on the whole pages that the range touches, inside one
// reservation; DosFreeMem takes the base that DosAllocMem returned and
// frees the whole reservation.
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_COMMIT 0x0010
#define PAG_DECOMMIT 0x0020
APIRET DosAllocMem(PVOID* base, ULONG size, ULONG flags);
APIRET DosSetMem(PVOID address, ULONG size, ULONG flags);
APIRET DosFreeMem(PVOID base);

// Files.
#define FILE_NORMAL 0x0000
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040

struct FDATE {
    USHORT value;  // day 0-4, month 5-8, years since 1980 9-15
};
struct FTIME {
    USHORT value;  // two-second units 0-4, minutes 5-10, hours 11-15
};

// Level FIL_STANDARD of DosQueryFileInfo: 24 bytes.
#define FIL_STANDARD 1
struct FILESTATUS3 {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;  // end of data; capped at 0xFFFFFFFF for larger files
    ULONG cbFileAlloc;
    ULONG attrFile;
};
static_assert(sizeof(FILESTATUS3) == 24);

struct EAOP2;
typedef EAOP2* PEAOP2;

// Files are opened for reading only (write access or creation is refused
// with ERROR_ACCESS_DENIED), shared with every other reader and writer.
// Opens never wait: a FIFO without a writer or a terminal is answered at
// once. Only regular files and block devices open; a directory gives
// ERROR_ACCESS_DENIED, a FIFO, socket or character device ERROR_OPEN_FAILED.
APIRET DosOpen(PCSZ fileName, HFILE* file, ULONG* action, ULONG size, ULONG attribute, ULONG openFlags, ULONG openMode,
               PEAOP2 extendedAttributes);
APIRET DosQueryFileInfo(HFILE file, ULONG level, PVOID info, ULONG infoSize);
// Reads up to count bytes; *actual gets the bytes read. One call reads as
// much as the file holds up to count (it loops over short reads and
// interruptions itself); a large read of a regular file runs in parallel
// parts. On an error *actual still gets what was read before it.
APIRET DosRead(HFILE file, PVOID buffer, ULONG count, ULONG* actual);
// DosRead that hands over each piece of the buffer the moment it has been
// read, as visit(context, offset, length) with the offset from buffer, on
// the thread that read it: the pieces of one part in order, parts at once
// on several threads, so visit must be safe to call from several threads.
// The pieces visited cover [0, *actual) exactly once (and may go beyond
// it after an error). A reader can so look at the bytes while they are
// still in its processor's cache.
typedef void (*PFNREADPIECE)(PVOID context, ULONG offset, ULONG length);
APIRET DosReadPieces(HFILE file, PVOID buffer, ULONG count, ULONG* actual, PFNREADPIECE visit, PVOID context);
APIRET DosClose(HFILE file);

// Threads. The stack is never below 256 KiB whatever is asked: drawing
// outline glyphs and initialising fontconfig need more than small stacks.
typedef void (*PFNTHREAD)(void* argument);
#define DOS_MIN_STACK (256u * 1024u)
// Starts a thread running fn(argument) with a stack of at least stackSize
// bytes; returns its id, or 0 when it cannot be started.
TID DosStartThread(PFNTHREAD fn, void* argument, ULONG stackSize);
#define DCWW_WAIT 0
#define DCWW_NOWAIT 1
// Waits for the thread to end (DCWW_WAIT) or tests it (DCWW_NOWAIT: NO_ERROR
// and the thread is reaped if it has ended, ERROR_THREAD_NOT_TERMINATED if
// it still runs). A thread can be reaped once; its id is then forgotten and
// gives ERROR_INVALID_THREADID. A thread that is never waited for gives
// its stack back once it has ended.
APIRET DosWaitThread(TID* tid, ULONG option);
TID DosQueryCurrentThread();
