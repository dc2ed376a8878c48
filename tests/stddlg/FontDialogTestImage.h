// What a window shows, read back from its snapshot (a PNG file of the
// headless screen), for tests that look at many pixels at once.
#pragma once

#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api.h"
#include "api/testing.h"

namespace stddlgtest {

class WindowImage {
public:
    explicit WindowImage(HWND hwnd) {
        char path[] = "/tmp/moxt-window-XXXXXX.png";
        int fd = mkstemps(path, 4);
        if (fd < 0) return;
        close(fd);
        if (layer_testing::SnapshotWindow(hwnd, path)) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            if (png_image_begin_read_from_file(&image, path)) {
                image.format = PNG_FORMAT_RGB;
                std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
                if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
                    width_ = static_cast<LONG>(image.width);
                    height_ = static_cast<LONG>(image.height);
                    rgb_.resize(static_cast<size_t>(width_) * height_);
                    for (size_t i = 0; i < rgb_.size(); ++i)
                        rgb_[i] = (ULONG{bytes[3 * i]} << 16) | (ULONG{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
                }
                png_image_free(&image);
            }
        }
        unlink(path);
    }

    LONG Width() const { return width_; }
    LONG Height() const { return height_; }
    // The pixel at window coordinates (origin bottom left), 0x00RRGGBB.
    ULONG At(LONG x, LONG y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFF000000;
        return rgb_[static_cast<size_t>(height_ - 1 - y) * width_ + x];
    }
    // How many pixels of the rectangle (window coordinates) have the colour.
    int Count(const RECTL& r, ULONG rgb) const {
        int n = 0;
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            for (LONG x = r.xLeft; x < r.xRight; ++x) n += At(x, y) == rgb;
        return n;
    }

private:
    LONG width_ = 0;  // the snapshot's size
    LONG height_ = 0;
    std::vector<ULONG> rgb_;  // its pixels, top row first
};

}  // namespace stddlgtest
