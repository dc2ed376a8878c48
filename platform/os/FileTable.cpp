// DosOpen, DosQueryFileInfo, DosRead and DosClose over POSIX descriptors.
#include "os/FileTable.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "os/Os.h"
#include "os/ParallelReader.h"

namespace os {

// Maps POSIX descriptors to numeric file handles and implements opening, querying, reading and
// closing on top of them. DosOpen accepts read-only opens of existing regular files and block
// devices, then stores the descriptor in the one shared table. Later calls turn the handle back
// into a descriptor through that table, and DosClose takes it out. A handle combines a slot number
// with a generation, so one kept after closing stops matching once its slot is reused. The table's
// mutex covers the lookup, not the I/O that follows.
FileTable& FileTable::Instance() {
    static FileTable table;
    return table;
}

// Reuses the lowest free slot before growing the table. A return of 0 means the table is full, and
// the descriptor then still belongs to the caller.
HFILE FileTable::Insert(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t index = 0;
    while (index < slots_.size() && slots_[index].fd >= 0) ++index;
    // The largest index is 0xFFFE, so index + 1 fits the low 16 bits and is never 0.
    if (index >= 0xFFFF) return 0;
    if (index == slots_.size()) slots_.push_back(Slot{});
    Slot& slot = slots_[index];
    slot.fd = fd;
    if (slot.generation == 0) slot.generation = 1;
    // Slot index 2 in generation 3 gives 0x00030003.
    return (static_cast<HFILE>(slot.generation) << 16) | static_cast<HFILE>(index + 1);
}

// Takes no lock itself, so callers must already hold mutex_. The index is written only on success.
bool FileTable::Decode(HFILE file, size_t* index) const {
    ULONG low = file & 0xFFFF;
    if (low == 0 || low > slots_.size()) return false;
    const Slot& slot = slots_[low - 1];
    if (slot.fd < 0 || slot.generation != (file >> 16)) return false;
    *index = low - 1;
    return true;
}

int FileTable::Find(HFILE file) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t index = 0;
    return Decode(file, &index) ? slots_[index].fd : -1;
}

// Only detaches the descriptor; closing it is up to the caller.
int FileTable::Remove(HFILE file) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t index = 0;
    if (!Decode(file, &index)) return -1;
    Slot& slot = slots_[index];
    int fd = slot.fd;
    slot.fd = -1;
    // Advancing the generation makes old handles to this slot fail in Decode. The wrap goes from
    // 0xFFFF to 1, skipping 0.
    slot.generation = static_cast<USHORT>(slot.generation == 0xFFFF ? 1 : slot.generation + 1);
    return fd;
}

namespace {

// Packs day, month and years since 1980 into 5, 4 and 7 bits. 15 March 2024 becomes 15 | 3 << 5 |
// 44 << 9 = 0x586F. Dates before 1980 yield 0.
FDATE DateOf(time_t t) {
    struct tm parts {};
    localtime_r(&t, &parts);
    int years = parts.tm_year + 1900 - 1980;
    if (years < 0) return FDATE{0};
    if (years > 127) years = 127;
    return FDATE{static_cast<USHORT>(parts.tm_mday | ((parts.tm_mon + 1) << 5) | (years << 9))};
}

FTIME TimeOf(time_t t) {
    struct tm parts {};
    localtime_r(&t, &parts);
    // Seconds are halved to fit 5 bits, so 13:45:31 is stored as 13:45 with 15, which reads back
    // as 30 seconds.
    return FTIME{static_cast<USHORT>((parts.tm_sec / 2) | (parts.tm_min << 5) | (parts.tm_hour << 11))};
}

// Sizes beyond 32 bits saturate instead of wrapping: a 5 GiB file reports 0xFFFFFFFF, not 1 GiB.
ULONG Capped(uint64_t value) { return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<ULONG>(value); }

}  // namespace
}  // namespace os

