// Opening, sizing, reading and closing files: real files, a FIFO, a
// socket, a directory and a device in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "api.h"
#include "support/TempFolder.h"

namespace {

// Drives the file calls against real objects in a temporary folder and checks their return codes,
// sizes and bytes. Most cases write a file, open it read-only through the Open helper and pass the
// handle on to the query, read and close calls. The read position belongs to the open handle, so
// successive reads continue from one another. The two large reads first reserve a buffer and then
// commit it, since reserved pages cannot be touched until they are committed.
class Files : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) { return folder_.Write(name, bytes); }
    // Opens an existing file and fails for a missing one. The return code is passed on unchanged,
    // so that cases can check refusals as well as successes.
    static APIRET Open(const std::string& path, HFILE* file) {
        ULONG action = 0;
        return DosOpen(path.c_str(), file, &action, 0, FILE_NORMAL,
                       OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY,
                       nullptr);
    }

    testsupport::TempFolder folder_{"os"};  // the test's own folder
    // Has to stay below folder_: members are initialised in the order of their declaration, and
    // this one reads folder_'s path.
    const std::string dir_ = folder_.path().string();
};

TEST_F(Files, OpensSizesAndReadsAFile) {
    std::string path = Write("a.txt", "hello, world\n");
    HFILE file = 0;
    ASSERT_EQ(Open(path, &file), NO_ERROR);
    FILESTATUS3 status{};
    ASSERT_EQ(DosQueryFileInfo(file, FIL_STANDARD, &status, sizeof status), NO_ERROR);
    EXPECT_EQ(status.cbFile, 13u);

    // Asking for more than the file holds reads what is there; the next
    // read starts where the first ended.
    char buffer[64] = {};
    // Starts at a value no read here can give, so a count that was not written shows up.
    ULONG actual = 99;
    ASSERT_EQ(DosRead(file, buffer, 5, &actual), NO_ERROR);
    EXPECT_EQ(actual, 5u);
    ASSERT_EQ(DosRead(file, buffer + 5, sizeof buffer - 5, &actual), NO_ERROR);
    // 13 bytes less the 5 already read, although 59 were asked for.
    EXPECT_EQ(actual, 8u);
    EXPECT_STREQ(buffer, "hello, world\n");
    // At the end of the file a read succeeds with a count of 0; it is not an error.
    ASSERT_EQ(DosRead(file, buffer, sizeof buffer, &actual), NO_ERROR);
    EXPECT_EQ(actual, 0u);
    EXPECT_EQ(DosClose(file), NO_ERROR);
}

