/*
 * Saves a surface as an 8-bit RGB PNG through libpng, converting and writing one row at a time and
 * returning false if opening, setup, writing or closing fails.
 */
#include <png.h>

#include <cstdio>
#include <vector>

#include "gpi/Gpi.h"

namespace gpi {

bool WritePng(const Surface& surface, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(surface.Width()) * 3);
    // A libpng error in a later call jumps back here. The row buffer is built before this point,
    // so the jump does not skip its destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.Width()), static_cast<png_uint_32>(surface.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const uint32_t* pixels = surface.Pixels();
    for (LONG y = 0; y < surface.Height(); ++y) {
        // Pixels are already stored top row first, the order PNG wants, so no flip is needed.
        const uint32_t* src = pixels + static_cast<size_t>(y) * surface.Width();
        for (LONG x = 0; x < surface.Width(); ++x) {
            row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a full disk may show only here.
    return std::fclose(file) == 0;
}

}  // namespace gpi