APIRET DosOpen(PCSZ fileName, HFILE* file, ULONG* action, ULONG /*size*/, ULONG /*attribute*/, ULONG openFlags,
               ULONG openMode, PEAOP2 /*extendedAttributes*/) {
    using namespace os;
    if (fileName == nullptr || file == nullptr) return ERROR_INVALID_PARAMETER;
    *file = 0;
    // The layer never writes or creates a file.
    if ((openMode & 0x0003) != OPEN_ACCESS_READONLY) return ERROR_ACCESS_DENIED;
    if ((openFlags & 0x00F0) != OPEN_ACTION_FAIL_IF_NEW) return ERROR_ACCESS_DENIED;
    if ((openFlags & 0x000F) != OPEN_ACTION_OPEN_IF_EXISTS) return ERROR_ACCESS_DENIED;

    // O_NONBLOCK so that a FIFO without writer or a device never holds the
    // caller; the type is checked at once and anything but a file refused.
    int fd;
    do {
        fd = open(fileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return ErrorFromErrno(errno);

    struct stat st {};
    if (fstat(fd, &st) != 0) {
        // Saved first because close may overwrite errno.
        int error = errno;
        close(fd);
        return ErrorFromErrno(error);
    }
    if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
        close(fd);
        return S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED : ERROR_OPEN_FAILED;
    }
    // Reads of a file are plain blocking reads from here on.
    int status = fcntl(fd, F_GETFL);
    if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);

    HFILE handle = FileTable::Instance().Insert(fd);
    if (handle == 0) {
        close(fd);
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    *file = handle;
    if (action != nullptr) *action = 1;  // the file existed
    return NO_ERROR;
}

APIRET DosQueryFileInfo(HFILE file, ULONG level, PVOID info, ULONG infoSize) {
    using namespace os;
    int fd = FileTable::Instance().Find(file);
    if (fd < 0) return ERROR_INVALID_HANDLE;
    if (level != FIL_STANDARD || info == nullptr) return ERROR_INVALID_PARAMETER;
    if (infoSize < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    struct stat st {};
    if (fstat(fd, &st) != 0) return ErrorFromErrno(errno);

    uint64_t size = static_cast<uint64_t>(st.st_size);
    // st_size does not give a block device's capacity, so the driver is asked. If that fails, the
    // size is reported as 0.
    if (S_ISBLK(st.st_mode)) {
        uint64_t deviceSize = 0;
        size = ioctl(fd, BLKGETSIZE64, &deviceSize) == 0 ? deviceSize : 0;
    }
    FILESTATUS3 status{};
    status.fdateCreation = DateOf(st.st_ctime);
    status.ftimeCreation = TimeOf(st.st_ctime);
    status.fdateLastAccess = DateOf(st.st_atime);
    status.ftimeLastAccess = TimeOf(st.st_atime);
    status.fdateLastWrite = DateOf(st.st_mtime);
    status.ftimeLastWrite = TimeOf(st.st_mtime);
    status.cbFile = Capped(size);
    status.cbFileAlloc = Capped(static_cast<uint64_t>(st.st_blocks) * 512u);
    status.attrFile = 0;
    // Copied only once complete, so failed queries leave the caller's buffer untouched.
    std::memcpy(info, &status, sizeof status);
    return NO_ERROR;
}

namespace {

struct PieceRelay {
    PFNREADPIECE visit;  // the caller's visitor
    PVOID context;       // and its context
};

// Adapts the reader's callback to the caller's visitor, which takes its context first and ULONG
// values.
void RelayPiece(void* relay, size_t offset, size_t length) {
    auto* r = static_cast<PieceRelay*>(relay);
    r->visit(r->context, static_cast<ULONG>(offset), static_cast<ULONG>(length));
}

}  // namespace

APIRET DosReadPieces(HFILE file, PVOID buffer, ULONG count, ULONG* actual, PFNREADPIECE visit, PVOID context) {
    using namespace os;
    if (actual != nullptr) *actual = 0;
    int fd = FileTable::Instance().Find(file);
    if (fd < 0) return ERROR_INVALID_HANDLE;
    if (actual == nullptr || (buffer == nullptr && count > 0)) return ERROR_INVALID_PARAMETER;
    if (count == 0) return NO_ERROR;
    PieceRelay relay{visit, context};

    struct stat st {};
    off_t position = -1;
    // Stays -1 for block devices or when a call fails, which selects the sequential loop below.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) position = lseek(fd, 0, SEEK_CUR);
    if (position >= 0) {
        // A file at a known position: positioned reads in parts, then the
        // file position moves past what was read, as one read would.
        int error = 0;
        size_t got = ParallelReader::Read(fd, static_cast<uint64_t>(position), buffer, count, &error,
                                          visit != nullptr ? RelayPiece : nullptr, &relay);
        // Starting at 1000 with 300 bytes read, the next read begins at 1300. This also happens
        // after an error, so the position agrees with *actual.
        lseek(fd, position + static_cast<off_t>(got), SEEK_SET);
        *actual = static_cast<ULONG>(got);
        return error != 0 ? ErrorFromErrno(error, ERROR_READ_FAULT) : NO_ERROR;
    }

    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        // Each call asks for at most 1 GiB; larger requests and short reads are completed by
        // looping.
        ssize_t got = read(fd, out + done, std::min<size_t>(count - done, 1u << 30));
        if (got < 0) {
            if (errno == EINTR) continue;
            *actual = static_cast<ULONG>(done);
            return ErrorFromErrno(errno, ERROR_READ_FAULT);
        }
        // End of file is no error: the caller sees a count below the request, possibly 0.
        if (got == 0) break;
        // Called before done advances, so the offset passed is where this piece starts in the
        // buffer.
        if (visit != nullptr) visit(context, static_cast<ULONG>(done), static_cast<ULONG>(got));
        done += static_cast<size_t>(got);
    }
    *actual = static_cast<ULONG>(done);
    return NO_ERROR;
}

APIRET DosRead(HFILE file, PVOID buffer, ULONG count, ULONG* actual) {
    return DosReadPieces(file, buffer, count, actual, nullptr, nullptr);
}

APIRET DosClose(HFILE file) {
    // The slot is emptied before the close, so the table never maps this handle to a descriptor
    // number the system has already reused.
    int fd = os::FileTable::Instance().Remove(file);
    if (fd < 0) return ERROR_INVALID_HANDLE;
    close(fd);
    return NO_ERROR;
}
