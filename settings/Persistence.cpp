/*
 * Moves the display settings between memory and the user profile as fixed-size byte records.
 * LoadSettings passes each record through ReadEntry before decoding it, and SaveSettings encodes
 * to the same offsets. Encoder and decoder therefore have to change together, and a new layout no
 * longer matches profiles already written.
 */
#include "settings/Persistence.h"

#include <cstring>

#include "settings/DisplaySettings.h"
#include "view/ViewState.h"

namespace {

constexpr char kApplication[] = "MOXT ViewerII";
constexpr ULONG kColorSize = 8;
constexpr ULONG kLnumsSize = 1;
constexpr ULONG kFontSize = 56;

void Put16(BYTE* at, USHORT v) {
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
}
void Put32(BYTE* at, LONG v) {
    // Going through the unsigned value keeps the bit pattern: -2 is stored as FE FF FF FF, and
    // Get32 gives -2 again.
    auto u = static_cast<ULONG>(v);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(u >> (8 * i));
}
USHORT Get16(const BYTE* at) { return static_cast<USHORT>(at[0] | at[1] << 8); }
LONG Get32(const BYTE* at) {
    ULONG u = 0;
    // Each byte is widened before the shift, because a promoted int shifted by 24 could run into
    // its sign bit.
    for (int i = 0; i < 4; ++i) u |= static_cast<ULONG>(at[i]) << (8 * i);
    return static_cast<LONG>(u);
}

// Reads the entry only when it holds exactly size bytes.
bool ReadEntry(PCSZ key, BYTE* buffer, ULONG size) {
    ULONG stored = 0;
    if (!PrfQueryProfileSize(HINI_USERPROFILE, kApplication, key, &stored) || stored != size) return false;
    // Goes in as the buffer's capacity and comes back as the bytes copied, so an entry that shrank
    // since the size query is refused.
    ULONG read = size;
    return PrfQueryProfileData(HINI_USERPROFILE, kApplication, key, buffer, &read) && read == size;
}

// The profile holds this layout whatever the machine's byte order.
void EncodeFontAttrs(const FATTRS& font, BYTE out[56]) {
    Put16(out + 0, font.usRecordLength);
    Put16(out + 2, font.fsSelection);
    Put32(out + 4, font.lMatch);
    // The whole array is copied, terminator or not, so the next field stays at 8 + 32 = 40.
    std::memcpy(out + 8, font.szFacename, 32);
    Put16(out + 40, font.idRegistry);
    Put16(out + 42, font.usCodePage);
    Put32(out + 44, font.lMaxBaselineExt);
    Put32(out + 48, font.lAveCharWidth);
    Put16(out + 52, font.fsType);
    Put16(out + 54, font.fsFontUse);
}

FATTRS DecodeFontAttrs(const BYTE in[56]) {
    FATTRS font = {};
    font.usRecordLength = Get16(in + 0);
    font.fsSelection = Get16(in + 2);
    font.lMatch = Get32(in + 4);
    std::memcpy(font.szFacename, in + 8, 32);
    font.idRegistry = Get16(in + 40);
    font.usCodePage = Get16(in + 42);
    font.lMaxBaselineExt = Get32(in + 44);
    font.lAveCharWidth = Get32(in + 48);
    font.fsType = Get16(in + 52);
    font.fsFontUse = Get16(in + 54);
    return font;
}

}  // namespace

void LoadSettings() {
    // Reading into a local buffer first means a failed read cannot leave a setting half
    // overwritten.
    BYTE color[kColorSize];
    if (ReadEntry("Color", color, kColorSize)) {
        DisplaySettings.foregroundColor = Get32(color);
        DisplaySettings.backgroundColor = Get32(color + 4);
    }
    BYTE lnums[kLnumsSize];
    if (ReadEntry("Lnums", lnums, kLnumsSize)) ViewState.showLineNumbers = lnums[0] != 0;
    BYTE font[kFontSize];
    if (ReadEntry("Font", font, kFontSize)) DisplaySettings.textFont = DecodeFontAttrs(font);
}

void SaveSettings() {
    BYTE color[kColorSize];
    Put32(color, DisplaySettings.foregroundColor);
    Put32(color + 4, DisplaySettings.backgroundColor);
    PrfWriteProfileData(HINI_USERPROFILE, kApplication, "Color", color, kColorSize);
    BYTE lnums = ViewState.showLineNumbers ? 0xFF : 0x00;
    PrfWriteProfileData(HINI_USERPROFILE, kApplication, "Lnums", &lnums, kLnumsSize);
    BYTE font[kFontSize];
    // Fills every byte of the uninitialised buffer: the fields add up to 56 without gaps.
    EncodeFontAttrs(DisplaySettings.textFont, font);
    PrfWriteProfileData(HINI_USERPROFILE, kApplication, "Font", font, kFontSize);
}
