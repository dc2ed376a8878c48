// The default colour table: the fixed colours, the sixteen colours of the
// table and the system colours of the layer's classic grey desktop theme.
#include <cstdint>
#include <limits>

#include "gpi/Gpi.h"

namespace gpi {

namespace {

// Packs the parts as 0x00RRGGBB, so Rgb(0, 96, 128) is 0x006080. Nothing is masked: a part above
// 255 would spill into the one to its left.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// CLR_BACKGROUND (0) is the white of the page and CLR_NEUTRAL (7) the
// black of text, so both equal a fixed colour.
constexpr uint32_t kSixteen[16] = {
    Rgb(255, 255, 255),  // CLR_BACKGROUND
    Rgb(0, 0, 255),      // CLR_BLUE
    Rgb(255, 0, 0),      // CLR_RED
    Rgb(255, 0, 255),    // CLR_PINK
    Rgb(0, 255, 0),      // CLR_GREEN
    Rgb(0, 255, 255),    // CLR_CYAN
    Rgb(255, 255, 0),    // CLR_YELLOW
    Rgb(0, 0, 0),        // CLR_NEUTRAL
    Rgb(128, 128, 128),  // CLR_DARKGRAY
    Rgb(0, 0, 128),      // CLR_DARKBLUE
    Rgb(128, 0, 0),      // CLR_DARKRED
    Rgb(128, 0, 128),    // CLR_DARKPINK
    Rgb(0, 128, 0),      // CLR_DARKGREEN
    Rgb(0, 128, 128),    // CLR_DARKCYAN
    Rgb(128, 128, 0),    // CLR_BROWN
    Rgb(204, 204, 204),  // CLR_PALEGRAY
};

constexpr uint32_t kPale = Rgb(204, 204, 204);
constexpr uint32_t kDark = Rgb(128, 128, 128);
constexpr uint32_t kTitleBlue = Rgb(0, 0, 128);

// SYSCLR_HELPHILITE (-10) down to SYSCLR_SHADOWHILITEBGND (-50).
uint32_t SystemColor(LONG index) {
    // Several entries share a value, so an index can be turned into a colour here but a colour
    // can't be turned back into one index. An index without a case gives 0, which is black.
    switch (index) {
    case SYSCLR_SHADOWHILITEBGND: return kDark;
    case SYSCLR_SHADOWHILITEFGND: return Rgb(255, 255, 255);
    case SYSCLR_SHADOWTEXT: return kDark;
    case SYSCLR_ENTRYFIELD: return Rgb(255, 255, 255);
    case SYSCLR_MENUDISABLEDTEXT: return kDark;
    case SYSCLR_MENUHILITE: return Rgb(255, 255, 255);
    case SYSCLR_MENUHILITEBGND: return kTitleBlue;
    case SYSCLR_PAGEBACKGROUND: return Rgb(255, 255, 255);
    case SYSCLR_FIELDBACKGROUND: return Rgb(255, 255, 255);
    case SYSCLR_BUTTONLIGHT: return Rgb(255, 255, 255);
    case SYSCLR_BUTTONMIDDLE: return kPale;
    case SYSCLR_BUTTONDARK: return kDark;
    case SYSCLR_BUTTONDEFAULT: return Rgb(0, 0, 0);
    case SYSCLR_TITLEBOTTOM: return kPale;
    case SYSCLR_SHADOW: return kDark;
    case SYSCLR_ICONTEXT: return Rgb(255, 255, 255);
    case SYSCLR_DIALOGBACKGROUND: return kPale;
    case SYSCLR_HILITEFOREGROUND: return Rgb(255, 255, 255);
    case SYSCLR_HILITEBACKGROUND: return kTitleBlue;
    case SYSCLR_INACTIVETITLETEXTBGND: return kDark;
    case SYSCLR_ACTIVETITLETEXTBGND: return kTitleBlue;
    case SYSCLR_INACTIVETITLETEXT: return kPale;
    case SYSCLR_ACTIVETITLETEXT: return Rgb(255, 255, 255);
    case SYSCLR_OUTPUTTEXT: return Rgb(0, 0, 0);
    case SYSCLR_WINDOWSTATICTEXT: return Rgb(0, 0, 0);
    case SYSCLR_SCROLLBAR: return Rgb(224, 224, 224);
    case SYSCLR_BACKGROUND: return Rgb(0, 96, 128);
    case SYSCLR_ACTIVETITLE: return kTitleBlue;
    case SYSCLR_INACTIVETITLE: return kDark;
    case SYSCLR_MENU: return kPale;
    case SYSCLR_WINDOW: return Rgb(255, 255, 255);
    case SYSCLR_WINDOWFRAME: return Rgb(64, 64, 64);
    case SYSCLR_MENUTEXT: return Rgb(0, 0, 0);
    case SYSCLR_WINDOWTEXT: return Rgb(0, 0, 0);
    case SYSCLR_TITLETEXT: return Rgb(255, 255, 255);
    case SYSCLR_ACTIVEBORDER: return kPale;
    case SYSCLR_INACTIVEBORDER: return kPale;
    case SYSCLR_APPWORKSPACE: return Rgb(160, 160, 160);
    case SYSCLR_HELPBACKGROUND: return Rgb(255, 255, 255);
    case SYSCLR_HELPTEXT: return kTitleBlue;
    case SYSCLR_HELPHILITE: return Rgb(128, 0, 0);
    default: return 0;
    }
}

}  // namespace

// Resolves a colour in steps: a direct RGB value, then the sixteen-colour table, then the fixed
// colours, then the system colours. A value that none of them knows gives black, so a caller can't
// tell an unknown index from a real black.
uint32_t ColorToRgb(LONG color) {
    const auto bits = static_cast<uint32_t>(color);
    // A top byte of exactly 0x01 marks a direct RGB value, and the lower 24 bits are the colour:
    // 0x01336699 gives 0x336699.
    if ((bits & 0xFF000000u) == 0x01000000u) return bits & 0x00FFFFFFu;
    // Both bounds are tested on the signed value, because negative indices are in use (the system
    // colours) and must not reach the array.
    if (color >= 0 && color < 16) return kSixteen[color];
    switch (color) {
    case CLR_WHITE: return Rgb(255, 255, 255);
    case CLR_BLACK: return Rgb(0, 0, 0);
    case CLR_DEFAULT: return Rgb(0, 0, 0);
    case CLR_TRUE: return Rgb(255, 255, 255);
    case CLR_FALSE: return Rgb(0, 0, 0);
    default: break;
    }
    // The system indices count downwards, so the first name is the upper bound (-10) and the last
    // the lower one (-50).
    if (color <= SYSCLR_HELPHILITE && color >= SYSCLR_SHADOWHILITEBGND) return SystemColor(color);
    return 0;
}

// Measures the weighted squared distance from rgb to each candidate and returns the closest index.
// System colours are not candidates, and bits above the low 24 are ignored. For 0xC0C0C0 index 15
// (204 each) is off by 12 per part, 9 * 144 = 1296, while index 8 (128 each) is off by 64, 9 *
// 4096 = 36864, so 15 wins.
LONG NearestColorIndex(uint32_t rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // The fixed colours come first, so pure white and black give CLR_WHITE
    // and CLR_BLACK rather than their twins 0 and 7.
    static constexpr LONG kOrder[18] = {CLR_WHITE, CLR_BLACK, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    LONG best = CLR_BLACK;
    long bestDistance = std::numeric_limits<long>::max();
    for (LONG index : kOrder) {
        const uint32_t c = ColorToRgb(index);
        // The parts are subtracted as signed numbers, since a difference may be negative. The
        // largest distance is 9 * 255 * 255 = 585225, which fits a 32-bit long.
        const long dr = r - static_cast<int>((c >> 16) & 0xFF), dg = g - static_cast<int>((c >> 8) & 0xFF),
                   db = b - static_cast<int>(c & 0xFF);
        // Weighted as the eye weighs the primaries.
        const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // The comparison must stay strict: on a tie the earlier entry of kOrder is kept, and that
        // is what lets the fixed colours win over their twins.
        if (distance < bestDistance) bestDistance = distance, best = index;
    }
    return best;
}

}  // namespace gpi

// The presentation space and the options are ignored: the answer comes from the default table
// alone.
ULONG GpiQueryRGBColor(HPS, ULONG, LONG colorIndex) { return gpi::ColorToRgb(colorIndex); }

LONG GpiQueryColorIndex(HPS, ULONG, LONG rgb) {
    // The top byte is dropped, so a colour with the 0x01 mark and one without it find the same
    // index.
    return gpi::NearestColorIndex(static_cast<uint32_t>(rgb) & 0x00FFFFFFu);
}
