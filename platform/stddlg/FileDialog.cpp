/*
 * Runs a modal dialog that browses folders and puts the path the user settles on into the caller's
 * FILEDLG record. Run builds the window and waits in WinProcessDlg, while Proc looks up the object
 * for the frame in a locked map and passes the message to Handle. ShowFolder reads a folder into
 * entries_ and FillList turns that into list items whose handles are indices into entries_.
 * Accept, for typed text, and Open, for list items, either show another folder or end in Choose,
 * which fills the record and dismisses the dialog.
 */
#include "stddlg/FileDialog.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "controls/Controls.h"
#include "gpi/Gpi.h"
#include "win/Win.h"

namespace fs = std::filesystem;

namespace stddlg {

namespace {

// The list's item handle of "..".
constexpr ULONG kParentItem = 0xFFFFFFFF;
// In bytes, one less than CCHMAXPATH so that the terminating NUL still fits. Choose copies without
// checking, so a path has to be held against this limit before it gets there.
constexpr LONG kMaxPath = CCHMAXPATH - 1;
// The name field holds more than a path may have, so that a longer path
// (typed or pasted) is refused whole instead of being cut at the field.
constexpr LONG kNameLimit = 4 * CCHMAXPATH - 1;

// Held just for the map access and released before Handle runs: handling a message sends others
// that come back into Proc, and this mutex cannot be locked twice by one thread.
std::mutex dialogsLock;
// The pointers do not own: the objects belong to the callers of Run, which takes the entry out
// again before it returns.
std::map<HWND, FileDialog*> dialogs;  // open file dialogs by frame

// Orders names byte by byte in lower case. When they differ just in case or length, the shorter
// goes first and then the raw bytes decide, so "README" stands before "readme" and two different
// names never compare as equal.
bool LessFolded(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The casts matter for UTF-8 names: bytes above 0x7F may be negative as char, and tolower
        // is not defined for those.
        int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Works on the text alone, without asking the file system, so ".." takes away the folder named
// before it even if that is a link. "/a/b/../c/" becomes "/a/c"; the root keeps its slash.
std::string Normalise(const fs::path& p) {
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Falls back to the root when the working folder cannot be told, for instance because it was
// removed.
std::string CurrentFolder() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string("/") : Normalise(cwd);
}

// Follows links, and takes a path that cannot be examined as no folder.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Looks at the link itself and not at its target, so a dangling link counts as existing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Just these two characters make a pattern. fnmatch would also understand "[...]", but a text with
// brackets alone is taken as a file name.
bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Run replaces the text of element 4, the OK button, so the order is tied to that index. y counts
// upwards: the list starts at 24, is 130 high and ends at 154, just under the folder line at 156.
const DLGITEMDEF kItems[] = {
    {WC_STATIC, "File name:", WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT | DT_VCENTER, 6, 184, 120, 8, DID_FILENAME_TXT,
     0, nullptr},
    {WC_ENTRYFIELD, "", WS_VISIBLE | WS_GROUP | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL, 8, 171, 204, 8, DID_FILENAME_ED,
     0, nullptr},
    {WC_STATIC, "", WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT | DT_VCENTER, 6, 156, 208, 8, DID_FOLDER_TXT, 0, nullptr},
    {WC_LISTBOX, "", WS_VISIBLE | WS_GROUP | WS_TABSTOP, 6, 24, 208, 130, DID_FILES_LB, 0, nullptr},
    {WC_BUTTON, "OK", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 6, 4, 50, 14, DID_OK, 0,
     nullptr},
    {WC_BUTTON, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 60, 4, 50, 14, DID_CANCEL, 0, nullptr},
};

}  // namespace

// True covers Cancel too; the outcome is in lReturn. On false the record has not been changed.
bool FileDialog::Run(HWND parent, HWND owner) {
    // A copy for each call, because the table is const and shared while the OK text comes from the
    // caller's record.
    DLGITEMDEF items[std::size(kItems)];
    std::copy(std::begin(kItems), std::end(kItems), items);
    if (record_->pszOKButton && *record_->pszOKButton) items[4].text = record_->pszOKButton;
    PCSZ title = (record_->pszTitle && *record_->pszTitle) ? record_->pszTitle
                 : (record_->fl & FDS_SAVEAS_DIALOG)       ? "Save As"
                                                           : "Open";
    // Hidden until it stands where it belongs; the modal run shows it.
    DLGTEMPLATEDEF t{DID_FILE_DIALOG,
                     title,
                     FCF_TITLEBAR,
                     WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER,
                     0,
                     0,
                     220,
                     196,
                     850,
                     static_cast<ULONG>(std::size(items)),
                     items};
    // Proc expects this pointer back as mp2 of WM_INITDLG and registers the object with it.
    HWND dialog = controls::LoadDialog(parent, owner, Proc, t, this);
    if (!dialog) return false;
    ULONG result = WinProcessDlg(dialog);
    {
        // Taken out before the window is destroyed, so that messages sent during the destruction
        // find no object and go to WinDefDlgProc.
        std::lock_guard<std::mutex> g(dialogsLock);
        dialogs.erase(dialog);
    }
    if (WinIsWindow(0, dialog)) WinDestroyWindow(dialog);
    // For DID_OK, Choose has already filled the record; any other way out of the loop counts as
    // Cancel.
    if (result != DID_OK) record_->lReturn = DID_CANCEL;
    return true;
}

// Messages that arrive before WM_INITDLG, or after Run has removed the entry, have no object and
// get the default handling.
MRESULT FileDialog::Proc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    FileDialog* self = nullptr;
    if (msg == WM_INITDLG) {
        self = static_cast<FileDialog*>(mp2);
        self->dialog_ = dialog;
        std::lock_guard<std::mutex> g(dialogsLock);
        dialogs[dialog] = self;
    } else {
        std::lock_guard<std::mutex> g(dialogsLock);
        auto it = dialogs.find(dialog);
        if (it != dialogs.end()) self = it->second;
    }
    if (!self) return WinDefDlgProc(dialog, msg, mp1, mp2);
    return self->Handle(msg, mp1, mp2);
}

MRESULT FileDialog::Handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: Initialise(); return MRFROMLONG(FALSE);  // the entry field comes first and takes the focus
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == DID_FILES_LB) {
            // The cast through SHORT makes LIT_NONE negative, which Selected and Open take as "no
            // item".
            LONG index = static_cast<SHORT>(LONGFROMMR(WinSendDlgItemMsg(
                dialog_, DID_FILES_LB, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), 0)));
            if (SHORT2FROMMP(mp1) == LN_SELECT) Selected(index);
            if (SHORT2FROMMP(mp1) == LN_ENTER) Open(index);
        }
        return 0;
    case WM_COMMAND:
        // Other commands are swallowed, since WinDefDlgProc would dismiss the dialog on them.
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: Accept(); return 0;
        case DID_CANCEL:
            record_->lReturn = DID_CANCEL;
            WinDismissDlg(dialog_, DID_CANCEL);
            return 0;
        default: return 0;
        }
    default: return WinDefDlgProc(dialog_, msg, mp1, mp2);
    }
}

