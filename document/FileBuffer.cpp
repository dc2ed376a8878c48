// The file buffer and the loading of a file.
//
// One block is reserved once; loads commit pages at its start as files
// need them and read each file to the block's start. Pages once committed
// are reused by every later load: a load commits only what its file needs
// beyond the pages already there, so the committed part is the largest
// need so far and a long run of loads never exhausts the reservation.
//
// A load holds DocumentLock exclusively, so it waits for a running scan
// and no scan starts until the load is done. The load's message boxes are
// shown after the lock is let go, in the order they arose: a box runs a
// modal loop that can dispatch anything, the close of the program (which
// releases the block) and another thread's request included, and none of
// that may wait on, or run inside, a half-done load.
#include "document/FileBuffer.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Messages.h"
#include "view/LineScan.h"
#include "view/Scrolling.h"
#include "view/ViewState.h"

FileBufferRecord FileBuffer;
HFILE fileHandle = NULLHANDLE;

std::shared_mutex& DocumentLock() {
    static std::shared_mutex lock;
    return lock;
}

namespace {

constexpr ULONG kPage = 4096;
// The warning threshold: a commit that leaves no more than this much of
// the reservation uncommitted.
constexpr uint64_t kLowReserve = 131072;
// The text/hex decision looks at no more than this many bytes.
constexpr ULONG kModeProbe = 4096;

// A message box that a load raised and shows once the load is done.
struct PendingReport {
    enum class Kind { Message, FatalCommit } kind;  // which box
    HWND owner;                                     // owner of a string-table message
    std::string caption;                            // its caption, copied: the path may change meanwhile
    ULONG id;                                       // its string id
};
bool deferReports = false;                  // a load is running: hold the boxes back
std::vector<PendingReport> pendingReports;  // the held boxes, in order

void Report(HWND owner, const char* caption, ULONG id) {
    if (deferReports) {
        pendingReports.push_back({PendingReport::Kind::Message, owner, caption != nullptr ? caption : "", id});
    } else {
        ShowMessage(owner, caption, id);
    }
}

void ReportCommitFailure() {
    if (deferReports) {
        pendingReports.push_back({PendingReport::Kind::FatalCommit, NULLHANDLE, std::string(), 0});
    } else {
        FatalCommitFailure();
    }
}

void ShowPendingReports() {
    std::vector<PendingReport> reports;
    reports.swap(pendingReports);
    for (const PendingReport& report : reports) {
        if (report.kind == PendingReport::Kind::FatalCommit) {
            FatalCommitFailure();
        } else {
            ShowMessage(report.owner, report.caption.c_str(), report.id);
        }
    }
}

// The pages a file of size bytes needs: one more than its whole pages, so
// that an empty file still has the byte it is shown as. 64-bit: a size near
// 4 GiB needs more than a ULONG holds.
uint64_t PagesNeeded(ULONG size) { return (uint64_t{size >> 12} + 1) * kPage; }

// Each piece of the read is counted by the thread that read it.
void CountPiece(PVOID tally, ULONG offset, ULONG length) { static_cast<PieceBreakCount*>(tally)->Add(offset, length); }

bool HasNulInProbe(const BYTE* data, ULONG size) {
    return std::memchr(data, 0, size < kModeProbe ? size : kModeProbe) != nullptr;
}

}  // namespace

void ReserveFileBuffer() {
    bool reserved = false;
    {
        std::unique_lock<std::shared_mutex> lock(DocumentLock());
        ULONG maximum = 0;
        if (DosQuerySysInfo(QSV_MAXPRMEM, QSV_MAXPRMEM, &maximum, sizeof maximum) == NO_ERROR) {
            FileBuffer.reservedSize = maximum >> 2;
            PVOID base = nullptr;
            // Read and write only: the block never holds code.
            if (DosAllocMem(&base, FileBuffer.reservedSize, PAG_READ | PAG_WRITE) == NO_ERROR) {
                FileBuffer.base = static_cast<BYTE*>(base);
                reserved = true;
            }
        }
        if (!reserved) {
            // No block: no load can commit, so each one ends at message 22.
            FileBuffer.base = nullptr;
            FileBuffer.reservedSize = 0;
        }
    }
    if (!reserved) {
        FatalAllocateFailure();
        WinInvalidateRect(clientWindow, nullptr, FALSE);
        fileOnCommandLine = false;
        return;
    }
    if (fileOnCommandLine) LoadDocument(fileName);
}

