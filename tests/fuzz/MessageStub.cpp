// The viewer's message boxes, for the fuzz targets: a box would wait for a
// user. The calls are recorded instead, so that a target can check that a
// box was asked for.
#include "fuzz/MessageStub.h"

#include <cstdlib>

namespace fuzzstub {
ULONG lastMessageId = 0;
std::string lastCaption;
}  // namespace fuzzstub

ULONG ShowMessage(HWND, const char* caption, ULONG id) {
    fuzzstub::lastMessageId = id;
    fuzzstub::lastCaption = caption ? caption : "";
    return MBID_OK;
}

void FatalAllocateFailure() { std::abort(); }
void FatalCommitFailure() { std::abort(); }
