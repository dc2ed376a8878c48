// Colours and fonts of the view, and the font selection at each paint.
#pragma once

#include "api.h"
#include "view/ViewState.h"

// Main thread only, no lock. Who writes each field is said above it.
struct DisplaySettingsRecord {
    // Written by LoadSettings (start-up, PL_ALTERED) and the font dialog's OK and Apply.
    FATTRS textFont = {};  // text-mode font attributes; all zero = the default font
    // Cleared by OpenFontDialog, filled by the layer's font dialog (pszFamilyname).
    char fontFamilyName[32] = {};  // family name written back by the font dialog
    // Written by LoadSettings and FontSampleProc (a colour dropped on the sample).
    LONG foregroundColor = CLR_BLACK;  // colour of the characters, both modes
    // Written by LoadSettings and ClientColourDrop (a colour dropped on the client).
    LONG backgroundColor = CLR_WHITE;  // colour behind them and of every fill
};
extern DisplaySettingsRecord DisplaySettings;
extern FATTRS HexFontAttrs;  // "System Monospaced" 16 by 8, set by FillHexFontAttrs at the client's creation

#define VIEW_FONT_ID 10

void FillHexFontAttrs();
// Creates and selects logical font 10 for the mode and returns its metrics.
FONTMETRICS SelectViewFont(HPS hps, ViewMode mode);
