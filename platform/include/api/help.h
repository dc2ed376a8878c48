// Help manager: help instances, help libraries and the help window.
#pragma once

#include "api/base.h"
#include "api/win.h"

// 44 bytes of values; on this 64-bit layer the three string pointers make
// the record itself larger, and cb is checked against the layer's size.
struct HELPINIT {
    ULONG cb;
    ULONG ulReturnCode;
    PCSZ pszTutorialName;
    ULONG phtHelpTable;        // 0xFFFF0000 | resource id
    HMODULE hmodHelpTableModule;
    HMODULE hmodAccelActionBarModule;
    ULONG idAccelTable;
    ULONG idActionBar;
    PCSZ pszHelpWindowTitle;
    ULONG fShowPanelId;
    PCSZ pszHelpLibraryName;
};
#define PMHELPTABLE_FROM_ID(id) (0xFFFF0000u | (ULONG)(id))

#define HM_RESOURCEID 0
#define HM_PANELNAME 1

#define HM_DISPLAY_HELP 0x0222       // mp1: panel id (0: help on using help), mp2: HM_RESOURCEID
#define HM_EXT_HELP 0x0223
#define HM_HELP_INDEX 0x0224
#define HM_HELP_CONTENTS 0x0225
#define HM_KEYS_HELP 0x0226
#define HM_DISMISS_WINDOW 0x0227
#define HM_ERROR 0x0228
#define HM_ACTIONBAR_COMMAND 0x0229
#define HM_INFORM 0x022A
#define HM_SET_ACTIVE_WINDOW 0x022B
#define HM_QUERY 0x022C
#define HM_TUTORIAL 0x022D
#define HM_EXT_HELP_UNDEFINED 0x022E
#define HM_HELPSUBITEM_NOT_FOUND 0x022F  // mp1: context, mp2: (topic id, subtopic id)
#define HM_QUERY_KEYS_HELP 0x0230

// Help manager return codes (ulReturnCode).
#define HMERR_NO_ERROR 0
#define HMERR_LOAD_DLL 0x00001001
#define HMERR_OPEN_LIB 0x00001002
#define HMERR_NO_HELP_TABLE 0x00001003
#define HMERR_INVALID_LIB 0x00001004

HWND WinCreateHelpInstance(HAB hab, HELPINIT* init);
BOOL WinAssociateHelpInstance(HWND helpInstance, HWND frame);
BOOL WinDestroyHelpInstance(HWND helpInstance);
HWND WinQueryHelpInstance(HWND hwnd);
