// Help instances and the API over them. An associated frame is subclassed:
// WM_HELP reaching it (F1 passed up from the focus window, or a menu's
// request) becomes a context-help request to the instance, sent so that it
// is handled on the instance's thread whatever thread the frame is on.
#include "helpmgr/HelpInstance.h"

#include <map>
#include <mutex>

#include "helpmgr/HelpWindow.h"
#include "helpmgr/LibraryLocator.h"
#include "win/Win.h"

namespace helpmgr {

namespace {

constexpr PCSZ kInstanceClass = "#HelpInstance";
constexpr ULONG kMinInitSize = 44;  // the record's values without the pointers' extra width

// An associated frame: which instance, and the frame's procedure before ours.
struct FrameLink {
    HWND instance = 0;
    PFNWP previous = nullptr;
};
// Guards links, since frames and instances may be on different threads.
std::mutex linksLock;
std::map<HWND, FrameLink> links;

// Returns a copy so that the lock is released before the caller sends messages. HMI_FRAMEGONE
// leads to Disassociate, which takes this same non-recursive lock and would deadlock if it were
// still held.
FrameLink LinkOf(HWND frame) {
    std::lock_guard<std::mutex> g(linksLock);
    auto it = links.find(frame);
    return it == links.end() ? FrameLink{} : it->second;
}

MRESULT AssociatedFrameProc(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2) {
    FrameLink link = LinkOf(frame);
    if (!link.previous) return WinDefWindowProc(frame, msg, mp1, mp2);
    if (msg == WM_HELP && link.instance) {
        USHORT source = SHORT1FROMMP(mp2);
        USHORT id = 0;
        if (source == CMDSRC_MENU) {
            id = SHORT1FROMMP(mp1);
        } else {
            // For a key request the item is the focus window's id, but only if the focus lies
            // within this frame; otherwise id stays 0 and ContextHelp skips the subtable.
            HWND focus = WinQueryFocus(HWND_DESKTOP);
            if (focus && win::TopLevelOf(focus) == frame) id = WinQueryWindowUShort(focus, QWS_ID);
        }
        WinSendMsg(link.instance, HMI_CONTEXT, MPFROM2SHORT(id, source), 0);
        return 0;
    }
    // Sent before the frame's own procedure runs, so the instance lets go of the handle while the
    // window still exists. The message is then passed on as usual.
    if (msg == WM_DESTROY && link.instance) WinSendMsg(link.instance, HMI_FRAMEGONE, MPFROMHWND(frame), 0);
    return link.previous(frame, msg, mp1, mp2);
}

// The panel a help subtable gives an item, or 0.
USHORT SubtablePanel(const HELPSUBTABLEDEF* sub, USHORT item) {
    // Entries are entrySize words long: item id, panel id, then any extra words that the stride
    // skips. With entrySize 2 and words 10, 500, 11, 501, 0, 0, item 11 gives panel 501; the zero
    // id ends the list early.
    if (!sub || !sub->words || sub->entrySize < 2) return 0;
    for (ULONG i = 0; i < sub->count; ++i) {
        const USHORT* e = sub->words + static_cast<size_t>(i) * sub->entrySize;
        if (e[0] == 0) break;
        if (e[0] == item) return e[1];
    }
    return 0;
}

}  // namespace

HelpInstance* HelpInstance::From(HWND hwnd) { return static_cast<HelpInstance*>(WinQueryWindowPtr(hwnd, QWL_USER)); }

HWND HelpInstance::ForFrame(HWND frame) { return LinkOf(frame).instance; }

void HelpInstance::RegisterOnce() {
    static std::once_flag once;
    // Instances may be created on several threads, but the classes are registered once per
    // process.
    std::call_once(once, [] {
        win::RegisterSystemClass(kInstanceClass, Proc, 0, sizeof(void*));
        HelpWindow::RegisterClasses();
    });
}

HWND HelpInstance::Create(HELPINIT* init) {
    RegisterOnce();
    // The window does not exist yet, hence the handle 0. Until release() below, each failing
    // return frees the object and the library it loaded.
    std::unique_ptr<HelpInstance> instance(new HelpInstance(0));
    std::string path = LibraryLocator::Find(init->pszHelpLibraryName ? init->pszHelpLibraryName : "");
    if (path.empty()) {
        init->ulReturnCode = HMERR_OPEN_LIB;
        return 0;
    }
    std::string error;
    bool unreadable = false;
    if (!instance->library_.Load(path, &error, &unreadable)) {
        init->ulReturnCode = unreadable ? HMERR_OPEN_LIB : HMERR_INVALID_LIB;
        return 0;
    }
    if (init->phtHelpTable != 0) {
        // Only the resource form is known here: a table in memory has no place in this layer.
        if ((init->phtHelpTable & 0xFFFF0000u) != 0xFFFF0000u) {
            init->ulReturnCode = HMERR_NO_HELP_TABLE;
            return 0;
        }
        instance->tableModule_ = init->hmodHelpTableModule;
        // The low half is the resource id: 0xFFFF0064 asks for table 100.
        instance->table_ = WinQueryHelpTableResource(init->hmodHelpTableModule, init->phtHelpTable & 0xFFFF);
        if (!instance->table_) {
            init->ulReturnCode = HMERR_NO_HELP_TABLE;
            return 0;
        }
    }
    instance->windowTitle_ = init->pszHelpWindowTitle ? init->pszHelpWindowTitle : "";
    instance->showPanelId_ = init->fShowPanelId != 0;
    HWND hwnd = WinCreateWindow(HWND_OBJECT, kInstanceClass, "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr, nullptr);
    if (!hwnd) {
        init->ulReturnCode = HMERR_NO_QUEUE;
        return 0;
    }
    instance->hwnd_ = hwnd;
    // From here the window owns the object, and WM_DESTROY in Proc deletes it.
    WinSetWindowPtr(hwnd, QWL_USER, instance.release());
    init->ulReturnCode = HMERR_NO_ERROR;
    return hwnd;
}

HelpInstance::~HelpInstance() = default;

MRESULT HelpInstance::Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HelpInstance* self = From(hwnd);
    // Messages that arrive before Create stores the pointer, or after WM_DESTROY clears it, get
    // default handling.
    if (!self) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (msg == WM_DESTROY) {
        // The association goes first so that the frame stops sending requests here, and the
        // pointer is cleared before the delete so that later messages cannot reach a dead object.
        self->Disassociate();
        self->window_.reset();
        WinSetWindowPtr(hwnd, QWL_USER, nullptr);
        delete self;
        return 0;
    }
    return self->Handle(msg, mp1, mp2);
}

MRESULT HelpInstance::Handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case HM_DISPLAY_HELP:
        if (SHORT1FROMMP(mp2) != HM_RESOURCEID) return MRFROMLONG(HMERR_NO_PANEL);  // panels have no names here
        if (SHORT1FROMMP(mp1) == 0) {
            Window().ShowUsingHelp();
            return 0;
        }
        return MRFROMLONG(DisplayPanel(SHORT1FROMMP(mp1)));
    case HM_HELP_INDEX: Window().ShowIndex(); return 0;
    case HM_HELP_CONTENTS: Window().ShowContents(); return 0;
    case HM_EXT_HELP: return MRFROMLONG(ExtendedHelp());
    case HM_KEYS_HELP: return MRFROMLONG(KeysHelp());
    case HM_DISMISS_WINDOW:
        // Does not call Window(), which would create a help window just to close it.
        if (window_) window_->Close();
        return 0;
    case HM_SET_ACTIVE_WINDOW: return 0;
    case HMI_CONTEXT: ContextHelp(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) == CMDSRC_MENU); return 0;
    case HMI_FRAMEGONE:
        // A notice about a frame that has since been replaced is ignored.
        if (HWNDFROMMP(mp1) == frame_) Disassociate();
        return 0;
    case HMI_QUERYWINDOW:
        if (auto* info = static_cast<HelpWindowInfo*>(PVOIDFROMMP(mp1)))
            *info = window_ ? window_->Info() : HelpWindowInfo{};
        return MRFROMLONG(TRUE);
    case HMI_ASSOCIATE: return MRFROMLONG(Associate(HWNDFROMMP(mp1)) ? TRUE : FALSE);
    default: return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
}