void FileDialog::Initialise() {
    // Done before any text goes in, so that a long start name is not cut at the field's default
    // limit.
    WinSendDlgItemMsg(dialog_, DID_FILENAME_ED, EM_SETTEXTLIMIT, MPFROMSHORT(kNameLimit), 0);
    Place();
    // The length is bounded by the array, so the field need not end in a NUL.
    std::string given(record_->szFullFile, strnlen(record_->szFullFile, sizeof record_->szFullFile));
    std::string folder = CurrentFolder(), name;
    if (!given.empty()) {
        // An absolute name replaces the folder in this join, a relative one is appended:
        // "docs/a.txt" under "/home/u" gives "/home/u/docs/a.txt".
        std::string path = Normalise(fs::path(folder) / given);
        if (IsFolder(path)) {
            folder = path;
        } else {
            // The file itself need not exist. If its folder does not exist either, the current
            // folder is shown and the name is still offered.
            fs::path p(path);
            if (IsFolder(p.parent_path().string())) folder = Normalise(p.parent_path());
            name = p.filename().string();
        }
    }
    // A start folder that cannot be read has been reported by now; the current folder is tried
    // next, unless it was the one that failed.
    if (!ShowFolder(folder) && folder != CurrentFolder()) ShowFolder(CurrentFolder());
    if (!name.empty()) {
        SetEntryText(name);
        // Files are listed by their plain names, folders with a "/" after them.
        LONG item = static_cast<SHORT>(LONGFROMMR(
            WinSendDlgItemMsg(dialog_, DID_FILES_LB, LM_SEARCHSTRING,
                              MPFROM2SHORT(LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)), MPFROMP(name.c_str()))));
        // A negative index means the name is not listed, as with a file still to be created; it
        // then just stays in the entry field.
        if (item >= 0)
            WinSendDlgItemMsg(dialog_, DID_FILES_LB, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(item)),
                              MPFROMLONG(TRUE));
        // Asked of the field and not taken from name, because the two can differ: "ä" is two bytes
        // in UTF-8 and one in code page 850.
        LONG length = WinQueryDlgItemTextLength(dialog_, DID_FILENAME_ED);
        WinSendDlgItemMsg(dialog_, DID_FILENAME_ED, EM_SETSEL, MPFROM2SHORT(0, static_cast<USHORT>(length)), 0);
    }
}

