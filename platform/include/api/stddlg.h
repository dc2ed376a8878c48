// Standard dialogs: the file dialog, the font dialog and the colour palette.
#pragma once

#include "api/base.h"
#include "api/gpi.h"
#include "api/win.h"

#define CCHMAXPATH 260

// ---- File dialog ---------------------------------------------------------------
#define FDS_CENTER 0x00000001
#define FDS_CUSTOM 0x00000002
#define FDS_FILTERUNION 0x00000004
#define FDS_HELPBUTTON 0x00000008
#define FDS_APPLYBUTTON 0x00000010
#define FDS_PRELOAD_VOLINFO 0x00000020
#define FDS_MODELESS 0x00000040
#define FDS_INCLUDE_EAS 0x00000080
#define FDS_OPEN_DIALOG 0x00000100
#define FDS_SAVEAS_DIALOG 0x00000200
#define FDS_MULTIPLESEL 0x00000400
#define FDS_ENABLEFILELB 0x00000800

// 328 bytes. szFullFile holds the starting path on entry and the chosen
// full path on return.
struct FILEDLG {
    ULONG cbSize;
    ULONG fl;
    ULONG ulUser;
    LONG lReturn;  // DID_OK or DID_CANCEL
    LONG lSRC;     // 0, or an error code of the dialog
    ULONG ulReserved;
    PSZ pszTitle;
    PSZ pszOKButton;
    PFNWP pfnDlgProc;
    CHAR szFullFile[CCHMAXPATH];
    HMODULE hMod;
    USHORT usDlgId;
    SHORT x;
    SHORT y;
    SHORT sEAType;
    ULONG ulFQFCount;
    BYTE reserved[4];
};
static_assert(sizeof(FILEDLG) == 328);
// Returns the dialog frame (a modeless dialog) or TRUE for a modal one
// that ran, 0 when it could not be shown.
HWND WinFileDlg(HWND parent, HWND owner, FILEDLG* dialog);

// ---- Font dialog -----------------------------------------------------------------
#define FNTS_CENTER 0x00000001
#define FNTS_CUSTOM 0x00000002
#define FNTS_OWNERDRAWPREVIEW 0x00000004
#define FNTS_HELPBUTTON 0x00000008
#define FNTS_APPLYBUTTON 0x00000010
#define FNTS_RESETBUTTON 0x00000020
#define FNTS_MODELESS 0x00000040
#define FNTS_INITFROMFATTRS 0x00000080
#define FNTS_BITMAPONLY 0x00000100
#define FNTS_VECTORONLY 0x00000200
#define FNTS_FIXEDWIDTHONLY 0x00000400
#define FNTS_PROPORTIONALONLY 0x00000800
#define FNTS_NOSYNTHESIZEDFONTS 0x00001000

#define DID_FONT_DIALOG 300
#define DID_NAME 301
#define DID_STYLE 302
#define DID_DISPLAY_FILTER 303
#define DID_PRINTER_FILTER 304
#define DID_SIZE 305
#define DID_SAMPLE 306
#define DID_OUTLINE 307
#define DID_UNDERSCORE 308
#define DID_STRIKEOUT 309
#define DID_HELP_BUTTON 310
#define DID_APPLY_BUTTON 311
#define DID_RESET_BUTTON 312
// The font's code page: code page 850, or UTF-8 (1208), in fAttrs.usCodePage.
#define DID_CODEPAGE_850 313
#define DID_CODEPAGE_UTF8 314

// 168 bytes. The dialog keeps a pointer to the record in its QWL_USER
// window word.
struct FONTDLG {
    ULONG cbSize;
    HPS hpsScreen;
    HPS hpsPrinter;
    ULONG ulReserved;
    PSZ pszTitle;
    PSZ pszPreview;
    PSZ pszPtSizeList;
    PFNWP pfnDlgProc;
    PSZ pszFamilyname;  // in and out: the family name, usFamilyBufLen bytes
    FIXED fxPointSize;
    ULONG fl;  // FNTS_*
    ULONG flFlags;
    ULONG flStyle;
    LONG clrFore;
    LONG clrBack;
    ULONG ulUser;
    LONG lReturn;
    LONG lSRC;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lExternalLeading;
    FATTRS fAttrs;
    SHORT sNominalPointSize;
    USHORT usWeight;
    USHORT usWidth;
    USHORT usFamilyBufLen;
};
static_assert(sizeof(FONTDLG) == 168);
HWND WinFontDlg(HWND parent, HWND owner, FONTDLG* dialog);
MRESULT WinDefFontDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- Colour palette ---------------------------------------------------------------
// A small window of colour swatches. Dragging a swatch onto a window and
// releasing sets that window's PP_BACKGROUNDCOLOR (with Ctrl held,
// PP_FOREGROUNDCOLOR). Every frame's system menu opens it.
HWND WinOpenColourPalette(HWND owner);