bool HelpInstance::Associate(HWND frame) {
    // The old association is dropped before any check, so a failed call leaves the instance with
    // no frame. A zero frame just detaches and counts as success.
    Disassociate();
    if (!frame) return true;
    if (!WinIsWindow(0, frame) || !table_ || table_->count == 0 || !table_->entries) return false;
    // The frame's own entry; a frame whose id the table does not know takes
    // the first entry, since the table names the application's one frame.
    USHORT id = WinQueryWindowUShort(frame, QWS_ID);
    const HELPTABLEENTRY* entry = nullptr;
    for (ULONG i = 0; i < table_->count; ++i)
        if (table_->entries[i].idAppWindow == id && id != 0) entry = &table_->entries[i];
    if (!entry) entry = &table_->entries[0];
    if (entry->idAppWindow == 0) return false;
    // Checked now so that a missing subtable fails the association rather than a later help
    // request.
    if (entry->idSubTable != 0 && !WinQueryHelpSubTableResource(tableModule_, entry->idSubTable)) return false;
    {
        std::lock_guard<std::mutex> g(linksLock);
        FrameLink& link = links[frame];
        if (link.previous && link.instance) return false;  // another instance holds it
        link.instance = hwnd_;
        // Subclassed only once: a link left by Disassociate keeps its previous procedure, and
        // subclassing again could store AssociatedFrameProc as its own predecessor and recurse
        // endlessly. The lock makes a message on another thread wait until previous is stored.
        if (!link.previous) link.previous = WinSubclassWindow(frame, AssociatedFrameProc);
        if (!link.previous) {
            links.erase(frame);
            return false;
        }
    }
    // frame_ and entry_ are set and cleared together, so a nonzero frame_ implies an entry;
    // ContextHelp relies on this.
    frame_ = frame;
    entry_ = entry;
    return true;
}

