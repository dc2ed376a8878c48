/*
 * Keeps the view's colours and fonts and selects the font for a presentation space.
 * FillHexFontAttrs has to run before SelectViewFont is used in hex mode, which otherwise passes
 * all-zero attributes.
 */
#include "settings/DisplaySettings.h"

#include <algorithm>
#include <cstring>

DisplaySettingsRecord DisplaySettings;
FATTRS HexFontAttrs = {};

void FillHexFontAttrs() {
    HexFontAttrs = FATTRS{};
    HexFontAttrs.usRecordLength = sizeof(FATTRS);
    std::strncpy(HexFontAttrs.szFacename, "System Monospaced", FACESIZE);
    HexFontAttrs.lMaxBaselineExt = 16;
    HexFontAttrs.lAveCharWidth = 8;
}

FONTMETRICS SelectViewFont(HPS hps, ViewMode mode) {
    if (mode == ViewMode::Text) {
        // The logical font's name is the first eight characters of the family.
        STR8 name{};
        // The bounded length keeps the scan inside the array even without a terminator; "Courier"
        // copies 7 bytes and leaves the eighth zero.
        const size_t len = strnlen(DisplaySettings.fontFamilyName, sizeof DisplaySettings.fontFamilyName);
        std::memcpy(name.str, DisplaySettings.fontFamilyName, std::min(len, sizeof name.str));
        GpiCreateLogFont(hps, &name, VIEW_FONT_ID, &DisplaySettings.textFont);
    } else {
        GpiCreateLogFont(hps, nullptr, VIEW_FONT_ID, &HexFontAttrs);
    }
    GpiSetCharSet(hps, VIEW_FONT_ID);
    FONTMETRICS metrics{};
    GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
    return metrics;
}
