// The resources as compiled tables. Texts are code page 850; "~" marks a
// mnemonic and a tab separates an item from its shortcut text.
#include "app/Resources.h"

#include <iterator>

namespace {

// The resource tables keep their own layout, one record to a line.
// clang-format off
// ---- Menu 1 -------------------------------------------------------------------
constexpr USHORT kNone = 0xFFFF;

// Each row gives id, style, attributes, text and submenu. The text after the tab is only displayed
// and binds no key.
const MENUITEMDEF fileItems[] = {
    {IDM_OPEN, MIS_TEXT, 0, "~Open File\tALT+O", nullptr},
    {IDM_EXIT, MIS_TEXT, 0, "~Close and Exit\tALT+C", nullptr},
};
// The count comes from the array, so a new row needs no other change here. Submenus are defined
// before the action bar, which points to them.
const MENUDEF fileMenu = {IDM_FILE, 850, std::size(fileItems), fileItems};

// Line Numbers starts unchecked; SetLineNumbersCheck finds it by its id and sets the mark from the
// view state at run time.
const MENUITEMDEF optionItems[] = {
    {IDM_LINENUMBERS, MIS_TEXT, 0, "~Line Numbers\tALT+L", nullptr},
    {IDM_FONTS, MIS_TEXT, 0, "Fon~ts...\tALT+T", nullptr},
    {IDM_STATISTICS, MIS_TEXT, 0, "Stat~istics...\tALT+I", nullptr},
};
const MENUDEF optionMenu = {IDM_OPTIONS, 850, std::size(optionItems), optionItems};

// PrepareMenu disables the first four when there is no help instance; Product Information stays
// available because it opens a dialog of its own. The separator has no id to address and is
// disabled, so it cannot be chosen.
const MENUITEMDEF helpItems[] = {
    {IDM_HELPINDEX, MIS_TEXT, 0, "~Help index", nullptr},
    {IDM_GENERALHELP, MIS_TEXT, 0, "~General help", nullptr},
    {IDM_USINGHELP, MIS_TEXT, 0, "~Using help", nullptr},
    {IDM_KEYSHELP, MIS_TEXT, 0, "~Keys help", nullptr},
    {kNone, MIS_SEPARATOR, MIA_DISABLED, nullptr, nullptr},
    {IDM_PRODUCTINFO, MIS_TEXT, 0, "~Product Information", nullptr},
};
const MENUDEF helpMenu = {IDM_HELP, 850, std::size(helpItems), helpItems};

// Rows with MIS_SUBMENU need a menu in the last field. Search, ASCII and HEX have none and send
// their command straight from the bar.
const MENUITEMDEF actionBarItems[] = {
    {IDM_FILE, MIS_TEXT | MIS_SUBMENU, 0, "~File", &fileMenu},
    {IDM_SEARCH, MIS_TEXT, 0, "~Search...", nullptr},
    {IDM_OPTIONS, MIS_TEXT | MIS_SUBMENU, 0, "~Options", &optionMenu},
    {IDM_ASCII, MIS_TEXT, 0, "~ASCII", nullptr},
    {IDM_HEX, MIS_TEXT, 0, "HE~X", nullptr},
    {IDM_HELP, MIS_TEXT | MIS_SUBMENU, 0, "~Help", &helpMenu},
};
// MoxtMain gives WinCreateStdWindow the single resource id 1 for both the menu and the icon, so
// this id must stay equal to the icon's.
const MENUDEF actionBar = {ID_RESOURCES, 850, std::size(actionBarItems), actionBarItems};
const MENUDEF* const menus[] = {&actionBar};

// ---- Accelerator table 1 (present, never attached) -------------------------------
constexpr USHORT kAltChar = AF_CHAR | AF_ALT;
// AF_CHAR compares the character itself, so 'A' and 'a' differ and each command needs two rows:
// nine letters make 18 entries. A changed letter should also be changed in the menu text.
const ACCELDEF accelEntries[] = {
    {kAltChar, 'A', IDM_ASCII}, {kAltChar, 'a', IDM_ASCII},       {kAltChar, 'C', IDM_EXIT},
    {kAltChar, 'c', IDM_EXIT},  {kAltChar, 'H', IDM_HELP},        {kAltChar, 'h', IDM_HELP},
    {kAltChar, 'I', IDM_STATISTICS}, {kAltChar, 'i', IDM_STATISTICS}, {kAltChar, 'L', IDM_LINENUMBERS},
    {kAltChar, 'l', IDM_LINENUMBERS}, {kAltChar, 'O', IDM_OPEN},  {kAltChar, 'o', IDM_OPEN},
    {kAltChar, 'S', IDM_SEARCH}, {kAltChar, 's', IDM_SEARCH},     {kAltChar, 'T', IDM_FONTS},
    {kAltChar, 't', IDM_FONTS}, {kAltChar, 'X', IDM_HEX},         {kAltChar, 'x', IDM_HEX},
};
// The frame would take this table only with FCF_ACCELTABLE, which kFrameFlags in Startup.cpp does
// not contain.
const ACCELTABLEDEF accelTable = {ID_RESOURCES, 850, std::size(accelEntries), accelEntries};
const ACCELTABLEDEF* const accelTables[] = {&accelTable};

// ---- Strings ------------------------------------------------------------------------
const STRINGDEF strings[] = {
    {1, "Moxt II"},
    {2, "MOXTII - "},
    {8, "Warning 08 String Not Found - Next search from 0"},
    {12, "Error 12 Cannot find Help"},
    {19, "Error 19 Not A Hex Number, try again"},
    {21, "Error 21 Cannot open File"},
    {22, "Error 22 Cannot load File"},
    {25, "Error 25 Help Panel(s) Not Found"},
    {41, "PANIC 41 ALMOST OUT OF MEMORY"},
};

// ---- Dialog templates ------------------------------------------------------------------
constexpr ULONG kDialogFrame = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;
// Each control must carry WS_VISIBLE itself; without it the dialog would open with that control
// hidden.
constexpr ULONG kItem = WS_VISIBLE;

// Colours are 0xRRGGBB. An item row states the number of its parameters by hand just before the
// array, so a parameter added here must be counted in each row that uses the array.
const PRESPARAMDEF ppBlack[] = {{PP_FOREGROUNDCOLOR, 0x000000, nullptr}};
const PRESPARAMDEF ppGreen[] = {{PP_FOREGROUNDCOLOR, 0x008000, nullptr}};
const PRESPARAMDEF ppDarkRed[] = {{PP_FOREGROUNDCOLOR, 0x600000, nullptr}};
// Two parameters, so its item row says 2. A font is written as point size, dot and face name:
// "8.Helvetica" is 8 point.
const PRESPARAMDEF ppFileName[] = {{PP_FOREGROUNDCOLOR, 0x000000, nullptr}, {PP_FONTNAMESIZE, 0, "8.Helvetica"}};
// PP_FOREGROUNDCOLORINDEX takes a CLR_ index, not an RGB value as PP_FOREGROUNDCOLOR does; the two
// must not be mixed.
const PRESPARAMDEF ppVersion[] = {{PP_FONTNAMESIZE, 0, "12.Tms Rmn Bold Italic"}, {PP_FOREGROUNDCOLORINDEX, CLR_RED, nullptr}};
const PRESPARAMDEF ppProduct[] = {{PP_FONTNAMESIZE, 0, "12.Times New Roman Bold"}, {PP_FOREGROUNDCOLORINDEX, CLR_RED, nullptr}};

// The four numbers are x, y, width and height in dialog units, with y growing upwards from the
// bottom. The Filesize box starts at 32 and is 30 high, so it ends at 62, encloses the size rows
// at 36 and 44, and stays below the file name at 64. Labels that no code addresses share kNone; a
// text to be changed at run time needs an id of its own.
const DLGITEMDEF statisticsItems[] = {
    {WC_BUTTON, "Ok", kItem | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 6, 4, 40, 14, DID_OK, 0, nullptr},
    {WC_BUTTON, "Help", kItem | WS_TABSTOP | BS_PUSHBUTTON, 49, 4, 40, 14, IDC_STAT_HELP, 0, nullptr},
    {WC_STATIC, "Filename", kItem | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP, 6, 64, 138, 8, IDC_STAT_FILENAME, 2, ppFileName},
    {WC_STATIC, "Filesize", kItem | WS_GROUP | SS_GROUPBOX, 6, 32, 135, 30, kNone, 0, nullptr},
    {WC_STATIC, "Actual size =", kItem | WS_GROUP | SS_TEXT | DT_RIGHT | DT_TOP, 10, 44, 68, 8, kNone, 1, ppGreen},
    {WC_STATIC, "0x00000000", kItem | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP, 84, 44, 46, 8, IDC_STAT_ACTUAL, 1, ppBlack},
    {WC_STATIC, "Allocated size =", kItem | WS_GROUP | SS_TEXT | DT_RIGHT | DT_TOP, 10, 36, 68, 8, kNone, 1, ppGreen},
    {WC_STATIC, "0x00000000", kItem | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP, 84, 36, 49, 8, IDC_STAT_ALLOCATED, 1, ppBlack},
    {WC_STATIC, "Version", kItem | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP, 6, 20, 80, 8, IDC_STAT_VERSION, 1, ppDarkRed},
    {WC_STATIC, "Dspm", kItem | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP, 100, 20, 46, 8, IDC_STAT_MODE, 1, ppBlack},
};
// The size must hold the items: the mode text ends at 100 + 46 = 146, inside the width of 148.
const DLGTEMPLATEDEF statisticsDialog = {IDD_STATISTICS, "Statistics", FCF_TITLEBAR, kDialogFrame, 119, 36, 148, 76, 850,
                                         std::size(statisticsItems), statisticsItems};

// Order matters: the radio buttons form one group from the WS_GROUP on Hexadecimal to the next one
// on Found, and checking one clears the others in that group. A WS_GROUP item put between them
// would split the choice. Hexadecimal is listed first but stands lowest, at y 22. The
// case-sensitive row reaches x 109, past the Found box's left edge at 98, which works only because
// it starts at y 42, above the box's top at 41.
const DLGITEMDEF seekItems[] = {
    {WC_BUTTON, "Home", kItem | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 6, 4, 40, 14, IDC_SEEK_HOME, 0, nullptr},
    {WC_BUTTON, "Find", kItem | WS_TABSTOP | BS_PUSHBUTTON, 49, 4, 40, 14, DID_OK, 0, nullptr},
    {WC_BUTTON, "Done", kItem | WS_TABSTOP | BS_PUSHBUTTON, 92, 4, 40, 14, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "Help", kItem | WS_TABSTOP | BS_PUSHBUTTON, 135, 4, 40, 14, IDC_SEEK_HELP, 0, nullptr},
    {WC_ENTRYFIELD, "", kItem | WS_TABSTOP | ES_AUTOSCROLL | ES_MARGIN, 8, 56, 164, 8, IDC_SEEK_ENTRY, 0, nullptr},
    {WC_BUTTON, "Hexadecimal", kItem | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 7, 22, 80, 10, IDC_SEEK_HEX, 0, nullptr},
    {WC_BUTTON, "ASCII - no case", kItem | WS_TABSTOP | BS_AUTORADIOBUTTON, 7, 32, 80, 10, IDC_SEEK_NOCASE, 0, nullptr},
    {WC_BUTTON, "ASCII - case sensitive", kItem | WS_TABSTOP | BS_AUTORADIOBUTTON, 7, 42, 102, 10, IDC_SEEK_ASCII, 0, nullptr},
    {WC_STATIC, "Found", kItem | WS_GROUP | SS_GROUPBOX, 98, 24, 76, 17, kNone, 0, nullptr},
    {WC_STATIC, "None", kItem | WS_GROUP | SS_TEXT | DT_CENTER | DT_VCENTER, 105, 26, 60, 8, IDC_SEEK_FOUND, 1, ppBlack},
};
// The Help button ends at 135 + 40 = 175 and the entry field at 56 + 8 = 64, both inside 180 by
// 70.
const DLGTEMPLATEDEF seekDialog = {IDD_SEEK, "Seek", FCF_TITLEBAR, kDialogFrame, 87, 39, 180, 70, 850,
                                   std::size(seekItems), seekItems};

// An SS_ICON item takes its picture from its text: "#1" means icon resource 1, so it follows
// ID_RESOURCES. The product name at y 116 stands above the version at 106, although it is listed
// after it. The empty texts have ids so that they can be filled at run time.
const DLGITEMDEF aboutItems[] = {
    {WC_STATIC, "", kItem | SS_TEXT | DT_LEFT | DT_TOP, 8, 106, 150, 20, IDC_ABOUT_UPPER, 0, nullptr},
    {WC_STATIC, "#1", kItem | WS_GROUP | SS_ICON, 12, 108, 20, 16, DID_OK, 0, nullptr},
    {WC_STATIC, "Version 2.00", kItem | WS_GROUP | SS_TEXT | DT_CENTER | DT_TOP, 40, 106, 81, 10, kNone, 2, ppVersion},
    {WC_STATIC, "MOXT ViewerII", kItem | WS_GROUP | SS_TEXT | DT_CENTER | DT_TOP, 40, 116, 81, 10, kNone, 2, ppProduct},
    {WC_STATIC, "", kItem | SS_TEXT | DT_LEFT | DT_TOP, 8, 66, 150, 36, IDC_ABOUT_LOWER, 0, nullptr},
    {WC_STATIC, "", kItem | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP, 8, 16, 152, 8, IDC_ABOUT_VERSION, 0, nullptr},
    {WC_BUTTON, "Done", kItem | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 62, 4, 40, 14, DID_OK, 0, nullptr},
};
// FS_SCREENALIGN places this dialog relative to the screen; the other two lack it and are placed
// relative to their owner window.
const DLGTEMPLATEDEF aboutDialog = {IDD_ABOUT, "Product Information", FCF_TITLEBAR,
                                    WS_VISIBLE | WS_CLIPSIBLINGS | FS_BORDER | FS_SCREENALIGN, 96, 64, 166, 130, 850,
                                    std::size(aboutItems), aboutItems};

// WinDlgBox names a dialog by its id, so a new template must be added to this list before it can
// be opened.
const DLGTEMPLATEDEF* const dialogs[] = {&statisticsDialog, &seekDialog, &aboutDialog};

// ---- Help tables ---------------------------------------------------------------------------
const HELPTABLEENTRY helpTableEntries[] = {{ID_RESOURCES, ID_HELPSUBTABLE, 1}};
// Its one entry ties window id 1, which the frame gets from the resource id given at its creation,
// to the subtable and to panel 1 for general help.
const HELPTABLEDEF helpTable = {ID_HELPTABLE, std::size(helpTableEntries), helpTableEntries};
const HELPTABLEDEF* const helpTables[] = {&helpTable};

// Pairs of menu item id and help panel, closed by a single 0. Several items may share a panel, as
// Open, HEX and ASCII share 11. Panels 60 and 61 are also written as numbers in MainDlgProc, so a
// renumbering must reach both places.
const USHORT helpSubTableWords[] = {
    IDM_FILE, 10, IDM_OPEN, 11, IDM_EXIT, 12, IDM_SEARCH, 20, IDM_OPTIONS, 30, IDM_FONTS, 31,
    IDM_LINENUMBERS, 32, IDM_STATISTICS, 33, IDM_HEX, 11, IDM_ASCII, 11, IDM_HELP, 60, IDM_KEYSHELP, 61,
    0,
};
// The 2 is the number of words in an entry. The closing 0 is not counted: 25 words give (25 - 1) /
// 2 = 12 entries.
const HELPSUBTABLEDEF helpSubTable = {ID_HELPSUBTABLE, 2, (std::size(helpSubTableWords) - 1) / 2, helpSubTableWords};
const HELPSUBTABLEDEF* const helpSubTables[] = {&helpSubTable};

// ---- Icon 1: a page with a magnifier over it ----------------------------------------------
const char* const iconRows[] = {
    "................................",
    "....kkkkkkkkkkkkkkkkkk..........",
    "....kwwwwwwwwwwwwwwwwkk.........",
    "....kwwwwwwwwwwwwwwwwkwk........",
    "....kwbbbbbbbbbbwwwwwkwwk.......",
    "....kwwwwwwwwwwwwwwwwkkkkk......",
    "....kwbbbbbbbbbbbbbbwwwwwk......",
    "....kwwwwwwwwwwwwwwwwwwwwk......",
    "....kwbbbbbbbbwwwwwwwwwwwk......",
    "....kwwwwwwwwwkkkkkwwwwwwk......",
    "....kwbbbbbbkkcccccckwwwwk......",
    "....kwwwwwwkccccccccckwwwk......",
    "....kwbbbbkccwwcccccckwwwk......",
    "....kwwwwwkcwwcccccccckwwk......",
    "....kwbbbkcccwcccccccckwwk......",
    "....kwwwwkcccccccccccckwwk......",
    "....kwbbbkcccccccccccckwwk......",
    "....kwwwwwkccccccccccckwwk......",
    "....kwbbbbkccccccccckkwwwk......",
    "....kwwwwwwkccccccckkkwwwk......",
    "....kwbbbbbbkkkkkkkwwkkkwk......",
    "....kwwwwwwwwwwwwwwwwwkkkk......",
    "....kwbbbbbbbbbbbbwwwwwkkkk.....",
    "....kwwwwwwwwwwwwwwwwwwwkkkk....",
    "....kwbbbbbbbbbbbbbbbwwwwkkkk...",
    "....kwwwwwwwwwwwwwwwwwwwwwkkkk..",
    "....kwbbbbbbbbbbbwwwwwwwwwwkkk..",
    "....kwwwwwwwwwwwwwwwwwwwwwwwkk..",
    "....kwwwwwwwwwwwwwwwwwwwwk......",
    "....kkkkkkkkkkkkkkkkkkkkkk......",
    "................................",
    "................................",
};
// Each character used in the rows above needs an entry here. The top byte is the opacity: 00 lets
// the background through, FF covers it.
const ICONPALETTEENTRY iconPalette[] = {
    {'.', 0x00000000},  // transparent
    {'k', 0xFF202020},  // outline
    {'w', 0xFFFFFFFF},  // paper
    {'b', 0xFF7090C0},  // lines of text
    {'c', 0xFFB8E0F8},  // the lens
};
// Width and height are given by hand, so the picture must keep 32 rows of 32 characters, or these
// numbers must change with it.
const ICONDEF icon = {ID_RESOURCES, 32, 32, iconRows, std::size(iconPalette), iconPalette};
const ICONDEF* const icons[] = {&icon};

// Each list is followed by its own count, in the order of the fields of RESOURCETABLE; a list
// swapped with another's count would be read to the wrong length.
const RESOURCETABLE resources = {
    menus,       std::size(menus),       strings,       std::size(strings),       accelTables, std::size(accelTables),
    dialogs,     std::size(dialogs),     helpTables,    std::size(helpTables),    helpSubTables, std::size(helpSubTables),
    icons,       std::size(icons),
};

// clang-format on
}  // namespace

// Must run before the first use of a resource: MoxtMain calls it ahead of BuildWindowTitle, which
// loads string 1 or 2, and of the frame's creation, which needs the menu and icon. The tables are
// static, so the pointer stays valid until the program ends. Module 0 matches the 0 passed
// wherever a resource is loaded.
void RegisterProgramResources() { WinRegisterResources(0, &resources); }
