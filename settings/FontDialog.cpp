/*
 * Defines both entry points with empty bodies; ClientColourDrop returns 0.
 */
#include "settings/FontDialog.h"

void OpenFontDialog() {}
MRESULT ClientColourDrop(HWND, ULONG) { return 0; }
