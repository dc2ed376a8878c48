// Writes 0x00RRGGBB pixels (top row first) as a PNG file.
#pragma once

#include <cstdint>
#include <string>

namespace display {
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height);
}
