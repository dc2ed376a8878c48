// The file buffer: one block reserved once, committed page by page, that
// holds the whole current file from its start; and the loading of a file.
#pragma once

#include <shared_mutex>

#include "api.h"

// Written on the main thread only, holding DocumentLock exclusively (or at
// start-up, before any other thread runs); the Seek thread reads base and
// dataSize holding it shared, the main thread reads without it. Who writes
// each field is said above it.
struct FileBufferRecord {
    // Written by ReserveFileBuffer and ReleaseFileBuffer.
    BYTE* base =
        nullptr;  // start of the reserved block; null before the reservation, after a failed one and after the release
    ULONG reservedSize = 0;  // bytes reserved: a quarter of QSV_MAXPRMEM
    // Written by CommitPages and ReleaseFileBuffer.
    ULONG committedSize = 0;  // bytes committed from base on; a multiple of 4096; only grows
    // Written by OpenDocument, ReadDocument, ReleaseFileBuffer and ResetView.
    ULONG dataSize = 0;  // bytes of the current file from base on; 0 = no file
    // Written by LoadDocument and ReleaseFileBuffer.
    ULONG loadCount =
        0;  // bumped by every load and the release: what was learned of one file's bytes is never used for another
    // Written by ReadDocument (breaksCounted cleared by ResetView too).
    bool breaksCounted = false;  // breakCount holds for the bytes of load breaksLoad
    ULONG breaksLoad = 0;        // the load whose line breaks were counted while it read
    ULONG breakCount = 0;        // line breaks in [0, dataSize) of that load
};
extern FileBufferRecord FileBuffer;

extern HFILE fileHandle;  // the file being loaded; open only inside one load (LoadDocument, OpenDocument)

// A scan holds this shared; a load and the release hold it exclusively, so
// no search ever reads bytes that are being replaced or unmapped.
std::shared_mutex& DocumentLock();

void ReserveFileBuffer();
void LoadDocument(const char* path);
BOOL OpenDocument(HWND owner, const char* path);
BOOL CommitPages(ULONG size);
BOOL ReadDocument(HWND owner, const char* path);
// Frees the block at the main window's close; base becomes null.
void ReleaseFileBuffer();
