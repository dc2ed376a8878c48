// Warnings and errors: message boxes with an OK button, their text from
// the string table by id, the icon chosen by the id.
#pragma once

#include "api.h"

// Shows string id with the caption; owner null means the client window.
// Information icon below id 10, critical icon from 10 on. Callable from
// any thread that has a message queue; each call uses its own text buffer.
ULONG ShowMessage(HWND owner, const char* caption, ULONG id);
// The file buffer cannot be reserved: a fixed box, then the program closes.
void FatalAllocateFailure();
// Further pages cannot be committed: a fixed box, then the program closes.
void FatalCommitFailure();
