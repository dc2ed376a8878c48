// Code page 850, the code page of the view's bytes, the keyboard's
// characters and the resources' texts: the one table of the layer.
#pragma once

namespace display {

// The characters of the bytes 0x80-0xFF (0x00-0x7F are ASCII).
extern const char32_t kCp850UpperHalf[128];

}  // namespace display
