// A key as a display backend hands it to the layer (InputSink::OnKey,
// without the scan code), for the display tests to record and compare.
#pragma once

#include <ostream>

#include "api/win.h"

namespace displaytest {

struct KeyRecord {
    USHORT vk;  // the virtual key, 0 for a character alone
    USHORT ch;  // the character, 0 for none
    bool down;  // pressed, or let go
    ULONG kc;   // the KC_ flags of the shift keys held
    bool operator==(const KeyRecord&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const KeyRecord& k) {
    return os << "{vk " << k.vk << ", ch " << k.ch << ", " << (k.down ? "down" : "up") << ", kc " << k.kc << "}";
}

}  // namespace displaytest
