#include "help/Help.h"

HWND helpInstance = 0;
bool helpCreated = false;
HELPINIT helpInit = {};

void SendHelpMessage(ULONG, MPARAM, MPARAM) {}
BOOL CreateHelp() { return FALSE; }
void DestroyHelp() { helpCreated = false; }