void FileDialog::Place() {
    SWP me;
    WinQueryWindowPos(dialog_, &me);
    LONG screenX = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), screenY = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG x = record_->x, y = record_->y;
    if (record_->fl & FDS_CENTER) {
        RECTL area{0, 0, screenX, screenY};
        HWND owner = WinQueryWindow(dialog_, QW_OWNER);
        HWND ownerFrame = owner ? win::TopLevelOf(owner) : 0;
        SWP o;
        // A hidden owner is passed over and the dialog is centred on the screen.
        if (ownerFrame && WinQueryWindowPos(ownerFrame, &o) && WinIsWindowVisible(ownerFrame))
            area = RECTL{o.x, o.y, o.x + o.cx, o.y + o.cy};
        // An owner at x 100 with width 600 puts a dialog 440 wide at 100 + 160 / 2 = 180. The
        // offset is negative when the dialog is the wider one.
        x = area.xLeft + (area.xRight - area.xLeft - me.cx) / 2;
        y = area.yBottom + (area.yTop - area.yBottom - me.cy) / 2;
    }
    // Whatever the owner's place, the whole dialog stays on the screen.
    x = std::clamp<LONG>(x, 0, std::max<LONG>(0, screenX - me.cx));
    // The inner max keeps the bounds in the order std::clamp requires; a dialog taller than the
    // screen lands at 0.
    y = std::clamp<LONG>(y, 0, std::max<LONG>(0, screenY - me.cy));
    WinSetWindowPos(dialog_, 0, x, y, 0, 0, SWP_MOVE);
}

// Everything is read into a local vector first, so a failure leaves the folder, the entries and
// the list as they were.
bool FileDialog::ShowFolder(const std::string& folder) {
    if (static_cast<LONG>(folder.size()) > kMaxPath) {
        Complain("The path is too long.", folder);
        return false;
    }
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        Complain("The folder cannot be read.", folder);
        return false;
    }
    std::vector<Entry> found;
    // An error part way ends the loop, and what was read so far is shown. The iterator leaves out
    // "." and ".."; FillList adds the latter.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        Entry e;
        e.name = it->path().filename().string();
        std::error_code kindError;
        e.folder = it->is_directory(kindError);
        e.hidden = !e.name.empty() && e.name[0] == '.';
        found.push_back(std::move(e));
    }
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        // Gives 0 for "src/", 1 for "a.txt", 2 for ".git/" and 3 for ".profile"; within a rank the
        // names decide.
        auto rank = [](const Entry& e) { return (e.hidden ? 2 : 0) + (e.folder ? 0 : 1); };
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return LessFolded(a.name, b.name);
    });
    // Pointers got from EntryOf end here, and the list's handles are stale until FillList has run.
    folder_ = folder;
    entries_ = std::move(found);
    // A filter belongs to the folder it was typed in; the next one starts with its files all
    // shown.
    filter_.clear();
    FillList();
    ShowFolderPath();
    return true;
}

