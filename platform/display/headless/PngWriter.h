// Writes pixels (top row first) as a PNG file: 0x00RRGGBB as RGB, or
// 0xAARRGGBB as RGBA with its transparency (icons).
#pragma once

#include <cstdint>
#include <string>

namespace display {
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height);
bool WritePngWithAlpha(const std::string& path, const uint32_t* pixels, int width, int height);
}  // namespace display
