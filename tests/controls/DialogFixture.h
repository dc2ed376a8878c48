// A test dialog on the UI thread: the test template (one control of each
// kind, controls/DialogTestResources.h) loaded modelessly over an owner
// window, with a procedure that writes down what the controls tell it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api.h"
#include "api/testing.h"
#include "controls/DialogHarness.h"
#include "controls/DialogTestResources.h"

namespace dialog_test {

// "COMMAND id source" and "CONTROL id code", in the order heard.
inline MessageLog& Heard() {
    static MessageLog log;
    return log;
}

inline MRESULT RecordingDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_COMMAND:
        Heard().Add("COMMAND " + std::to_string(SHORT1FROMMP(mp1)) + " " + std::to_string(SHORT1FROMMP(mp2)));
        return 0;
    case WM_CONTROL:
        Heard().Add("CONTROL " + std::to_string(SHORT1FROMMP(mp1)) + " " + std::to_string(SHORT2FROMMP(mp1)));
        return 0;
    default: return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}

inline MRESULT PlainOwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The lines of the log that carry this notification from this control.
inline int CountOf(const std::vector<std::string>& lines, USHORT id, USHORT code) {
    std::string wanted = "CONTROL " + std::to_string(id) + " " + std::to_string(code);
    int n = 0;
    for (const std::string& l : lines) n += l == wanted;
    return n;
}

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UiThread::Get().Run([this] {
            RegisterTestResources();
            WinRegisterClass(0, "PlainOwner", PlainOwnerProc, 0, 0);
            owner_ = WinCreateWindow(HWND_DESKTOP, "PlainOwner", "Owner", WS_VISIBLE, 800, 100, 300, 200, 0, HWND_TOP,
                                     7, nullptr, nullptr);
            dialog_ = WinLoadDlg(HWND_DESKTOP, owner_, RecordingDlgProc, 0, TemplateId(), nullptr);
        });
        layer_testing::WaitIdle();
        Heard().Take();
    }
    void TearDown() override {
        UiThread::Get().Run([this] {
            WinDestroyWindow(dialog_);
            WinDestroyWindow(owner_);
        });
        layer_testing::WaitIdle();
    }
    virtual ULONG TemplateId() const { return IDD_TEST; }

    HWND Item(USHORT id) const { return WinWindowFromID(dialog_, id); }
    void Ui(std::function<void()> f) { UiThread::Get().Run(std::move(f)); }
    void Focus(USHORT id) {
        Ui([&] { WinSetFocus(HWND_DESKTOP, Item(id)); });
        layer_testing::WaitIdle();
    }
    ULONG Send(USHORT id, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
        return LONGFROMMR(WinSendMsg(Item(id), msg, mp1, mp2));
    }

    HWND owner_ = 0;   // the window that owns the dialog
    HWND dialog_ = 0;  // the test dialog
};

}  // namespace dialog_test
