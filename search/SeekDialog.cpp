// The Seek dialog (in progress: the dialog itself arrives with its step).
#include "search/SeekDialog.h"

HWND OpenSeekDialog() { return 0; }
void StopSeekDialog() {}
void CentreDialog(HWND) {}
