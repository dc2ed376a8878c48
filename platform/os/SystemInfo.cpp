// DosQuerySysInfo and the mapping of POSIX errors to Dos return codes.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "os/Os.h"

namespace os {

ULONG MaxPrivateMemory() {
    uint64_t limit = 0xFFFFF000u;
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        uint64_t physical = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
        if (physical < limit) limit = physical;
    }
    // A commit beyond the data limit fails as surely as one beyond the
    // address space, so both bound what a process can really hold.
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit rl {};
        if (getrlimit(resource, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < limit) {
            limit = rl.rlim_cur;
        }
    }
    return static_cast<ULONG>(limit);
}

APIRET ErrorFromErrno(int error, APIRET fallback) {
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EFAULT:
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return fallback;
    }
}

}  // namespace os

APIRET DosQuerySysInfo(ULONG first, ULONG last, PVOID buffer, ULONG bufferSize) {
    if (buffer == nullptr || first > last) return ERROR_INVALID_PARAMETER;
    uint64_t needed = (static_cast<uint64_t>(last) - first + 1) * sizeof(ULONG);
    if (needed > bufferSize) return ERROR_BUFFER_OVERFLOW;
    ULONG* out = static_cast<ULONG*>(buffer);
    for (ULONG index = first; index <= last; ++index) {
        // Only the one value the program asks for is known.
        if (index != QSV_MAXPRMEM) return ERROR_INVALID_PARAMETER;
        out[index - first] = os::MaxPrivateMemory();
    }
    return NO_ERROR;
}