TEST_F(Files, RefusesWhatIsNotAFileWithoutWaiting) {
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string socketPath = dir_ + "/sock";
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // Binding is what creates the socket's entry in the folder; nobody needs to listen on it.
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // Serves as a parent that is not a folder: "plain/deeper" gives "path not found", while a
    // missing last part gives "file not found".
    std::string plainFile = Write("plain", "x");
    struct Case {
        std::string path;
        APIRET expected;
    };
    // A FIFO without a writer would block an ordinary open for ever.
    std::vector<Case> cases = {
        {dir_, ERROR_ACCESS_DENIED},
        {fifo, ERROR_OPEN_FAILED},
        {socketPath, ERROR_OPEN_FAILED},
        {"/dev/null", ERROR_OPEN_FAILED},
        {dir_ + "/missing", ERROR_FILE_NOT_FOUND},
        {plainFile + "/deeper", ERROR_PATH_NOT_FOUND},
        {"", ERROR_FILE_NOT_FOUND},
        {std::string(5000, 'x'), ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Case& c : cases) {
        // A non-zero start shows that a refused open sets the handle to 0.
        HFILE file = 12345;
        // The cut keeps the 5000-character name out of a failure message.
        EXPECT_EQ(Open(c.path, &file), c.expected) << c.path.substr(0, 80);
        EXPECT_EQ(file, 0u);
    }
    close(s);
}

TEST_F(Files, OpensForReadingOnly) {
    std::string path = Write("a", "abc");
    HFILE file = 0;
    ULONG action = 0;
    // The file exists, so the refusal comes from the read-write access asked for.
    EXPECT_EQ(DosOpen(path.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosOpen((dir_ + "/new").c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW,
                      OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr),
              ERROR_ACCESS_DENIED);
    // The refused creation must not leave an empty file behind either.
    EXPECT_NE(access((dir_ + "/new").c_str(), F_OK), 0);
}

TEST_F(Files, ClosedHandlesStayClosed) {
    HFILE first = 0;
    ASSERT_EQ(Open(Write("a", "first"), &first), NO_ERROR);
    ASSERT_EQ(DosClose(first), NO_ERROR);
    // The next open may take the same slot; the old handle must not reach it.
    HFILE second = 0;
    ASSERT_EQ(Open(Write("b", "second file"), &second), NO_ERROR);
    EXPECT_NE(first, second);
    char buffer[16];
    ULONG actual = 0;
    FILESTATUS3 status{};
    EXPECT_EQ(DosRead(first, buffer, sizeof buffer, &actual), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosQueryFileInfo(first, FIL_STANDARD, &status, sizeof status), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosClose(first), ERROR_INVALID_HANDLE);
    // The refused calls on the old handle, the second close above all, must not have touched the
    // file opened after it: its 11 bytes are still reported.
    EXPECT_EQ(DosQueryFileInfo(second, FIL_STANDARD, &status, sizeof status), NO_ERROR);
    EXPECT_EQ(status.cbFile, 11u);
    EXPECT_EQ(DosClose(second), NO_ERROR);
}

TEST_F(Files, LargeReadIsWholeAndInOrder) {
    // Large enough to be read in parallel parts, and not a multiple of
    // any part size, so every part boundary and the tail are checked.
    const size_t size = 96u * 1024 * 1024 + 12345;
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i += 8) {
        // Multiplying by an odd number gives a different word at each offset, so parts that were
        // swapped or shifted cannot compare equal.
        uint64_t word = i * 0x9E3779B97F4A7C15ull;
        // The size is one more than a multiple of 8, so the last turn copies a single byte; a full
        // word would run past the string.
        std::memcpy(&bytes[i], &word, std::min<size_t>(8, size - i));
    }
    std::string path = Write("big", bytes);
    HFILE file = 0;
    ASSERT_EQ(Open(path, &file), NO_ERROR);

    PVOID base = nullptr;
    // The extra 8192 bytes leave room for the read below, which asks for 100 bytes more than the
    // file's size.
    ASSERT_EQ(DosAllocMem(&base, size + 8192, PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_EQ(DosSetMem(base, size + 8192, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    ULONG actual = 0;
    // Skip a little first: the parts must start at the file position.
    ASSERT_EQ(DosRead(file, base, 3, &actual), NO_ERROR);
    ASSERT_EQ(DosRead(file, base, size + 100, &actual), NO_ERROR);
    EXPECT_EQ(actual, size - 3);
    // The buffer's first byte must be the file's fourth, since three were consumed before.
    EXPECT_EQ(std::memcmp(base, bytes.data() + 3, size - 3), 0);
    ASSERT_EQ(DosRead(file, base, 10, &actual), NO_ERROR);
    EXPECT_EQ(actual, 0u);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    EXPECT_EQ(DosFreeMem(base), NO_ERROR);
}

TEST_F(Files, EachPieceOfALargeReadIsVisitedOnceWithItsBytesInPlace) {
    const size_t size = 40u * 1024 * 1024 + 777;
    std::string bytes(size, '\0');
    // The product alone repeats after 256 bytes; the second term adds one for each 4 KiB, so
    // neighbouring blocks of that size differ.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 12));
    std::string path = Write("pieces", bytes);
    HFILE file = 0;
    ASSERT_EQ(Open(path, &file), NO_ERROR);
    PVOID base = nullptr;
    ASSERT_EQ(DosAllocMem(&base, size + 4096, PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_EQ(DosSetMem(base, size + 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);

    // Each visit checks that its piece has landed, on whatever thread.
    struct Seen {
        const std::string* bytes;
        const char* buffer;
        // Guards pieces and landed, as visits may come from several threads at once.
        std::mutex mutex;
        std::vector<std::pair<ULONG, ULONG>> pieces;
        bool landed = true;
    } seen{&bytes, static_cast<const char*>(base), {}, {}, true};
    // Captures nothing and reaches its state through the context pointer. The comparison only
    // reads, so it runs outside the lock and visits do not wait for one another's memcmp.
    auto visit = [](PVOID context, ULONG offset, ULONG length) {
        auto* s = static_cast<Seen*>(context);
        bool same = std::memcmp(s->buffer + offset, s->bytes->data() + offset, length) == 0;
        std::lock_guard<std::mutex> lock(s->mutex);
        s->pieces.emplace_back(offset, length);
        s->landed = s->landed && same;
    };
    ULONG actual = 0;
    ASSERT_EQ(DosReadPieces(file, base, size, &actual, visit, &seen), NO_ERROR);
    EXPECT_EQ(actual, size);
    // Read without the lock, which relies on all visits having ended when DosReadPieces returns.
    EXPECT_TRUE(seen.landed) << "a piece is handed over only once its bytes are in the buffer";
    // Visits may arrive in any order; sorting by offset lets the pieces be checked end to end.
    std::sort(seen.pieces.begin(), seen.pieces.end());
    ULONG at = 0;
    for (auto [offset, length] : seen.pieces) {
        // A gap makes the offset larger than the sum of the lengths so far, an overlap or a
        // repeated piece makes it smaller. Stops at the first mismatch, because the sums after it
        // would mean nothing.
        ASSERT_EQ(offset, at) << "the pieces tile the read without gap or overlap";
        at += length;
    }
    EXPECT_EQ(at, size);
    // At least nine pieces for 41,943,817 bytes, so they average less than 4.5 MiB; one visit for
    // the whole read would not pass.
    EXPECT_GT(seen.pieces.size(), 8u);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    EXPECT_EQ(DosFreeMem(base), NO_ERROR);
}

TEST_F(Files, SizeAboveFourGibibytesIsCapped) {
    std::string path = dir_ + "/sparse";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Sets the length without writing data, so the file takes hardly any disk space where sparse
    // files are supported.
    ASSERT_EQ(ftruncate(fd, 5ll * 1024 * 1024 * 1024), 0);
    close(fd);
    HFILE file = 0;
    ASSERT_EQ(Open(path, &file), NO_ERROR);
    FILESTATUS3 status{};
    ASSERT_EQ(DosQueryFileInfo(file, FIL_STANDARD, &status, sizeof status), NO_ERROR);
    // 5 GiB does not fit in 32 bits. Merely cutting off the upper bits would report 1 GiB, a
    // believable but wrong size; the largest value is expected instead.
    EXPECT_EQ(status.cbFile, 0xFFFFFFFFu);
    EXPECT_EQ(DosClose(file), NO_ERROR);
}

}  // namespace
