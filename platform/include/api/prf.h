// The user profile: raw byte values under application and key names, kept
// in one file, moxtii/profile.ini under $XDG_CONFIG_HOME (or ~/.config), that
// a person can read. Writes are atomic and keep every other entry, also
// those another process wrote meanwhile; when the file changes on disk every
// running program gets PL_ALTERED on its top-level windows. Failures return
// FALSE and report nothing. Any thread may call these.
#pragma once

#include "api/base.h"

typedef LHANDLE HINI;
#define HINI_PROFILE ((HINI)-3)  // reads and writes the user profile
#define HINI_USERPROFILE ((HINI)-1)
#define HINI_SYSTEMPROFILE ((HINI)-2)  // none exists: every call fails

// A null key stands for the application's key names, a null application
// for the application names: each name and a NUL, then one more NUL.
BOOL PrfQueryProfileSize(HINI ini, PCSZ application, PCSZ key, ULONG* size);
// *size: the buffer's size in, the bytes copied out. A buffer too small gets
// what fits and the call returns FALSE.
BOOL PrfQueryProfileData(HINI ini, PCSZ application, PCSZ key, PVOID buffer, ULONG* size);
// data null: deletes the key; key null: deletes the whole application.
// Names are never empty. A write that changes nothing leaves the file alone.
BOOL PrfWriteProfileData(HINI ini, PCSZ application, PCSZ key, const void* data, ULONG size);
