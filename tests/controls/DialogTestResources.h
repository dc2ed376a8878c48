// Resources for the dialog tests: a small dialog with one control of
// every kind, beside the program's own templates and icon (so the Seek,
// Statistics and Product Information dialogs can be built as well).
#pragma once

#include <iterator>
#include <vector>

#include "api.h"
#include "app/Resources.h"

namespace dialog_test {

enum : USHORT {
    IDD_TEST = 100,
    ID_ONE = 11,
    ID_TWO = 12,
    ID_ENTRY = 13,
    ID_ALPHA = 21,
    ID_BETA = 22,
    ID_GAMMA = 23,
    ID_CHECK = 31,
    ID_LABEL = 41,
    ID_LIST = 51,
    IDD_PLAIN_CHECKS = 101,
    ID_MANUAL_CHECK = 61,
    ID_MANUAL_RADIO = 62,
};

inline constexpr ULONG kVisible = WS_VISIBLE;

// Template order is the tab order: One, Two, OK, the entry field, Alpha,
// Check, the list (Beta and Gamma have no tab stop; Label is a static).
inline const DLGITEMDEF kTestItems[] = {
    {WC_BUTTON, "~One", kVisible | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 6, 4, 40, 14, ID_ONE, 0, nullptr},
    {WC_BUTTON, "Two", kVisible | WS_TABSTOP | BS_PUSHBUTTON, 50, 4, 40, 14, ID_TWO, 0, nullptr},
    {WC_BUTTON, "OK", kVisible | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 94, 4, 40, 14, DID_OK, 0, nullptr},
    {WC_ENTRYFIELD, "", kVisible | WS_GROUP | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL, 8, 62, 120, 8, ID_ENTRY, 0,
     nullptr},
    {WC_BUTTON, "Alpha", kVisible | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 6, 24, 60, 10, ID_ALPHA, 0, nullptr},
    {WC_BUTTON, "Beta", kVisible | BS_AUTORADIOBUTTON, 6, 34, 60, 10, ID_BETA, 0, nullptr},
    {WC_BUTTON, "Gamma", kVisible | BS_AUTORADIOBUTTON, 6, 44, 60, 10, ID_GAMMA, 0, nullptr},
    {WC_BUTTON, "Check", kVisible | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 70, 24, 60, 10, ID_CHECK, 0, nullptr},
    {WC_STATIC, "La~bel", kVisible | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP | DT_MNEMONIC, 70, 40, 60, 8, ID_LABEL, 0,
     nullptr},
    {WC_LISTBOX, "", kVisible | WS_GROUP | WS_TABSTOP, 140, 4, 74, 66, ID_LIST, 0, nullptr},
};
inline const DLGTEMPLATEDEF kTestDialog = {IDD_TEST, "Test", FCF_TITLEBAR, kVisible | FS_DLGBORDER, 40,        60,
                                           220,      80,     850,          std::size(kTestItems),   kTestItems};

// Buttons that leave their check to the owner.
inline const DLGITEMDEF kPlainCheckItems[] = {
    {WC_BUTTON, "Manual check", kVisible | WS_GROUP | WS_TABSTOP | BS_CHECKBOX, 6, 20, 80, 10, ID_MANUAL_CHECK, 0,
     nullptr},
    {WC_BUTTON, "Manual radio", kVisible | WS_GROUP | WS_TABSTOP | BS_RADIOBUTTON, 6, 6, 80, 10, ID_MANUAL_RADIO, 0,
     nullptr},
};
inline const DLGTEMPLATEDEF kPlainCheckDialog = {
    IDD_PLAIN_CHECKS, "Plain", FCF_TITLEBAR, kVisible | FS_DLGBORDER, 40, 60, 100, 34, 850, std::size(kPlainCheckItems),
    kPlainCheckItems};

// Registers the test templates with the program's own templates and icon.
inline void RegisterTestResources() {
    static std::vector<const DLGTEMPLATEDEF*> dialogs;
    static const ICONDEF* icons[1] = {nullptr};
    static RESOURCETABLE table{};
    if (dialogs.empty()) {
        RegisterProgramResources();
        for (ULONG id : {IDD_STATISTICS, IDD_SEEK, IDD_ABOUT})
            if (const DLGTEMPLATEDEF* t = WinQueryDialogResource(0, id)) dialogs.push_back(t);
        icons[0] = WinQueryIconResource(0, ID_RESOURCES);
        dialogs.push_back(&kTestDialog);
        dialogs.push_back(&kPlainCheckDialog);
        table.dialogs = dialogs.data();
        table.dialogCount = static_cast<ULONG>(dialogs.size());
        table.icons = icons;
        table.iconCount = icons[0] ? 1 : 0;
    }
    WinRegisterResources(0, &table);
}

}  // namespace dialog_test
