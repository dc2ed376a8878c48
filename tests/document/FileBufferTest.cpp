// Loading files into the file buffer: real files in a temporary folder,
// the real reservation and commits, and the real limits in forked
// children for the fatal paths. Without a window layer the message boxes
// fail quietly, so these tests look at the state a load leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/AppState.h"
#include "document/FileBuffer.h"
#include "os/ChildProcess.h"
#include "support/PlainBreaks.h"
#include "support/TempFolder.h"
#include "view/Scrolling.h"
#include "view/ViewState.h"

namespace {

constexpr ULONG kPage = 4096;

class Loading : public ::testing::Test {
protected:
    void SetUp() override {
        ReleaseFileBuffer();
        ViewState = ViewStateRecord{};
        fileOnCommandLine = false;
        fileName[0] = 0;
    }
    void TearDown() override { ReleaseFileBuffer(); }

    std::string Write(const std::string& name, const std::string& bytes) { return folder_.Write(name, bytes); }
    // A block of the given size in place of the usual quarter of memory, so
    // that the edges of the reservation are within reach.
    static void ReserveSmall(ULONG size) {
        PVOID base = nullptr;
        ASSERT_EQ(DosAllocMem(&base, size, PAG_READ | PAG_WRITE), NO_ERROR);
        FileBuffer = FileBufferRecord{static_cast<BYTE*>(base), size, 0, 0};
    }
    static std::string Held() {
        return std::string(reinterpret_cast<const char*>(FileBuffer.base), FileBuffer.dataSize);
    }

