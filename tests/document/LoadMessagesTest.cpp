// The message boxes a load shows, read off the headless display while a
// second thread answers each one: which boxes, in which order, and whether
// the program is told to close.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api.h"
#include "api/testing.h"
#include "app/AppState.h"
#include "app/Resources.h"
#include "document/FileBuffer.h"
#include "support/ProgramRun.h"

namespace {

struct Box {
    std::string caption;
    std::string text;
    ULONG icon;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "{" << box.caption << " | " << box.text << " | icon " << box.icon << "}";
}

const ULONG kCritical = MB_ICONHAND;
int closeRequests = 0;  // WM_CLOSE messages the client received

MRESULT ClientProc(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
    if (message == WM_CLOSE) {
        ++closeRequests;
        return 0;
    }
    return WinDefWindowProc(window, message, mp1, mp2);
}

class LoadMessages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { layer_testing::UseHeadlessDisplay(); }

    void SetUp() override {
        char pattern[] = "/tmp/moxt-boxes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        anchorBlock = WinInitialize(0);
        messageQueue = WinCreateMsgQueue(anchorBlock, 0);
        RegisterProgramResources();
        WinRegisterClass(anchorBlock, "LOADCLIENT", ClientProc, 0, 0);
        clientWindow = WinCreateWindow(HWND_DESKTOP, "LOADCLIENT", "", WS_VISIBLE, 0, 0, 200, 100, 0, HWND_TOP, 1,
                                       nullptr, nullptr);
        ASSERT_NE(clientWindow, 0u);
        closeRequests = 0;
        ReleaseFileBuffer();
        fileOnCommandLine = false;
    }
    void TearDown() override {
        ReleaseFileBuffer();
        WinDestroyWindow(clientWindow);
        clientWindow = 0;
        WinDestroyMsgQueue(messageQueue);
        WinTerminate(anchorBlock);
        layer_testing::ResetLayer();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // A file of size bytes, also made the current fileName.
    const char* File(const std::string& name, size_t size) {
        std::string path = dir_ + "/" + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string bytes(size, 'q');
        EXPECT_EQ(write(fd, bytes.data(), size), static_cast<ssize_t>(size));
        close(fd);
        std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
        return fileName;
    }
    static void ReserveSmall(ULONG size) {
        PVOID base = nullptr;
        ASSERT_EQ(DosAllocMem(&base, size, PAG_READ | PAG_WRITE), NO_ERROR);
        FileBuffer = FileBufferRecord{static_cast<BYTE*>(base), size, 0, 0};
    }

    // Runs action here while another thread answers every box it raises;
    // returns the boxes in the order they came.
    static std::vector<Box> Boxes(const std::function<void()>& action) {
        std::atomic<bool> stop{false};
        std::vector<Box> seen;
        std::thread answerer([&] {
            while (!stop) {
                layer_testing::MessageBoxInfo info = layer_testing::CurrentMessageBox();
                // Keys reach a box once it is the active window.
                if (info.hwnd == 0 || WinQueryActiveWindow(HWND_DESKTOP) != info.hwnd) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                seen.push_back(Box{info.caption, info.text, info.style & 0x00F0});
                layer_testing::PressKey(VK_NEWLINE);
                testsupport::WaitUntil([&] { return !WinIsWindow(0, info.hwnd); }, 5000);
            }
        });
        action();
        // What the action posted (a close request) is delivered now.
        QMSG message;
        while (WinPeekMsg(anchorBlock, &message, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(anchorBlock, &message);
        stop = true;
        answerer.join();
        return seen;
    }

    std::string dir_;  // the test's own folder
};

const Box Box41(const std::string& path) { return {path, "PANIC 41 ALMOST OUT OF MEMORY", kCritical}; }
const Box Box22(const std::string& path) { return {path, "Error 22 Cannot load File", kCritical}; }
const Box kFatalCommit = {"FATAL Error 32", "Memory commit Failed! Exit", kCritical};

TEST_F(LoadMessages, AFileThatCannotBeOpenedIsNamed) {
    ReserveSmall(64 * 1024);
    std::string missing = dir_ + "/missing.txt";
    EXPECT_EQ(Boxes([&] { LoadDocument(missing.c_str()); }),
              (std::vector<Box>{{missing, "Error 21 Cannot open File", kCritical}}));
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(LoadMessages, WarnsWhenACommitLeavesAt128KiBOrLess) {
    // 256 KiB reserved: a need of 128 KiB leaves exactly 128 KiB.
    ReserveSmall(256 * 1024);
    const char* below = File("below", 122880);  // needs 124 KiB
    EXPECT_EQ(Boxes([&] { LoadDocument(below); }), std::vector<Box>{});
    const char* at = File("at", 126976);  // needs 128 KiB
    std::string atPath = at;
    EXPECT_EQ(Boxes([&] { LoadDocument(at); }), std::vector<Box>{Box41(atPath)});
    EXPECT_EQ(FileBuffer.dataSize, 126976u);
    // Loading it again commits nothing more, so there is nothing to warn of.
    EXPECT_EQ(Boxes([&] { LoadDocument(at); }), std::vector<Box>{});
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(LoadMessages, AFileLargerThanTheReservationIsRefusedWithoutClosing) {
    ReserveSmall(64 * 1024);
    std::string big = File("big", 70000);
    EXPECT_EQ(Boxes([&] { LoadDocument(big.c_str()); }), std::vector<Box>{Box22(big)});
    EXPECT_EQ(closeRequests, 0);
    EXPECT_EQ(FileBuffer.dataSize, 0u);
}

TEST_F(LoadMessages, AFailedCommitIsFatalAndTheBoxesComeInOrder) {
    ReserveSmall(256 * 1024);
    std::string path = File("f", 126976);
    dos_testing::FailNextCommit();
    // The warning before the commit, the fatal box, then the read that
    // cannot be done without the pages.
    EXPECT_EQ(Boxes([&] { LoadDocument(path.c_str()); }), (std::vector<Box>{Box41(path), kFatalCommit, Box22(path)}));
    EXPECT_EQ(closeRequests, 1);
    EXPECT_EQ(FileBuffer.committedSize, 0u);
    EXPECT_EQ(FileBuffer.dataSize, 0u);
}

TEST_F(LoadMessages, AFailedReservationIsFatal) {
    fileOnCommandLine = true;
    File("f", 10);
    dos_testing::FailNextReservation();
    EXPECT_EQ(Boxes([] { ReserveFileBuffer(); }),
              (std::vector<Box>{{"FATAL Error 31", "Memory allocate Failed! Exit", kCritical}}));
    EXPECT_EQ(closeRequests, 1);
    EXPECT_EQ(FileBuffer.base, nullptr);
    EXPECT_FALSE(fileOnCommandLine);
}

}  // namespace
