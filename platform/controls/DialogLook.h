// Drawing shared by the dialog controls, on top of the frame controls'
// helpers (controls/FrameDrawing.h): the dotted focus outline, the sunken
// well of entry fields and list boxes, laid-out static text and icons from
// the program's resources. Window coordinates, origin bottom left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api.h"

namespace controls::look {

// A colour presentation parameter of the window itself, not inherited
// (an entry field stays white in a dialog whose background was changed),
// resolved as win::PresParamColor does; fallback when it has none.
LONG OwnColor(HWND hwnd, ULONG rgbId, ULONG indexId, LONG fallback);

// A dotted outline along the inside of r (every other pixel).
void FocusDots(HPS hps, const RECTL& r, LONG color);

// One-pixel lines along the top and left (topLeft) and the bottom and
// right (bottomRight) of r.
void Bevel(HPS hps, const RECTL& r, LONG topLeft, LONG bottomRight);

// The sunken two-pixel border of an entry field or list box inside r;
// answers the rectangle within it.
RECTL SunkenWell(HPS hps, const RECTL& r);
inline constexpr LONG kWellBorder = 2;

// The lines a text is laid out in: broken at line feeds and, with
// wordBreak, at blanks so that no line is wider than width (a word that is
// wider stands alone).
std::vector<std::string> LayoutLines(const std::string& font, const std::string& text, LONG width, bool wordBreak);

// Draws text in r with the DT_* alignment flags (DT_LEFT, DT_CENTER,
// DT_RIGHT; DT_TOP, DT_VCENTER, DT_BOTTOM), DT_WORDBREAK and DT_MNEMONIC
// ("~" underlines the next character); answers the rectangle the text
// covers. Texts that are valid UTF-8 are drawn as UTF-8, others as code
// page 850.
RECTL DrawTextBlock(HPS hps, const std::string& font, const RECTL& r, const std::string& text, LONG color, ULONG flags);

// An icon of the program's resources as ARGB pixels, top row first.
std::vector<uint32_t> IconPixels(const ICONDEF& icon);

}  // namespace controls::look
