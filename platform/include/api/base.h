// Basic types of the window layer's API: integers, handles, message
// parameters, rectangles and the per-thread last-error code.
//
// Every call reports success as nonzero and failure as 0 (or a null handle);
// nothing throws across the API. Handles are opaque 32-bit values carrying a
// generation count, so a stale handle fails cleanly instead of reaching a
// newer object.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
typedef ULONG BOOL;
typedef ULONG APIRET;
typedef void* PVOID;
typedef char* PSZ;
typedef const char* PCSZ;
typedef ULONG* PULONG;
typedef LONG FIXED;  // 16.16 fixed point
typedef ULONG ERRORID;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Handles: 32-bit, generation-counted, 0 is "none".
typedef ULONG LHANDLE;
typedef LHANDLE HAB;       // anchor block (one per thread that uses the layer)
typedef LHANDLE HMQ;       // message queue
typedef LHANDLE HWND;      // window
typedef LHANDLE HPS;       // presentation space
typedef LHANDLE HMODULE;   // resource module (0 = the program itself)
typedef LHANDLE HFILE;     // open file
typedef LHANDLE HPOINTER;  // icon
typedef ULONG TID;         // thread id
typedef HWND* PHWND;

#define NULLHANDLE ((LHANDLE)0)

// Message parameters and results are pointer-sized.
typedef void* MPARAM;
typedef void* MRESULT;
typedef MRESULT (*PFNWP)(HWND, ULONG, MPARAM, MPARAM);

inline MPARAM MPFROMLONG(ULONG l) { return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(l)); }
inline MPARAM MPFROMSHORT(USHORT s) { return MPFROMLONG(s); }
inline MPARAM MPFROM2SHORT(USHORT lo, USHORT hi) {
    return MPFROMLONG(static_cast<ULONG>(lo) | (static_cast<ULONG>(hi) << 16));
}
inline MPARAM MPFROMHWND(HWND h) { return MPFROMLONG(h); }
inline MPARAM MPFROMP(const void* p) { return const_cast<void*>(p); }
inline ULONG LONGFROMMP(MPARAM mp) { return static_cast<ULONG>(reinterpret_cast<uintptr_t>(mp)); }
inline USHORT SHORT1FROMMP(MPARAM mp) { return static_cast<USHORT>(LONGFROMMP(mp) & 0xFFFF); }
inline USHORT SHORT2FROMMP(MPARAM mp) { return static_cast<USHORT>(LONGFROMMP(mp) >> 16); }
inline HWND HWNDFROMMP(MPARAM mp) { return LONGFROMMP(mp); }
inline void* PVOIDFROMMP(MPARAM mp) { return mp; }
inline MRESULT MRFROMLONG(ULONG l) { return MPFROMLONG(l); }
inline MRESULT MRFROMSHORT(USHORT s) { return MPFROMLONG(s); }
inline MRESULT MRFROM2SHORT(USHORT lo, USHORT hi) { return MPFROM2SHORT(lo, hi); }
inline MRESULT MRFROMP(const void* p) { return const_cast<void*>(p); }
inline ULONG LONGFROMMR(MRESULT mr) { return LONGFROMMP(mr); }
inline USHORT SHORT1FROMMR(MRESULT mr) { return SHORT1FROMMP(mr); }
inline USHORT SHORT2FROMMR(MRESULT mr) { return SHORT2FROMMP(mr); }

struct POINTL {
    LONG x;
    LONG y;
};

// Rectangles include their left and bottom edges and exclude their right
// and top edges. Origin at the bottom left, y grows upwards.
struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};
typedef RECTL* PRECTL;

struct SIZEL {
    LONG cx;
    LONG cy;
};

// The last error of the calling thread. The window calls (api/win.h:
// windows, messages, timers, painting, focus, presentation parameters,
// strings) set it when they fail for a handle that names no window, queue,
// anchor block or presentation space (PMERR_INVALID_HWND, PMERR_NO_MSG_QUEUE,
// PMERR_INVALID_HAB, PMERR_INVALID_HPS), for a parameter they refuse
// (PMERR_INVALID_PARAMETER), a resource not there (PMERR_RESOURCE_NOT_FOUND),
// a queue gone during a send (PMERR_QUEUE_GONE) or the wrong thread
// (PMERR_WRONG_THREAD). A call that succeeds, or that finds nothing to do
// (no message waiting, no such timer or parameter), leaves the code as it
// was, so it tells something only right after a call that failed. Dialogs,
// message boxes, help, Gpi and Prf calls report failure through their
// result alone; Dos calls return their error code.
ERRORID WinGetLastError(HAB hab);

// Error codes (ours; the values carry no outside meaning).
enum : ERRORID {
    PMERR_OK = 0,
    PMERR_INVALID_HWND = 0x1001,
    PMERR_INVALID_HAB = 0x1002,
    PMERR_NO_MSG_QUEUE = 0x1003,
    PMERR_INVALID_PARAMETER = 0x1004,
    PMERR_RESOURCE_NOT_FOUND = 0x1005,
    PMERR_QUEUE_GONE = 0x1006,
    PMERR_WRONG_THREAD = 0x1007,
    PMERR_INVALID_HPS = 0x1008,
    PMERR_FONT_NOT_FOUND = 0x1009,
    PMERR_NOT_SUPPORTED = 0x100A,
};
