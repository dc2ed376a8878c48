#include "help/InfoDialogs.h"

const char versionText[] = "V2.00.12.C.5F";

MRESULT StatisticsDlgProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) { return WinDefDlgProc(dialog, message, mp1, mp2); }
MRESULT AboutDlgProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) { return WinDefDlgProc(dialog, message, mp1, mp2); }
