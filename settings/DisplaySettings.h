// Colours and fonts of the view, and the font selection at each paint.
#pragma once

#include "api.h"
#include "view/ViewState.h"

struct DisplaySettingsRecord {
    FATTRS textFont = {};             // text-mode font attributes; all zero = the default font
    char fontFamilyName[32] = {};     // family name written back by the font dialog
    LONG foregroundColor = CLR_BLACK; // colour of the characters, both modes
    LONG backgroundColor = CLR_WHITE; // colour behind them and of every fill
};
extern DisplaySettingsRecord DisplaySettings;
extern FATTRS HexFontAttrs;  // "System Monospaced" 16 by 8, set at the client's creation

#define VIEW_FONT_ID 10

void FillHexFontAttrs();
// Creates and selects logical font 10 for the mode and returns its metrics.
FONTMETRICS SelectViewFont(HPS hps, ViewMode mode);
