// A small application for the help manager's tests: a thread of its own
// with a message queue, a frame (id 7) whose client records the help
// manager's messages, help tables under a module of their own, and a help
// library in a temporary folder. Help instances are created on that thread,
// as an application does.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "api.h"
#include "api/testing.h"
#include "helpmgr/HelpManager.h"

namespace helphost {

constexpr HMODULE kModule = 0x4711;
constexpr USHORT kFrameId = 7;
constexpr USHORT kTableId = 500;
constexpr USHORT kSubTableId = 501;
constexpr USHORT kExtPanel = 100;

// Items 10 and 11 of the frame have panels of their own.
inline const USHORT subTableWords[] = {10, 110, 11, 111, 0};
inline const HELPSUBTABLEDEF subTable = {kSubTableId, 2, 2, subTableWords};
inline const HELPSUBTABLEDEF* const subTables[] = {&subTable};
inline const HELPTABLEENTRY tableEntries[] = {{kFrameId, kSubTableId, kExtPanel}};
inline const HELPTABLEDEF table = {kTableId, 1, tableEntries};
inline const HELPTABLEDEF* const tables[] = {&table};
inline const RESOURCETABLE resources = {nullptr, 0,      nullptr, 0,         nullptr, 0,       nullptr,
                                        0,       tables, 1,       subTables, 1,       nullptr, 0};

inline const char* const kLibrary =
    ".panel 100 Overview\n"
    ".index zebra\n"
    "The overview links to [[110]] and to [[111|the second item]].\n"
    "\n"
    "A second paragraph.\n"
    ".panel 110 Item ten\n"
    ".index Apple\n"
    "Ten.\n"
    ".panel 111 Item eleven\n"
    ".index mango\n"
    "Eleven.\n"
    ".panel 120 Keys\n"
    "Keys.\n";

struct Received {
    ULONG msg;
    ULONG mp1;
    ULONG mp2;
};

class HelpHost {
public:
    static constexpr ULONG UM_CREATEHELP = WM_USER + 1;   // mp1: HELPINIT*; answers the instance
    static constexpr ULONG UM_DESTROYHELP = WM_USER + 2;  // mp1: the instance

    explicit HelpHost(const std::string& library = kLibrary) {
        folder_ = std::filesystem::temp_directory_path() / ("helphost-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "test.hlp") << library;
        helpmgr::SetLibraryFolders({folder_.string()});
        self() = this;
        layer_testing::UseHeadlessDisplay();
        thread_ = std::thread([this] { Run(); });
        while (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        layer_testing::WaitIdle();
    }
    ~HelpHost() {
        if (client_) WinPostMsg(client_, WM_QUIT, 0, 0);
        thread_.join();
        layer_testing::ResetLayer();
        helpmgr::UseDefaultLibraryFolders();
        std::filesystem::remove_all(folder_);
        self() = nullptr;
    }

    HWND Frame() const { return frame_; }
    HWND Client() const { return client_; }
    std::string Folder() const { return folder_.string(); }

    // A HELPINIT as an application fills it, for this host.
    static HELPINIT Init() {
        HELPINIT init{};
        init.cb = 44;
        init.phtHelpTable = PMHELPTABLE_FROM_ID(kTableId);
        init.hmodHelpTableModule = kModule;
        init.pszHelpWindowTitle = "Test Help";
        init.pszHelpLibraryName = "test.hlp";
        return init;
    }
    // Creates an instance on the host's thread and associates it with the frame.
    HWND CreateHelp(HELPINIT* init, bool associate = true) {
        HWND h = LONGFROMMR(WinSendMsg(client_, UM_CREATEHELP, MPFROMP(init), 0));
        if (h && associate) {
            EXPECT_TRUE(WinAssociateHelpInstance(h, frame_));
        }
        layer_testing::WaitIdle();
        return h;
    }

    // What the client heard of the help manager.
    std::vector<Received> Heard() {
        std::lock_guard<std::mutex> g(lock_);
        return heard_;
    }
    void ClearHeard() {
        std::lock_guard<std::mutex> g(lock_);
        heard_.clear();
    }
    std::atomic<ULONG> subitemAnswer{FALSE};  // the client's answer to HM_HELPSUBITEM_NOT_FOUND
    std::atomic<ULONG> keysPanel{0};          // its answer to HM_QUERY_KEYS_HELP

private:
    static HelpHost*& self() {
        static HelpHost* host = nullptr;
        return host;
    }

    static MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        HelpHost* h = self();
        if (msg >= HM_DISPLAY_HELP && msg <= HM_QUERY_KEYS_HELP) {
            std::lock_guard<std::mutex> g(h->lock_);
            h->heard_.push_back(Received{msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
        }
        switch (msg) {
        case UM_CREATEHELP: return MRFROMLONG(WinCreateHelpInstance(0, static_cast<HELPINIT*>(PVOIDFROMMP(mp1))));
        case HM_HELPSUBITEM_NOT_FOUND: return MRFROMLONG(h->subitemAnswer);
        case HM_QUERY_KEYS_HELP: return MRFROMLONG(h->keysPanel);
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
    }

    void Run() {
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterResources(kModule, &resources);
        WinRegisterClass(hab, "HELPHOSTCLIENT", ClientProc, 0, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
        HWND client = 0;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "HELPHOSTCLIENT", "Host", 0, 0, kFrameId, &client);
        client_ = client;
        WinSetWindowPos(frame_, HWND_TOP, 40, 40, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        WinSetFocus(HWND_DESKTOP, client_);
        ready_ = true;
        QMSG q;
        while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
        WinDestroyWindow(frame_);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    std::filesystem::path folder_;    // holds test.hlp
    std::thread thread_;              // the application's thread
    std::atomic<bool> ready_{false};  // the frame is up
    HWND frame_ = 0;                  // the host frame, id 7
    HWND client_ = 0;                 // its client
    std::mutex lock_;                 // guards heard_
    std::vector<Received> heard_;     // HM_* messages the client received
};

}  // namespace helphost
