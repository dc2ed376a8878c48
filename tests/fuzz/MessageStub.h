// What the stand-in for the viewer's message boxes was last asked to show.
#pragma once

#include <string>

#include "app/Messages.h"

namespace fuzzstub {
extern ULONG lastMessageId;      // the string id, 0 after a reset
extern std::string lastCaption;  // the caption
}  // namespace fuzzstub