// Rebuilds the list from entries_ and filter_ without reading the disk again.
void FileDialog::FillList() {
    HWND list = WinWindowFromID(dialog_, DID_FILES_LB);
    WinSendMsg(list, LM_DELETEALL, 0, 0);
    if (folder_ != "/") {
        LONG at = static_cast<LONG>(
            LONGFROMMR(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(".."))));
        WinSendMsg(list, LM_SETITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(at)), MPFROMLONG(kParentItem));
    }
    // Positions and indices differ: after "..", the first entry stands at list position 1 but has
    // handle 0. A filter shifts them further, hence the handles.
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        // Folders pass the filter so that one can still move around. With FNM_PERIOD "*.txt" does
        // not match ".a.txt"; ".*" does bring up hidden files.
        if (!e.folder && !filter_.empty() && fnmatch(filter_.c_str(), e.name.c_str(), FNM_PERIOD) != 0) continue;
        std::string shown = e.folder ? e.name + "/" : e.name;
        LONG at = static_cast<LONG>(LONGFROMMR(
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(shown.c_str()))));
        WinSendMsg(list, LM_SETITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(at)), MPFROMLONG(static_cast<ULONG>(i)));
    }
}

void FileDialog::ShowFolderPath() {
    HWND text = WinWindowFromID(dialog_, DID_FOLDER_TXT);
    SWP swp;
    WinQueryWindowPos(text, &swp);
    std::string font = win::PresParamFont(text);
    // A path too long for the line loses its first folders to an ellipsis.
    std::string shown = folder_;
    // Starts on the leading "/", so the first search finds the second one: "/home/u/docs" shrinks
    // to "…/u/docs", then "…/docs". The last folder stays even if it is still too wide.
    size_t cut = 0;
    while (gpi::TextWidth(font, shown, true) > swp.cx) {
        cut = folder_.find('/', cut + 1);
        if (cut == std::string::npos) break;
        shown = "\xE2\x80\xA6" + folder_.substr(cut);
    }
    WinSetWindowText(text, shown.c_str());
}

// A name without a form in code page 850 goes in as its UTF-8 bytes, which Resolve tries first and
// so finds again.
void FileDialog::SetEntryText(const std::string& name) {
    std::string shown;
    if (!controls::Utf8ToCp850(name, &shown)) shown = name;
    WinSetDlgItemText(dialog_, DID_FILENAME_ED, shown.c_str());
}

// The buffer matches the limit set in Initialise plus the NUL, so the text comes back whole.
std::string FileDialog::EntryText() const {
    char buffer[kNameLimit + 1];
    WinQueryDlgItemText(dialog_, DID_FILENAME_ED, sizeof buffer, buffer);
    return buffer;
}

std::string FileDialog::Resolve(const std::string& typed) const {
    auto full = [&](const std::string& text) {
        // "~/docs" drops two characters and "~" its one. Without HOME, "~" is an ordinary name in
        // the folder shown.
        if (text == "~" || text.rfind("~/", 0) == 0) {
            const char* home = std::getenv("HOME");
            if (home && *home) return Normalise(fs::path(home) / text.substr(std::min<size_t>(2, text.size())));
        }
        return Normalise(fs::path(folder_) / text);
    };
    // The entry field holds code page 850; the file system most likely
    // UTF-8. The bytes as typed win when such a file exists.
    std::string raw = full(typed);
    std::string utf8 = full(controls::Cp850ToUtf8(typed));
    if (utf8 != raw && !Exists(raw) && Exists(utf8)) return utf8;
    // When neither form exists the name is taken as UTF-8, so a new file typed as "ä" (0x84 in
    // code page 850) is named with the bytes 0xC3 0xA4.
    return Exists(raw) ? raw : utf8;
}

