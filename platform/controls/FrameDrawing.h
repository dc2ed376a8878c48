// Drawing shared by the frame's controls: the grey 3-D edges, arrows,
// texts with an underlined mnemonic and scaled images, all through gpi in
// window coordinates (origin bottom left, rectangles exclusive at the right
// and top).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api.h"
#include "gpi/Gpi.h"

namespace controls::draw {

// The controls' default font; gpi maps the face to an installed sans family.
inline constexpr const char* kControlFont = "10.Helvetica";

// The font a control measures and draws with: its presentation parameter
// (inherited), else the default. SetDefaultFont gives a control the default
// as its own parameter when it inherits none, so that the presentation
// space draws with the font the control measured.
std::string FontOf(HWND hwnd);
void SetDefaultFont(HWND hwnd);

void Fill(HPS hps, LONG left, LONG bottom, LONG right, LONG top, LONG color);
inline void Fill(HPS hps, const RECTL& r, LONG color) { Fill(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, color); }

// A raised (light top and left) or sunken edge of the given width, inside r.
void Edge(HPS hps, const RECTL& r, LONG width, bool raised);
// A one-pixel outline inside r.
void Outline(HPS hps, const RECTL& r, LONG color);

enum class Direction { Up, Down, Left, Right };
// A solid arrow head of the given height (pixels from base to tip), its
// middle at (cx, cy).
void Arrow(HPS hps, LONG cx, LONG cy, LONG size, Direction direction, LONG color);

// A title as wide as width at most: one that does not fit is cut down to
// whole characters and "..." (UTF-8 text).
std::string FittedTitle(const std::string& font, const std::string& text, LONG width);

// The baseline that centres a line of the font vertically in r.
LONG CentredBaseline(const gpi::FontInfo& fi, const RECTL& r);

// Draws label at (x, baseline) and underlines the byte at mnemonic (-1:
// none); the label is code page 850 bytes.
void MnemonicText(HPS hps, const std::string& font, LONG x, LONG baseline, const std::string& label, int mnemonic,
                  LONG color);

// A tick of about size pixels, anti-aliased, as ARGB rows top first.
std::vector<uint32_t> CheckMark(LONG size, uint32_t rgb);

// Scales ARGB pixels (top row first) with an area filter, for icons drawn
// smaller than their resource.
std::vector<uint32_t> ScaleImage(const std::vector<uint32_t>& argb, LONG width, LONG height, LONG newWidth,
                                 LONG newHeight);

// An icon of width by height ARGB pixels drawn in a square of size pixels
// each way (ScaleImage): one that is not square keeps its proportions,
// centred, the rest transparent. The icon theme's files and the icon the
// desktop shows for a frame are drawn so.
std::vector<uint32_t> SquareIcon(const std::vector<uint32_t>& argb, LONG width, LONG height, LONG size);

}  // namespace controls::draw