    testsupport::TempFolder folder_{"doc"};  // the test's own folder
    const std::string dir_ = folder_.path().string();
};

TEST_F(Loading, ChoosesTheModeFromTheFirst4096Bytes) {
    auto withNul = [](size_t size, size_t at) {
        std::string s(size, 'x');
        s[at] = '\0';
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        ViewMode mode;
        ULONG lines;
    };
    const Case cases[] = {
        {"text", "one\ntwo\nthree", ViewMode::Text, 2},
        {"NUL at 3 of 10", withNul(10, 3), ViewMode::Hex, 0},
        {"NUL at 4095", withNul(5000, 4095), ViewMode::Hex, 5000 / 16},
        {"NUL at 4096", withNul(5000, 4096), ViewMode::Text, 0},
        {"NUL at 0", std::string(40, '\0'), ViewMode::Hex, 2},
    };
    ReserveFileBuffer();
    for (const Case& c : cases) {
        // Start from the other mode, so that each case must choose.
        ViewState.mode = c.mode == ViewMode::Text ? ViewMode::Hex : ViewMode::Text;
        LoadDocument(Write("f", c.bytes).c_str());
        EXPECT_EQ(ViewState.mode, c.mode) << c.name;
        EXPECT_EQ(ViewState.lineCount, c.lines) << c.name;
        EXPECT_EQ(Held(), c.bytes) << c.name;
        EXPECT_EQ(ScrollMapping.unitCount, c.lines) << c.name;
    }
}

TEST_F(Loading, TheCountMadeWhileReadingIsThatOfThePlainCount) {
    // Large enough to be read in parallel parts, each read and counted in
    // pieces of 512 KiB: breaks, CR LF chains and lone CRs astride every
    // piece and part edge, so that the pieces' counts must join exactly.
    const size_t size = 36u * 1024 * 1024 + 4321;
    std::string bytes(size, 'x');
    for (size_t i = 97; i < size; i += 97) bytes[i] = i % 3 == 0 ? '\r' : '\n';
    const char* chains[] = {"\r\n", "\n\r", "\r", "\r\n\r\n\r", "\n\r\n"};
    int k = 0;
    for (size_t edge = 512u * 1024; edge < size; edge += 512u * 1024, ++k) {
        std::string chain = chains[k % 5];
        bytes.replace(edge - 1 - k % 3, chain.size(), chain);
    }
    // The readers' parts meet on 2 MiB boundaries, however many there are:
    // a CR LF astride each, its CR the last byte one reader counts.
    for (size_t edge = 2u << 20; edge < size; edge += 2u << 20) bytes.replace(edge - 1, 2, "\r\n");
    std::string path = Write("breaks.txt", bytes);
    ReserveFileBuffer();
    LoadDocument(path.c_str());
    ASSERT_EQ(FileBuffer.dataSize, size);
    EXPECT_TRUE(FileBuffer.breaksCounted);
    EXPECT_EQ(ViewState.lineCount, plainbreaks::BeginningIn(bytes, 0, size));
    // A switch to hex and back keeps the count.
    EnterHexMode();
    EnterTextMode();
    EXPECT_EQ(ViewState.lineCount, plainbreaks::BeginningIn(bytes, 0, size));
}

TEST_F(Loading, AnEmptyFileIsTheSingleByte1A) {
    ReserveFileBuffer();
    ViewState.mode = ViewMode::Hex;
    LoadDocument(Write("empty", "").c_str());
    EXPECT_EQ(FileBuffer.dataSize, 1u);
    EXPECT_EQ(FileBuffer.base[0], 0x1A);
    EXPECT_EQ(ViewState.mode, ViewMode::Text);
    EXPECT_EQ(ViewState.lineCount, 0u);
}

TEST_F(Loading, CommitsOnePageMoreThanTheWholePagesAndReusesThem) {
    ReserveFileBuffer();
    // Each load commits only beyond what earlier loads left committed.
    struct Step {
        size_t size;
        ULONG committed;
    };
    const Step steps[] = {
        {0, 4096}, {4095, 4096}, {4096, 8192}, {10000, 12288}, {10000, 12288}, {100, 12288}, {20000, 20480}, {0, 20480},
    };
    for (const Step& step : steps) {
        std::string bytes(step.size, 'a');
        for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = '\n';
        LoadDocument(Write("f", bytes).c_str());
        EXPECT_EQ(FileBuffer.committedSize, step.committed) << step.size;
        EXPECT_EQ(FileBuffer.dataSize, std::max<size_t>(step.size, 1)) << step.size;
        if (step.size > 0) {
            EXPECT_EQ(Held(), bytes) << step.size;
        }
    }
}

TEST_F(Loading, RepeatedLoadsNeverExhaustTheReservation) {
    ReserveSmall(256 * 1024);
    std::string path = Write("f", std::string(50000, 'z'));
    for (int i = 0; i < 500; ++i) LoadDocument(path.c_str());
    EXPECT_EQ(FileBuffer.committedSize, 53248u);
    EXPECT_EQ(FileBuffer.dataSize, 50000u);
    EXPECT_NE(FileBuffer.base, nullptr);
}

TEST_F(Loading, AFileLargerThanTheReservationIsRefusedAndTheProgramGoesOn) {
    ReserveSmall(64 * 1024);
    LoadDocument(Write("small", "tiny\n").c_str());
    ASSERT_EQ(FileBuffer.committedSize, kPage);
    // Its need exceeds the whole block: nothing is committed, nothing held.
    LoadDocument(Write("big", std::string(70000, 'b')).c_str());
    EXPECT_EQ(FileBuffer.committedSize, kPage);
    EXPECT_EQ(FileBuffer.dataSize, 0u);
    // The same need as the whole block still fits.
    LoadDocument(Write("fits", std::string(64 * 1024 - 1, 'c')).c_str());
    EXPECT_EQ(FileBuffer.committedSize, 64u * 1024);
    EXPECT_EQ(FileBuffer.dataSize, 64u * 1024 - 1);
}

TEST_F(Loading, FailedOpensLeaveNoFileAndTheViewAsItWas) {
    ReserveFileBuffer();
    LoadDocument(Write("f", std::string(3000, '\n')).c_str());
    ASSERT_EQ(FileBuffer.dataSize, 3000u);
    ViewState.topOffset = 100;
    ViewState.topLine = 101;
    ViewState.columnOffset = 7;
    mkfifo((dir_ + "/fifo").c_str(), 0644);
    // None of these may block; each leaves no file, the pages committed and
    // the view's place untouched.
    const std::string paths[] = {dir_ + "/missing", dir_, dir_ + "/fifo", "", std::string(100000, 'p'), "/dev/zero"};
    for (const std::string& path : paths) {
        LoadDocument(path.c_str());
        EXPECT_EQ(FileBuffer.dataSize, 0u) << path.substr(0, 40);
        EXPECT_EQ(FileBuffer.committedSize, kPage);
        EXPECT_EQ(ViewState.topOffset, 100u);
        EXPECT_EQ(ViewState.topLine, 101u);
        EXPECT_EQ(ViewState.columnOffset, 7u);
    }
    LoadDocument(nullptr);
    EXPECT_EQ(FileBuffer.dataSize, 0u);
}

TEST_F(Loading, OpenResetsThePlaceAndTheReadHoldsWhatWasRead) {
    // A kernel file that reports a size of a page and reads far less.
    const char* path = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct stat st {};
    if (stat(path, &st) != 0 || st.st_size != 4096) GTEST_SKIP() << "no sysfs file of the expected kind";
    ReserveFileBuffer();
    ViewState.topOffset = 32;
    ViewState.topLine = 3;
    LoadDocument(path);
    EXPECT_GT(FileBuffer.dataSize, 0u);
    EXPECT_LT(FileBuffer.dataSize, 4096u);
    EXPECT_EQ(FileBuffer.committedSize, 8192u);
    EXPECT_EQ(ViewState.topOffset, 0u);
    EXPECT_EQ(ViewState.topLine, 1u);
    EXPECT_EQ(ViewState.lineCount, 1u);
}

TEST_F(Loading, TheCommandLineFileIsLoadedWithTheReservation) {
    std::string path = Write("cmd", "a\nb\nc\n");
    std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
    fileOnCommandLine = true;
    ReserveFileBuffer();
    ASSERT_NE(FileBuffer.base, nullptr);
    ULONG maximum = 0;
    ASSERT_EQ(DosQuerySysInfo(QSV_MAXPRMEM, QSV_MAXPRMEM, &maximum, sizeof maximum), NO_ERROR);
    EXPECT_EQ(FileBuffer.reservedSize, maximum >> 2);
    EXPECT_EQ(FileBuffer.dataSize, 6u);
    EXPECT_EQ(ViewState.lineCount, 3u);
}

TEST_F(Loading, ALoadWaitsForARunningScan) {
    ReserveFileBuffer();
    std::string path = Write("f", "new contents\n");
    std::atomic<bool> loaded{false};
    std::thread loader;
    {
        std::shared_lock<std::shared_mutex> scan(DocumentLock());
        loader = std::thread([&] {
            LoadDocument(path.c_str());
            loaded = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(loaded) << "the load went on while a scan held the bytes";
        EXPECT_EQ(FileBuffer.dataSize, 0u);
    }
    loader.join();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(Held(), "new contents\n");
}

TEST_F(Loading, ReleaseLeavesNothingBehindAndLaterLoadsAreHarmless) {
    ReserveFileBuffer();
    LoadDocument(Write("f", "abc").c_str());
    ReleaseFileBuffer();
    EXPECT_EQ(FileBuffer.base, nullptr);
    EXPECT_EQ(FileBuffer.dataSize, 0u);
    EXPECT_EQ(FileBuffer.committedSize, 0u);
    LoadDocument(Write("g", "def").c_str());
    EXPECT_EQ(FileBuffer.dataSize, 0u);
    EXPECT_EQ(FileBuffer.base, nullptr);
}

TEST_F(Loading, AFailedReservationLeavesNoBlockAndLoadsRefuseSafely) {
    std::string path = Write("f", "contents\n");
    auto end = oschild::RunInChild([&] {
        std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
        fileOnCommandLine = true;
        if (!oschild::LowerLimit(RLIMIT_AS, oschild::StatusBytes("VmSize") + 4 * 1024 * 1024)) return 10;
        ReserveFileBuffer();
        if (FileBuffer.base != nullptr) return 11;
        if (fileOnCommandLine) return 12;
        if (FileBuffer.dataSize != 0) return 13;
        LoadDocument(path.c_str());
        if (FileBuffer.dataSize != 0 || FileBuffer.committedSize != 0) return 14;
        return 0;
    });
    EXPECT_EQ(end.exitCode, 0);
}

TEST_F(Loading, AFailedCommitKeepsThePagesAndStillReadsWhatFits) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own memory cannot live under the lowered data limit";
#endif
    std::string first = Write("first", std::string(1 << 20, 'a'));
    std::string large = Write("large", std::string(16 << 20, 'b'));
    std::string small = Write("small", std::string(5000, 'c'));
    auto end = oschild::RunInChild([&] {
        ReserveFileBuffer();
        if (FileBuffer.base == nullptr) return 10;
        LoadDocument(first.c_str());
        ULONG committed = FileBuffer.committedSize;
        if (committed != (1u << 20) + kPage) return 11;
        if (!oschild::LowerLimit(RLIMIT_DATA, oschild::StatusBytes("VmData") + 4 * 1024 * 1024)) return 12;
        // The commit fails: the pages stay as they were and the file that
        // does not fit in them is not shown.
        LoadDocument(large.c_str());
        if (FileBuffer.committedSize != committed) return 13;
        if (FileBuffer.dataSize != 0) return 14;
        // A file that fits in the pages committed earlier is shown.
        LoadDocument(small.c_str());
        if (FileBuffer.dataSize != 5000 || FileBuffer.base[4999] != 'c') return 15;
        return 0;
    });
    EXPECT_EQ(end.exitCode, 0);
}

}  // namespace
