// Helpers of the standard dialogs' tests, on the layer thread of
// support/UiThread.h.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "api.h"
#include "api/testing.h"
#include "support/UiThread.h"

namespace stddlgtest {

using testsupport::UiThread;

// The centre of a window, on the screen.
inline POINTL ScreenCentre(HWND hwnd) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

// A real click of mouse button 1 in the middle of a window.
inline void ClickOn(HWND hwnd) {
    POINTL p = ScreenCentre(hwnd);
    layer_testing::Click(p.x, p.y);
    layer_testing::WaitIdle();
}

// A visible frame with a title bar, a system menu and a size border, made
// on the thread at x, y, cx by cy: a window a dialog is opened from.
inline HWND MakeOwnerFrame(UiThread& ui, LONG x, LONG y, LONG cx, LONG cy) {
    HWND frame = 0;
    ui.Run([&] {
        static std::once_flag registered;
        std::call_once(registered, [] { WinRegisterClass(0, "StdDlgTestOwner", WinDefWindowProc, 0, 0); });
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        HWND client = 0;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "StdDlgTestOwner", "Owner", 0, 0, 0, &client);
        WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    });
    layer_testing::WaitIdle();
    return frame;
}

inline std::string ListItemText(HWND dialog, USHORT listId, LONG index) {
    char text[128] = {};
    WinSendDlgItemMsg(dialog, listId, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(index), sizeof text),
                      MPFROMP(text));
    return text;
}

inline std::string SelectedText(HWND dialog, USHORT listId) {
    LONG index = static_cast<SHORT>(SHORT1FROMMR(
        WinSendDlgItemMsg(dialog, listId, LM_QUERYSELECTION, MPFROMLONG(static_cast<ULONG>(LIT_FIRST)), 0)));
    return index < 0 ? std::string() : ListItemText(dialog, listId, index);
}

inline std::vector<std::string> ListItems(HWND dialog, USHORT listId) {
    std::vector<std::string> items;
    LONG n = static_cast<LONG>(LONGFROMMR(WinSendDlgItemMsg(dialog, listId, LM_QUERYITEMCOUNT, 0, 0)));
    for (LONG i = 0; i < n; ++i) items.push_back(ListItemText(dialog, listId, i));
    return items;
}

// Selects the item with this text, as a click on it would; false when the
// list has no such item.
inline bool SelectItem(HWND dialog, USHORT listId, const std::string& text) {
    std::vector<std::string> items = ListItems(dialog, listId);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] != text) continue;
        WinSendDlgItemMsg(dialog, listId, LM_SELECTITEM, MPFROMLONG(static_cast<ULONG>(i)), MPFROMLONG(TRUE));
        layer_testing::WaitIdle();
        return true;
    }
    return false;
}

// The directory for snapshots that a person looks at.
inline std::string SnapshotPath(const std::string& name) { return std::string(MOXTII_BINARY_DIR) + "/" + name; }

}  // namespace stddlgtest
