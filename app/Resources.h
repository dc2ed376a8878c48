// The program's resources: icon 1, menu 1, accelerator table 1, the
// string table, dialog templates 3100, 3200 and 3800, help table 4000 and
// its subtable 4001, as compiled tables registered with the layer.
#pragma once

#include "api.h"

// Commands (menu item ids).
enum : USHORT {
    IDM_FILE = 2000,
    IDM_OPEN = 2001,
    IDM_EXIT = 2002,
    IDM_SEARCH = 2100,
    IDM_OPTIONS = 2200,
    IDM_LINENUMBERS = 2201,
    IDM_FONTS = 2202,
    IDM_STATISTICS = 2203,
    IDM_HEX = 2300,
    IDM_ASCII = 2400,
    IDM_HELP = 2800,
    IDM_HELPINDEX = 2801,
    IDM_GENERALHELP = 2802,
    IDM_USINGHELP = 2803,
    IDM_KEYSHELP = 2804,
    IDM_PRODUCTINFO = 2809,
};

// Dialogs and their controls.
enum : USHORT {
    IDD_STATISTICS = 3100,
    IDC_STAT_FILENAME = 3101,
    IDC_STAT_ACTUAL = 3102,
    IDC_STAT_ALLOCATED = 3103,
    IDC_STAT_MODE = 3104,
    IDC_STAT_HELP = 3105,
    IDC_STAT_VERSION = 3106,
    IDD_SEEK = 3200,
    IDC_SEEK_HOME = 3201,
    IDC_SEEK_HELP = 3202,
    IDC_SEEK_ENTRY = 3203,
    IDC_SEEK_HEX = 3204,
    IDC_SEEK_ASCII = 3205,
    IDC_SEEK_NOCASE = 3206,
    IDC_SEEK_FOUND = 3207,
    IDD_ABOUT = 3800,
    IDC_ABOUT_UPPER = 3802,
    IDC_ABOUT_LOWER = 3803,
    IDC_ABOUT_VERSION = 3804,
};

enum : USHORT {
    ID_RESOURCES = 1,  // icon, menu and accelerator table
    ID_HELPTABLE = 4000,
    ID_HELPSUBTABLE = 4001,
};

void RegisterProgramResources();
