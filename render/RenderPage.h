// Painting the visible part of the file: the page frame that both modes
// share, the text-mode walk and the hex-mode rows.
#pragma once

#include "api.h"
#include "render/DrawingSurface.h"

// Draws the page for ViewState.mode into clientRect on the presentation
// space, whose logical font has been selected and measured into metrics;
// writes ViewState.pageRows and pageColumns.
void RenderPage(HPS hps, const RECTL& clientRect, const FONTMETRICS& metrics);
// The same onto any drawing surface (tests hand in a recording one).
void RenderPageOn(DrawingSurface& surface, const RECTL& clientRect, const FONTMETRICS& metrics);

// The low 8n bits of value as 2n upper-case hexadecimal digits, most
// significant first, then a blank; returns 2n + 1, the characters written.
LONG AppendHexDigits(char* out, ULONG value, int n);
// How a byte appears in the character columns of a hex row: "~" for the
// control bytes below 0x20, every other byte as itself.
char PrintableChar(BYTE byte);

// The line-number prefix of line n: the number ending in the seventh
// character, then ":" and a blank (nine characters); a number of more than
// seven digits is shown whole, the prefix growing with it. Returns the
// length; out holds at least kLineNumberPrefixMax characters.
constexpr int kLineNumberPrefixMax = 12;
int FormatLineNumberPrefix(char* out, ULONG n);
