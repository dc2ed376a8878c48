// Finding the next occurrence of a byte pattern forwards from a start
// offset, and moving the view to it. Runs on the Seek thread.
#pragma once

#include <cstddef>

#include "api.h"

enum class SearchKind { Hex, AsciiCaseSensitive, AsciiNoCase };

// Who writes each field is said above it; docs/architecture.md maps who
// reads it on which thread and under which lock.
struct SearchStateRecord {
    // Written by the Seek dialog (Find, Done) and ParseHexPattern, on the
    // Seek thread only; one Seek thread at a time.
    char patternText[256] = {};                        // the entry field's text as last read
    BYTE patternBytes[256] = {};                       // the bytes searched for, then a zero byte
    LONG patternLength = 0;                            // bytes in patternBytes; 0 = nothing to search
    SearchKind kind = SearchKind::AsciiCaseSensitive;  // how the pattern is built and compared
    // Written by the Seek dialog and FindNext (Seek thread) and by
    // VerticalScroll (main thread), under ViewLock.
    ULONG startOffset = 0;  // where the next scan begins; after a hit, the hit + 1
};
extern SearchStateRecord SearchState;

BOOL ParseHexPattern();
BOOL FindNext(const BYTE* pattern, LONG length, bool foldCase);
// The Found field's text for the hit FindNext reported last: "@line:column"
// in text mode, "upper lower" halves of the offset in hex. It stays that
// hit's text even if the view has moved since.
const char* FormatSearchResult();

// Which scan kernel runs: the best the processor has, or a narrower one,
// so that tests can hold each against the plain scan.
enum class ScanKernel { Best, Sse2, Scalar };
void ChooseScanKernel(ScanKernel kernel);

// How a scan is split: blocks of blockBytes scanned and then counted, and
// scans of parallelFrom positions or more split into chunks over threads
// (0 for the processors, at most 8). Zeros give the defaults; tests choose
// small ones to put block and chunk edges where they want.
void ChooseScanSplit(size_t blockBytes, size_t parallelFrom, unsigned threads);
