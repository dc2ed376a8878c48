// The colours, the text-mode font and the line-number switch in the user
// profile, under the application "MOXT ViewerII":
//   "Color"  8 bytes: foregroundColor, backgroundColor, signed 32-bit each
//   "Lnums"  1 byte: 0xFF shown, 0x00 not (any nonzero byte reads as shown)
//   "Font"  56 bytes: textFont, field by field
// Numbers are little-endian. An entry that is missing or not of exactly its
// size leaves its setting as it is; nothing is ever reported.
#pragma once

#include "api.h"

// At the client's creation and on PL_ALTERED: reads each entry over its
// setting.
void LoadSettings();
// At the client's close: writes all three entries, "Font" also when all zero.
void SaveSettings();