void LoadDocument(const char* path) {
    if (path == nullptr) path = "";
    {
        std::unique_lock<std::shared_mutex> lock(DocumentLock());
        ++FileBuffer.loadCount;
        deferReports = true;
        if (OpenDocument(clientWindow, path)) {
            CommitPages(FileBuffer.dataSize);
            ReadDocument(clientWindow, path);
            DosClose(fileHandle);
            fileHandle = NULLHANDLE;
        }
        deferReports = false;
    }
    ShowPendingReports();
}

BOOL OpenDocument(HWND owner, const char* path) {
    ULONG action = 0;
    if (DosOpen(path, &fileHandle, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr) != NO_ERROR) {
        fileHandle = NULLHANDLE;
        Report(owner, path, 21);
        FileBuffer.dataSize = 0;
        return FALSE;
    }
    ResetView();
    FILESTATUS3 status{};
    if (DosQueryFileInfo(fileHandle, FIL_STANDARD, &status, sizeof status) != NO_ERROR) {
        DosClose(fileHandle);
        fileHandle = NULLHANDLE;
        FileBuffer.dataSize = 0;
        return FALSE;
    }
    FileBuffer.dataSize = status.cbFile;
    return TRUE;
}

BOOL CommitPages(ULONG size) {
    uint64_t need = PagesNeeded(size);
    if (need <= FileBuffer.committedSize) return TRUE;
    // A file that cannot fit in the whole reservation commits nothing; the
    // read then refuses it with message 22 and the program carries on.
    if (need > FileBuffer.reservedSize) return FALSE;
    ULONG extra = static_cast<ULONG>(need - FileBuffer.committedSize);
    if (need + kLowReserve >= FileBuffer.reservedSize) Report(clientWindow, fileName, 41);
    if (DosSetMem(FileBuffer.base + FileBuffer.committedSize, extra, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) {
        ReportCommitFailure();
        return FALSE;
    }
    FileBuffer.committedSize = static_cast<ULONG>(need);
    return TRUE;
}

BOOL ReadDocument(HWND owner, const char* path) {
    ULONG n = FileBuffer.dataSize;
    bool read = false;
    if (n >= FileBuffer.committedSize) {
        Report(owner, path, 22);
        WinInvalidateRect(owner, nullptr, FALSE);
    } else if (n == 0) {
        FileBuffer.base[0] = 0x1A;
        n = 1;
        read = true;
    } else {
        ULONG actual = 0;
        PieceBreakCount tally(FileBuffer.base);
        if (DosReadPieces(fileHandle, FileBuffer.base, n, &actual, CountPiece, &tally) != NO_ERROR) {
            Report(owner, path, 22);
            WinInvalidateRect(owner, nullptr, FALSE);
        } else {
            read = true;
            // The file may have shrunk since its size was taken: only what
            // was read is shown, and nothing read at all is the empty file.
            n = actual;
            if (n == 0) {
                FileBuffer.base[0] = 0x1A;
                n = 1;
            } else {
                FileBuffer.breakCount = static_cast<ULONG>(tally.Total(n));
                FileBuffer.breaksLoad = FileBuffer.loadCount;
                FileBuffer.breaksCounted = true;
            }
        }
    }
    if (!read) {
        FileBuffer.dataSize = 0;
        return FALSE;
    }
    FileBuffer.dataSize = n;
    // One mode switch, to the mode the file opens in: a file with a NUL in
    // its first bytes counts its rows only, not its line feeds as well.
    if (HasNulInProbe(FileBuffer.base, n)) {
        EnterHexMode();
    } else {
        EnterTextMode();
    }
    RescaleVerticalScroll();
    return TRUE;
}

void ReleaseFileBuffer() {
    std::unique_lock<std::shared_mutex> lock(DocumentLock());
    if (FileBuffer.base != nullptr) DosFreeMem(FileBuffer.base);
    FileBuffer.base = nullptr;
    // Nothing is held any more: a paint or a load after the release finds
    // no file and no pages rather than a dangling block.
    FileBuffer.reservedSize = 0;
    FileBuffer.committedSize = 0;
    FileBuffer.dataSize = 0;
    ++FileBuffer.loadCount;
}
