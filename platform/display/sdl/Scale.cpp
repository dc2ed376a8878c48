/*
 * Turns an environment override or the desktop's dpi into one scale, 0 standing for no override.
 */
#include "display/sdl/Scale.h"

#include <cstdlib>

namespace display::sdl {

int ScaleForDpi(double dpi) {
    if (dpi >= 240) return 3;
    if (dpi >= 144) return 2;
    return 1;
}

int ScaleFromText(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Text like 2x fails on its unread tail; strtol clamps overflow to LONG_MAX or LONG_MIN, which
    // the range rejects.
    if (*end != 0 || value < 1 || value > 8) return 0;
    return static_cast<int>(value);
}

int ChooseScale(double dpi) {
    const int asked = ScaleFromText(std::getenv("MOXTII_SCALE"));
    return asked > 0 ? asked : ScaleForDpi(dpi);
}

}  // namespace display::sdl
