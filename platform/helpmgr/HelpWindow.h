// The help window of one help instance: a top-level frame titled with the
// instance's help window title (what it shows when there is none; the
// panel id added when asked for), with Back, Index and Contents
// buttons, the panel's title, and either the panel's text (a HelpTextPane)
// or a list (the index, or every panel in the library's order).
//
// Made on first use and reused; closing (Esc, the system menu, the
// desktop's close button) only hides it, and gives the activation back to
// the window that was active before it was shown. Back returns to what was
// shown before (a panel at the line it was scrolled to, or a list at its
// selection). Keys the pane or the list do not use: Esc closes, Backspace
// or Alt+Left goes back, Alt+I the index, Alt+C the contents, F1 the help
// on using help, Tab from a button back to the text or list.
//
// Threads: everything runs on the thread of the instance that owns it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api.h"
#include "helpmgr/HelpLibrary.h"
#include "helpmgr/HelpManager.h"

namespace helpmgr {

class HelpTextPane;

class HelpWindow {
public:
    HelpWindow(const HelpLibrary* library, std::string title, bool showPanelId);
    ~HelpWindow();
    HelpWindow(const HelpWindow&) = delete;
    HelpWindow& operator=(const HelpWindow&) = delete;

    static void RegisterClasses();

    // Each shows the window (made if need be), activates it and records
    // what it showed before for Back. False when the library lacks the panel
    // (a page saying so is shown instead).
    bool ShowPanel(USHORT id);
    void ShowUsingHelp();
    void ShowIndex();
    void ShowContents();
    void Back();
    // Hides the window.
    void Close();
    // The window it belongs to (the application's frame): the help window
    // stays above it.
    void SetOwner(HWND owner);

    HelpWindowInfo Info() const;

private:
    struct Place {
        HelpView view = HelpView::None;  // what was shown
        const Panel* panel = nullptr;    // the panel (HelpView::Panel)
        USHORT panelId = 0;              // the id asked for
        LONG position = 0;               // the text's top line or the list's selection
    };

    static MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    static MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    MRESULT HandleClient(ULONG msg, MPARAM mp1, MPARAM mp2);

    bool EnsureWindows();
    void Forget();
    void Go(const Place& place, bool remember);
    void Present(const Place& place);
    void FillList(HelpView view);
    void OpenListSelection();
    void Layout();
    void Raise();
    bool Key(USHORT flags, USHORT vk, USHORT ch);
    std::string TitleFor(const Place& place) const;
    const Panel* MissingPanel(USHORT id);

    const HelpLibrary* library_;                   // the instance's library
    std::string title_;                            // pszHelpWindowTitle
    bool showPanelId_;                             // fShowPanelId: the title names the panel id
    HWND frame_ = 0;                               // the help window's frame, 0 until first use
    HWND client_ = 0;                              // its client
    HWND titlePane_ = 0;                           // the panel's title above the text
    HWND back_ = 0;                                // the Back button
    HWND index_ = 0;                               // the Index button
    HWND contents_ = 0;                            // the Contents button
    HWND list_ = 0;                                // the list of the index and the contents
    HelpTextPane* pane_ = nullptr;                 // the text (owned by its window)
    bool placed_ = false;                          // the frame has had its first size and place
    HWND previousActive_ = 0;                      // active before the window was shown
    HWND owner_ = 0;                               // the frame it belongs to, 0 for none
    Place current_;                                // what is shown
    std::vector<Place> history_;                   // what was shown before, latest last
    std::vector<std::unique_ptr<Panel>> missing_;  // pages made for panels the library lacks
};

}  // namespace helpmgr