void HelpInstance::Disassociate() {
    if (!frame_) return;
    {
        // The subclass stays in place (another may have subclassed on top of
        // it); without an instance it only passes messages on.
        std::lock_guard<std::mutex> g(linksLock);
        auto it = links.find(frame_);
        if (it != links.end() && it->second.instance == hwnd_) it->second.instance = 0;
    }
    frame_ = 0;
    entry_ = nullptr;
}

HelpWindow& HelpInstance::Window() {
    // The window keeps a pointer to library_, so it must not outlive the instance. The owner is
    // set on each call because the frame may have changed since the last one.
    if (!window_) window_ = std::make_unique<HelpWindow>(&library_, windowTitle_, showPanelId_);
    window_->SetOwner(frame_);
    return *window_;
}

HWND HelpInstance::FrameClient() const { return frame_ ? WinWindowFromID(frame_, FID_CLIENT) : 0; }

ULONG HelpInstance::DisplayPanel(USHORT id) {
    if (Window().ShowPanel(id)) return HMERR_NO_ERROR;
    // The frame's client hears of the missing panel as well as the caller, who gets the return
    // code.
    if (HWND client = FrameClient()) WinSendMsg(client, HM_ERROR, MPFROMLONG(HMERR_NO_PANEL), 0);
    return HMERR_NO_PANEL;
}

ULONG HelpInstance::ExtendedHelp() {
    if (entry_ && entry_->idExtPanel) return DisplayPanel(entry_->idExtPanel);
    if (HWND client = FrameClient()) WinSendMsg(client, HM_EXT_HELP_UNDEFINED, 0, 0);
    return HMERR_NO_PANEL;
}

ULONG HelpInstance::KeysHelp() {
    HWND client = FrameClient();
    // The application names its keys panel in its reply; 0, or having no client, means there is
    // none.
    USHORT panel = client ? SHORT1FROMMR(WinSendMsg(client, HM_QUERY_KEYS_HELP, 0, 0)) : 0;
    if (!panel) return HMERR_NO_PANEL;
    return DisplayPanel(panel);
}

void HelpInstance::ContextHelp(USHORT id, bool fromMenu) {
    if (!frame_) return;
    const HELPSUBTABLEDEF* sub =
        entry_ && entry_->idSubTable ? WinQueryHelpSubTableResource(tableModule_, entry_->idSubTable) : nullptr;
    // Help is sought in three steps: the subtable's panel for the item, then the client through
    // HM_HELPSUBITEM_NOT_FOUND, and, if it replies 0 or there is no client, extended help.
    if (USHORT panel = id ? SubtablePanel(sub, id) : 0) {
        DisplayPanel(panel);
        return;
    }
    HWND client = FrameClient();
    MRESULT handled =
        client ? WinSendMsg(client, HM_HELPSUBITEM_NOT_FOUND, MPFROMSHORT(fromMenu ? HLPM_MENU : HLPM_WINDOW),
                            MPFROM2SHORT(entry_->idAppWindow, id))
               : nullptr;
    if (!handled) ExtendedHelp();
}

HelpWindowInfo QueryHelpWindow(HWND instance) {
    HelpWindowInfo info;
    // The send returns only after the instance's thread has filled info, so a pointer to a local
    // is enough.
    WinSendMsg(instance, HMI_QUERYWINDOW, MPFROMP(&info), 0);
    return info;
}

void SetLibraryFolders(const std::vector<std::string>& folders) { LibraryLocator::Override(folders); }
void UseDefaultLibraryFolders() { LibraryLocator::Reset(); }

}  // namespace helpmgr

using namespace helpmgr;

HWND WinCreateHelpInstance(HAB, HELPINIT* init) {
    if (!init) return 0;
    if (init->cb < kMinInitSize) {
        init->ulReturnCode = HMERR_INVALID_INIT;
        return 0;
    }
    return HelpInstance::Create(init);
}

BOOL WinAssociateHelpInstance(HWND helpInstance, HWND frame) {
    if (!HelpInstance::From(helpInstance)) return FALSE;
    // Sent rather than called directly, so that the instance's fields change only on its own
    // thread.
    return LONGFROMMR(WinSendMsg(helpInstance, HMI_ASSOCIATE, MPFROMHWND(frame), 0)) ? TRUE : FALSE;
}

BOOL WinDestroyHelpInstance(HWND helpInstance) {
    if (!HelpInstance::From(helpInstance)) return FALSE;
    return WinDestroyWindow(helpInstance);
}

HWND WinQueryHelpInstance(HWND hwnd) {
    HWND w = hwnd;
    // Climbs by parent, and by owner once the parent is the desktop or absent, so a dialog owned
    // by an associated frame finds its instance. The limit of 32 steps ends a cyclic chain.
    for (int depth = 0; w && w != HWND_DESKTOP && depth < 32; ++depth) {
        if (HWND instance = HelpInstance::ForFrame(w)) return instance;
        HWND parent = WinQueryWindow(w, QW_PARENT);
        w = (parent && parent != HWND_DESKTOP) ? parent : WinQueryWindow(w, QW_OWNER);
    }
    return 0;
}
