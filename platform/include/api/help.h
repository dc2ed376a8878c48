// Help manager: help instances, help libraries and the help window.
//
// A help instance is an object window of the thread that creates it; every
// HM_* message is sent to it, from any thread (a send from another thread
// is handled on the instance's thread). One help window per instance, made
// on first use and reused; it closes with Esc.
#pragma once

#include "api/base.h"
#include "api/win.h"

// The record holds 44 bytes of values; on this 64-bit layer the three
// string pointers make it larger. cb may be 44 or sizeof(HELPINIT).
struct HELPINIT {
    ULONG cb;
    ULONG ulReturnCode;    // out: HMERR_*
    PCSZ pszTutorialName;  // not supported here: ignored
    ULONG phtHelpTable;    // 0xFFFF0000 | resource id of the help table
    HMODULE hmodHelpTableModule;
    HMODULE hmodAccelActionBarModule;
    ULONG idAccelTable;
    ULONG idActionBar;
    PCSZ pszHelpWindowTitle;  // the help window's title
    ULONG fShowPanelId;       // nonzero: the title also names the panel id
    PCSZ pszHelpLibraryName;  // a file name, looked up in the library folders, or a path
};
#define PMHELPTABLE_FROM_ID(id) (0xFFFF0000u | (ULONG)(id))

// mp2 of HM_DISPLAY_HELP.
#define HM_RESOURCEID 0
#define HM_PANELNAME 1

#define HM_DISPLAY_HELP 0x0222    // mp1: panel id (0: help on using help), mp2: HM_RESOURCEID; result HMERR_*
#define HM_EXT_HELP 0x0223        // the associated frame's extended-help panel
#define HM_HELP_INDEX 0x0224      // the index
#define HM_HELP_CONTENTS 0x0225   // the list of every panel
#define HM_KEYS_HELP 0x0226       // asks the frame's client with HM_QUERY_KEYS_HELP, shows its answer
#define HM_DISMISS_WINDOW 0x0227  // closes the help window
#define HM_ERROR 0x0228           // to the frame's client: mp1 an HMERR_* code
#define HM_ACTIONBAR_COMMAND 0x0229
#define HM_INFORM 0x022A
#define HM_SET_ACTIVE_WINDOW 0x022B
#define HM_QUERY 0x022C
#define HM_TUTORIAL 0x022D
#define HM_EXT_HELP_UNDEFINED 0x022E  // to the frame's client: the table names no extended help
#define HM_HELPSUBITEM_NOT_FOUND \
    0x022F                         // to the frame's client: mp1 HLPM_*, mp2 (topic id, subtopic id); TRUE: handled
#define HM_QUERY_KEYS_HELP 0x0230  // to the frame's client: answer the keys-help panel id

// mp1 of HM_HELPSUBITEM_NOT_FOUND: where the request came from.
#define HLPM_FRAME ((USHORT)-1)
#define HLPM_WINDOW ((USHORT)-2)
#define HLPM_MENU ((USHORT)-3)

// Help manager return codes (ulReturnCode, and results of HM_DISPLAY_HELP).
#define HMERR_NO_ERROR 0
#define HMERR_LOAD_DLL 0x00001001
#define HMERR_OPEN_LIB 0x00001002       // the library was not found or cannot be read
#define HMERR_NO_HELP_TABLE 0x00001003  // the help table resource is missing
#define HMERR_INVALID_LIB 0x00001004    // the library is malformed
#define HMERR_INVALID_INIT 0x00001005   // a HELPINIT shorter than 44 bytes
#define HMERR_NO_PANEL 0x00001006       // the library lacks the panel asked for
#define HMERR_NO_QUEUE 0x00001007       // the calling thread has no message queue

// Null with init->ulReturnCode nonzero when the library or the help table
// cannot be had; the instance belongs to the calling thread.
HWND WinCreateHelpInstance(HAB hab, HELPINIT* init);
// Ties the instance to a frame: the help table's entry for the frame's id
// (or, when the table has no entry of that id, its first entry) gives the
// subtable for context help and the extended-help panel. FALSE when the
// table has no usable entry.
BOOL WinAssociateHelpInstance(HWND helpInstance, HWND frame);
BOOL WinDestroyHelpInstance(HWND helpInstance);
// The instance associated with hwnd's frame (hwnd or a parent or owner).
HWND WinQueryHelpInstance(HWND hwnd);
