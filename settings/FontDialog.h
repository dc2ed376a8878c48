// The font dialog for the text-mode font, and colours dropped on windows.
#pragma once

#include "api.h"

// The Fonts command: opens the modeless font dialog (or brings it forward).
void OpenFontDialog();
// A presentation parameter changed on the client window; returns 0.
MRESULT ClientColourDrop(HWND window, ULONG parameterId);