// The order of the tests decides: an empty field, a pattern, a path too long, a folder, and then
// anything else is chosen, whether it exists or not.
void FileDialog::Accept() {
    std::string typed = EntryText();
    if (typed.empty()) {
        // With nothing typed, OK does what a double click on the selected item does.
        LONG index = static_cast<SHORT>(LONGFROMMR(WinSendDlgItemMsg(dialog_, DID_FILES_LB, LM_QUERYSELECTION,
                                                                     MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), 0)));
        if (index >= 0) Open(index);
        return;
    }
    if (HasWildcard(typed) && typed.find('/') == std::string::npos) {
        // Converted because the names in entries_ are as the file system has them. "*" brings the
        // files back, apart from the hidden ones.
        filter_ = controls::Cp850ToUtf8(typed);
        FillList();
        return;
    }
    std::string path = Resolve(typed);
    if (static_cast<LONG>(path.size()) > kMaxPath) {
        Complain("The path is too long.", record_->pszTitle ? record_->pszTitle : "Open");
        return;
    }
    if (IsFolder(path)) {
        // The text is cleared just when the folder could be shown; otherwise it stays for
        // correction.
        if (ShowFolder(path)) WinSetDlgItemText(dialog_, DID_FILENAME_ED, "");
        return;
    }
    Choose(path);
}

// Null for no selection and for "..", whose handle lies beyond the vector. The pointer holds until
// the next ShowFolder.
const FileDialog::Entry* FileDialog::EntryOf(LONG listIndex) const {
    if (listIndex < 0) return nullptr;
    ULONG handle = LONGFROMMR(
        WinSendDlgItemMsg(dialog_, DID_FILES_LB, LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(listIndex)), 0));
    return handle < entries_.size() ? &entries_[handle] : nullptr;
}

void FileDialog::Selected(LONG listIndex) {
    const Entry* e = EntryOf(listIndex);
    if (e && !e->folder) SetEntryText(e->name);
}

void FileDialog::Open(LONG listIndex) {
    if (listIndex < 0) return;
    ULONG handle = LONGFROMMR(
        WinSendDlgItemMsg(dialog_, DID_FILES_LB, LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(listIndex)), 0));
    // Tested before EntryOf, which would give null for "..".
    if (handle == kParentItem) {
        ShowFolder(Normalise(fs::path(folder_).parent_path()));
        return;
    }
    const Entry* e = EntryOf(listIndex);
    if (!e) return;
    // Built from the entry's own name, not from the entry field, so the code page plays no part
    // here.
    std::string path = Normalise(fs::path(folder_) / e->name);
    if (e->folder) {
        ShowFolder(path);
        return;
    }
    if (static_cast<LONG>(path.size()) > kMaxPath) {
        Complain("The path is too long.", e->name);
        return;
    }
    Choose(path);
}

// The path must be at most kMaxPath bytes, which both callers check first. Clearing the whole
// array supplies the terminating NUL.
void FileDialog::Choose(const std::string& path) {
    std::memset(record_->szFullFile, 0, sizeof record_->szFullFile);
    std::memcpy(record_->szFullFile, path.data(), path.size());
    record_->lReturn = DID_OK;
    record_->lSRC = 0;
    WinDismissDlg(dialog_, DID_OK);
}

void FileDialog::Complain(const std::string& text, const std::string& caption) {
    WinMessageBox(HWND_DESKTOP, dialog_, text.c_str(), caption.c_str(), 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

}  // namespace stddlg

// TRUE says that the dialog ran, not that a file was chosen; 0 stands for a null record or a
// window that could not be made.
HWND WinFileDlg(HWND parent, HWND owner, FILEDLG* dialog) {
    if (!dialog) return 0;
    return stddlg::FileDialog(dialog).Run(parent, owner) ? TRUE : 0;
}
