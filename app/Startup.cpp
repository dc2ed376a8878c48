// Start-up: record the command-line file, reset the view, join the window
// layer, create the frame with its client, show it, ask for a rescale, run
// the message loop; then stop the Seek dialog and take everything down.
#include "app/Startup.h"

#include <cstdio>
#include <cstring>

#include "api.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/Messages.h"
#include "app/Resources.h"
#include "search/SeekDialog.h"
#include "view/ViewState.h"

namespace {

constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                              FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;
static_assert(kFrameFlags == 0x4CFF);

}  // namespace

int MoxtMain(int argc, char** argv) {
    fileName[0] = 0;
    fileOnCommandLine = false;
    // A path that does not fit is refused rather than cut into another path.
    bool argumentTooLong = false;
    const char* argument = nullptr;
    if (argc > 1) {
        argument = argv[1];
        if (std::strlen(argument) < sizeof fileName) {
            std::strcpy(fileName, argument);
            fileOnCommandLine = true;
        } else {
            argumentTooLong = true;
        }
    }
    ResetView();
    ViewState.maxColumn = 511;
    RepaintPending = true;

    anchorBlock = WinInitialize(0);
    if (!anchorBlock) {
        std::fprintf(stderr, "moxtii: cannot open a display (is DISPLAY set?)\n");
        return 1;
    }
    messageQueue = WinCreateMsgQueue(anchorBlock, 0);
    RegisterProgramResources();
    WinRegisterClass(anchorBlock, "CLIENT", MainDlgProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0);
    BuildWindowTitle(fileName);
    ULONG flags = kFrameFlags;
    frameWindow = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "CLIENT", windowTitle, 0, 0, 1, &clientWindow);
    if (!frameWindow) {
        std::fprintf(stderr, "moxtii: cannot create the main window\n");
        WinDestroyMsgQueue(messageQueue);
        WinTerminate(anchorBlock);
        return 1;
    }
    WinShowWindow(frameWindow, TRUE);
    if (argumentTooLong) ShowMessage(clientWindow, argument, 21);
    WinPostMsg(clientWindow, UM_RESCALE, 0, 0);

    QMSG message;
    while (WinGetMsg(anchorBlock, &message, 0, 0, 0)) WinDispatchMsg(anchorBlock, &message);

    StopSeekDialog();
    WinDestroyWindow(frameWindow);
    frameWindow = 0;
    clientWindow = 0;
    WinDestroyMsgQueue(messageQueue);
    WinTerminate(anchorBlock);
    return 0;
}
