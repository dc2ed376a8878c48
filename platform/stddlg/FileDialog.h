// The file dialog (WinFileDlg): a modal dialog for choosing a file to open.
//
// It shows a folder: its path, and a list of ".." (except at the root),
// the sub-folders (marked with a trailing "/") and the files, each group
// sorted without regard to case, with the hidden ones (names starting with
// ".") after all the others. Below the title sits the file name entry
// field, which has the focus when the dialog opens.
//
//   selecting a file in the list    puts its name in the entry field
//   double click or Enter on an item  opens a folder, chooses a file
//   OK or Enter with a typed name   a path relative to the folder shown,
//                                   or absolute ("~/" is the home folder):
//                                   a folder is opened, anything else is
//                                   chosen; a name with * or ? filters
//                                   the files shown instead
//   Cancel, Esc, closing            nothing chosen
//
// Choosing sets lReturn to DID_OK and szFullFile to the full, normalised
// path; otherwise lReturn is DID_CANCEL and szFullFile keeps what it held.
// A path longer than CCHMAXPATH - 1 bytes is refused with the message
// "The path is too long.", never cut; a folder that cannot be read is
// reported and the dialog stays where it was.
//
// On entry szFullFile names where to start: a folder, or a file whose
// folder is shown with its name selected in the entry field; empty, the
// current working folder. pszTitle replaces the title "Open", pszOKButton
// the text of OK; FDS_CENTER centres the dialog on its owner's window,
// otherwise it stands at (x, y). FDS_MODELESS, pfnDlgProc and the
// custom-template fields are not supported: the dialog always runs modally.
//
// File names are UTF-8 (as the file system has them); the entry field
// holds code page 850, so a name is shown there in code page 850 when all
// its characters have a form in it, and typed text is tried both ways.
//
// Threads: runs on the calling thread, which needs a message queue.
#pragma once

#include <string>
#include <vector>

#include "api.h"

namespace stddlg {

// The dialog's items.
enum : USHORT {
    DID_FILE_DIALOG = 256,   // the dialog frame
    DID_FILENAME_TXT = 257,  // "File name:"
    DID_FILENAME_ED = 258,   // the file name entry field
    DID_FOLDER_TXT = 259,    // the folder shown
    DID_FILES_LB = 260,      // folders and files
};

class FileDialog {
public:
    explicit FileDialog(FILEDLG* record) : record_(record) {}

    // Shows the dialog and waits until it is closed; false when it could
    // not be shown.
    bool Run(HWND parent, HWND owner);

private:
    struct Entry {
        std::string name;     // as the file system has it
        bool folder = false;  // a folder (or a link to one)
        bool hidden = false;  // its name starts with "."
    };

    static MRESULT Proc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);
    MRESULT Handle(ULONG msg, MPARAM mp1, MPARAM mp2);
    void Initialise();
    void Place();
    // Reads folder and shows it; false (and a message) when it cannot.
    bool ShowFolder(const std::string& folder);
    void FillList();
    void ShowFolderPath();
    void SetEntryText(const std::string& name);
    std::string EntryText() const;
    // The path the typed text stands for, normalised.
    std::string Resolve(const std::string& typed) const;
    void Accept();
    void Open(LONG listIndex);
    void Selected(LONG listIndex);
    const Entry* EntryOf(LONG listIndex) const;
    void Choose(const std::string& path);
    void Complain(const std::string& text, const std::string& caption);

    FILEDLG* record_;             // the caller's record
    HWND dialog_ = 0;             // the dialog frame while it is open
    std::string folder_;          // the folder shown: absolute, normalised
    std::vector<Entry> entries_;  // its contents, in the order shown
    std::string filter_;          // a wildcard pattern the files must match, or ""
};

}  // namespace stddlg
