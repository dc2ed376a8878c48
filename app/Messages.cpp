// The message boxes of the viewer: string-table texts by id, and the two
// fatal memory failures, which close the program in the ordinary way.
#include "app/Messages.h"

#include "app/AppState.h"

namespace {

void FatalFailure(const char* text, const char* caption) {
    WinEnablePhysInput(HWND_DESKTOP, TRUE);
    WinMessageBox(HWND_DESKTOP, clientWindow, text, caption, 0, MB_OK | MB_ICONHAND);
    // Also right while the client is still being created: the close then
    // waits in its queue until the message loop runs.
    WinPostMsg(clientWindow, WM_CLOSE, MPFROMLONG(0), MPFROMLONG(0));
}

}  // namespace

ULONG ShowMessage(HWND owner, const char* caption, ULONG id) {
    WinEnablePhysInput(HWND_DESKTOP, TRUE);
    if (owner == NULLHANDLE) owner = clientWindow;
    // Local to the call: the main thread and the Seek thread may both have
    // a box up at once.
    char messageText[160] = {};
    WinLoadString(anchorBlock, 0, id, sizeof messageText, messageText);
    ULONG icon = static_cast<USHORT>(id) < 10 ? MB_ICONASTERISK : MB_ICONHAND;
    return WinMessageBox(HWND_DESKTOP, owner, messageText, caption != nullptr ? caption : "", 0, MB_OK | icon);
}

void FatalAllocateFailure() { FatalFailure("Memory allocate Failed! Exit", "FATAL Error 31"); }

void FatalCommitFailure() { FatalFailure("Memory commit Failed! Exit", "FATAL Error 32"); }
