/*
 * Encodes a 32-bit pixel array as a PNG with 8 bits per channel through libpng. Both public
 * functions share one writer and differ only in whether the top byte of a pixel is stored as a
 * fourth channel or dropped. Rows are converted one at a time into a reused buffer.
 */
#include "display/headless/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace display {

namespace {

bool Write(const std::string& path, const uint32_t* pixels, int width, int height, bool alpha) {
    if (!pixels || width <= 0 || height <= 0) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero, so a
    // failure in a later png call also ends in this cleanup.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t channels = alpha ? 4 : 3;
    std::vector<png_byte> row(static_cast<size_t>(width) * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            png_byte* out = &row[x * channels];
            // Shifts give the same byte order on every machine: 0x80112233 becomes 11 22 33, then
            // 80 with alpha.
            out[0] = (p >> 16) & 0xFF;
            out[1] = (p >> 8) & 0xFF;
            out[2] = p & 0xFF;
            if (alpha) out[3] = (p >> 24) & 0xFF;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered bytes, so a full disk may show only here.
    return std::fclose(f) == 0;
}

}  // namespace

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height) {
    return Write(path, pixels, width, height, false);
}

bool WritePngWithAlpha(const std::string& path, const uint32_t* pixels, int width, int height) {
    return Write(path, pixels, width, height, true);
}

}  // namespace display
