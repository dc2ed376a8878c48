// The user profile: raw byte values under application and key names, kept
// in one file under $XDG_CONFIG_HOME (or ~/.config). Writes are atomic;
// when the file changes on disk every running program gets PL_ALTERED on
// its top-level windows.
#pragma once

#include "api/base.h"

typedef LHANDLE HINI;
#define HINI_PROFILE ((HINI)-3)
#define HINI_USERPROFILE ((HINI)-1)
#define HINI_SYSTEMPROFILE ((HINI)-2)

BOOL PrfQueryProfileSize(HINI ini, PCSZ application, PCSZ key, ULONG* size);
// *size: the buffer's size in, the bytes read out.
BOOL PrfQueryProfileData(HINI ini, PCSZ application, PCSZ key, PVOID buffer, ULONG* size);
// data null: deletes the key.
BOOL PrfWriteProfileData(HINI ini, PCSZ application, PCSZ key, const void* data, ULONG size);
