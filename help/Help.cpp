// Help integration: the help instance is created lazily, on the main
// thread; a request from the Seek thread reaches the main thread through a
// cross-thread send of UM_ENSURE_HELP, during which the Seek thread waits.
#include "help/Help.h"

#include <cstring>

#include "app/AppState.h"
#include "app/Messages.h"
#include "app/Resources.h"

std::atomic<HWND> helpInstance{0};
std::atomic<bool> helpCreated{false};
HELPINIT helpInit = {};

namespace {

constexpr ULONG kHelpInitSize = 44;

void FillHelpInit() {
    std::memset(&helpInit, 0, sizeof helpInit);
    helpInit.cb = kHelpInitSize;
    helpInit.ulReturnCode = 0;
    helpInit.pszTutorialName = nullptr;
    helpInit.phtHelpTable = PMHELPTABLE_FROM_ID(ID_HELPTABLE);
    helpInit.hmodHelpTableModule = 0;
    helpInit.hmodAccelActionBarModule = 0;
    helpInit.idAccelTable = 0;
    helpInit.idActionBar = 0;
    helpInit.pszHelpWindowTitle = "MOXT II Help";
    helpInit.fShowPanelId = 0;
    helpInit.pszHelpLibraryName = "moxtii.hlp";
}

// A half-made instance is dropped at once rather than left for the next
// attempt to overwrite: nothing else would ever destroy it.
void DropInstance(HWND instance) {
    if (instance) WinDestroyHelpInstance(instance);
    helpInstance = 0;
}

}  // namespace

void SendHelpMessage(ULONG message, MPARAM mp1, MPARAM mp2) {
    if (!helpCreated) WinSendMsg(clientWindow, UM_ENSURE_HELP, 0, 0);
    HWND instance = helpInstance;
    if (instance) WinSendMsg(instance, message, mp1, mp2);
}

BOOL CreateHelp() {
    FillHelpInit();
    HWND instance = WinCreateHelpInstance(anchorBlock, &helpInit);
    helpInstance = instance;
    if (!instance || helpInit.ulReturnCode != 0) {
        DropInstance(instance);
        ShowMessage(clientWindow, "moxtii.hlp", 12);
        return 0;
    }
    if (!WinAssociateHelpInstance(instance, frameWindow)) {
        DropInstance(instance);
        ShowMessage(clientWindow, "KEBO.EXE", 25);
        return 0;
    }
    return 1;
}

void DestroyHelp() {
    HWND instance = helpInstance;
    if (instance) WinDestroyHelpInstance(instance);
    helpInstance = 0;
    helpCreated = false;
}
