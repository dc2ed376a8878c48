// The help manager's contract (the API is api/help.h): help instances,
// the help library reader, and the help window.
//
// - A help instance is an object window (class "#HelpInstance") of the
//   thread that called WinCreateHelpInstance. HM_* messages may be sent to
//   it from any thread; a send from another thread waits while the
//   instance's thread handles it, and meanwhile handles what is sent to the
//   waiting thread, so the two cannot deadlock.
// - The library is read whole when the instance is created (see
//   HelpLibrary.h for its format); it is looked for as LibraryLocator.h
//   says. A library that is missing or unreadable gives HMERR_OPEN_LIB, a
//   malformed one HMERR_INVALID_LIB; either way no instance is made.
// - Context help: associating subclasses the frame, so that WM_HELP
//   reaching the frame (F1 in any of its windows, passed up by default
//   processing) asks the instance for the focus window's help, or, with
//   CMDSRC_MENU (F1 on a highlighted menu item, which the menu sends to the
//   client), for the item's help. The help subtable gives the
//   panel; an id it lacks is offered to the frame's client as
//   HM_HELPSUBITEM_NOT_FOUND, and when the client does not answer TRUE the
//   extended help is shown.
// - One help window per instance (HelpWindow.h), made on first use on the
//   instance's thread and destroyed with the instance.
//
// The folder (a name without an ending: its .h and .cpp):
//   HelpManager.h   this contract
//   HelpInstance    help instances, context help and the Win*Help* calls
//   HelpLibrary     the help library reader (its format is at its top)
//   LibraryLocator  where help libraries are looked for
//   HelpWindow      an instance's help window: title, Back, Index, Contents
//   HelpTextPane    the window's text pane: wrapped paragraphs, links, scrolling
//   PanelLayout     a panel's paragraphs broken into lines, and its links' boxes
#pragma once

#include <string>
#include <vector>

#include "api.h"

namespace helpmgr {

enum class HelpView {
    None,      // nothing shown yet
    Panel,     // a panel's text
    Index,     // the index list
    Contents,  // the list of every panel
};

// What an instance's help window shows, for tests and diagnostics.
struct HelpWindowInfo {
    HWND frame = 0;                  // the help window, 0 before its first use
    bool visible = false;            // shown now
    HelpView view = HelpView::None;  // what it shows (or showed last)
    ULONG panel = 0;                 // the panel id asked for (HelpView::Panel); the using-help panel's
                                     // id, 0 when the library has none and the built-in page is shown
    bool found = false;              // the library has that panel
    std::string title;               // the frame's title text
    std::string panelTitle;          // the panel's title ("Index", "Contents" for the lists)
    LONG focusLink = -1;             // the focused link of the text, or -1
    LONG topLine = 0;                // lines of the text scrolled off the top
    std::vector<RECTL> links;        // each link's first box on the screen, where it is in view (else empty)
    std::vector<std::string> items;  // the list's entries (HelpView::Index, HelpView::Contents)
};

// Asks the instance (on its thread) what its window shows. Any thread.
HelpWindowInfo QueryHelpWindow(HWND instance);

// Tests: look for libraries in these folders only; the default list again
// with UseDefaultLibraryFolders.
void SetLibraryFolders(const std::vector<std::string>& folders);
void UseDefaultLibraryFolders();

}  // namespace helpmgr
