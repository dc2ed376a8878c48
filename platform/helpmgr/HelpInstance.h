// One help instance: its library, its help table, the frame it is
// associated with and its help window, behind an object window of class
// "#HelpInstance" that answers the HM_* messages.
//
// Threads: the object lives on the thread that created it; every message
// reaches it there (the layer's cross-thread sends carry the others).
#pragma once

#include <memory>
#include <string>

#include "api.h"
#include "helpmgr/HelpLibrary.h"
#include "helpmgr/HelpManager.h"

namespace helpmgr {

class HelpWindow;

// The instance's own messages (the layer's range).
enum : ULONG {
    HMI_CONTEXT = 0x0F50,      // context help: mp1 (window or item id, CMDSRC_*), mp2 unused
    HMI_FRAMEGONE = 0x0F51,    // the associated frame is being destroyed
    HMI_QUERYWINDOW = 0x0F52,  // mp1: HelpWindowInfo* to fill
    HMI_ASSOCIATE = 0x0F53,    // mp1: the frame (0: none); answers TRUE when done
};

class HelpInstance {
public:
    // Makes the instance window on the calling thread, or returns 0 with
    // init->ulReturnCode set.
    static HWND Create(HELPINIT* init);
    static HelpInstance* From(HWND hwnd);
    // The instance associated with a frame, or 0.
    static HWND ForFrame(HWND frame);

    ~HelpInstance();

private:
    explicit HelpInstance(HWND hwnd) : hwnd_(hwnd) {}
    // The classes of the instance and its window.
    static void RegisterOnce();
    static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    MRESULT Handle(ULONG msg, MPARAM mp1, MPARAM mp2);

    bool Associate(HWND frame);
    void Disassociate();
    ULONG DisplayPanel(USHORT id);
    ULONG ExtendedHelp();
    ULONG KeysHelp();
    void ContextHelp(USHORT id, bool fromMenu);
    HWND FrameClient() const;
    HelpWindow& Window();

    HWND hwnd_;                              // the instance's object window
    HelpLibrary library_;                    // the panels and the index
    HMODULE tableModule_ = 0;                // where the help tables are
    const HELPTABLEDEF* table_ = nullptr;    // the help table, or null when none was named
    std::string windowTitle_;                // pszHelpWindowTitle
    bool showPanelId_ = false;               // fShowPanelId
    HWND frame_ = 0;                         // the associated frame, or 0
    const HELPTABLEENTRY* entry_ = nullptr;  // the table's entry for the frame
    std::unique_ptr<HelpWindow> window_;     // made on first use
};

}  // namespace helpmgr
