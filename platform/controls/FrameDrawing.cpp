/*
 * Draws the frame controls' shapes and text into a presentation space and computes small ARGB
 * images in memory. Edges, outlines, arrows and mnemonic underlines are all built from the first
 * Fill, the one place that calls WinFillRect. Text is measured by font name but drawn with
 * whatever font the presentation space holds, so the two must match for fitting and underlining to
 * come out right. The image functions use no window or presentation space: SquareIcon works out
 * the proportions and leaves the resampling to ScaleImage.
 */
#include "controls/FrameDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "win/Win.h"

namespace controls::draw {

std::string FontOf(HWND hwnd) {
    std::string font = win::PresParamFont(hwnd);
    return font.empty() ? std::string(kControlFont) : font;
}

void SetDefaultFont(HWND hwnd) {
    if (!win::PresParamFont(hwnd).empty()) return;
    // The length passed includes the string's terminating null.
    WinSetPresParam(hwnd, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(kControlFont) + 1),
                    const_cast<char*>(kControlFont));
}

void Fill(HPS hps, LONG left, LONG bottom, LONG right, LONG top, LONG color) {
    // Empty or inverted rectangles draw nothing, so callers may pass computed bounds unchecked.
    if (right <= left || top <= bottom) return;
    RECTL r{left, bottom, right, top};
    WinFillRect(hps, &r, color);
}

void Edge(HPS hps, const RECTL& r, LONG width, bool raised) {
    LONG lit = raised ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONDARK;
    LONG shade = raised ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT;
    for (LONG i = 0; i < width; ++i) {
        LONG l = r.xLeft + i, b = r.yBottom + i, rt = r.xRight - i, t = r.yTop - i;
        // Each pass draws a ring one pixel further in and stops when less than 2 pixels remain: a
        // 5 by 5 rectangle with width 3 gets rings of 5 and 3, then ends.
        if (rt - l < 2 || t - b < 2) break;
        // The shaded sides first, so the lit corner pixels win.
        Fill(hps, l, b, rt, b + 1, shade);
        Fill(hps, rt - 1, b, rt, t, shade);
        Fill(hps, l, t - 1, rt - 1, t, lit);
        Fill(hps, l, b + 1, l + 1, t, lit);
    }
}

void Outline(HPS hps, const RECTL& r, LONG color) {
    Fill(hps, r.xLeft, r.yBottom, r.xRight, r.yBottom + 1, color);
    Fill(hps, r.xLeft, r.yTop - 1, r.xRight, r.yTop, color);
    Fill(hps, r.xLeft, r.yBottom, r.xLeft + 1, r.yTop, color);
    Fill(hps, r.xRight - 1, r.yBottom, r.xRight, r.yTop, color);
}

void Arrow(HPS hps, LONG cx, LONG cy, LONG size, Direction direction, LONG color) {
    // Rows of the triangle from its base (2 * size - 1 wide) to its tip.
    LONG baseOffset = size / 2;
    for (LONG i = 0; i < size; ++i) {
        // Each row loses one pixel at both ends. Size 4 gives rows 7, 5, 3 and 1 wide; pointing
        // up, they lie at cy - 2 to cy + 1, the base lowest because y grows upwards.
        LONG half = size - 1 - i;
        switch (direction) {
        case Direction::Up: {
            LONG y = cy - baseOffset + i;
            Fill(hps, cx - half, y, cx + half + 1, y + 1, color);
            break;
        }
        case Direction::Down: {
            LONG y = cy + baseOffset - i;
            Fill(hps, cx - half, y, cx + half + 1, y + 1, color);
            break;
        }
        case Direction::Right: {
            LONG x = cx - baseOffset + i;
            Fill(hps, x, cy - half, x + 1, cy + half + 1, color);
            break;
        }
        case Direction::Left: {
            LONG x = cx + baseOffset - i;
            Fill(hps, x, cy - half, x + 1, cy + half + 1, color);
            break;
        }
        }
    }
}

std::string FittedTitle(const std::string& font, const std::string& text, LONG width) {
    if (gpi::TextWidth(font, text, true) <= width) return text;
    const std::string dots = "...";
    std::string cut = text;
    while (!cut.empty()) {
        // Back off one character (a UTF-8 sequence counts as one).
        do {
            cut.pop_back();
        } while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
        if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0) cut.pop_back();
        if (gpi::TextWidth(font, cut + dots, true) <= width) return cut + dots;
    }
    // Callers must expect an empty string: it comes back when even the dots are too wide.
    return gpi::TextWidth(font, dots, true) <= width ? dots : std::string();
}

LONG CentredBaseline(const gpi::FontInfo& fi, const RECTL& r) {
    LONG h = fi.ascender + fi.descender;
    // The descender counts as a positive depth, and the + 1 puts an odd spare pixel below the
    // text. For a rectangle from 0 to 20 with ascender 11 and descender 4, the text spans 3 to 18
    // and the baseline is 7.
    return r.yBottom + (r.yTop - r.yBottom - h + 1) / 2 + fi.descender;
}

void MnemonicText(HPS hps, const std::string& font, LONG x, LONG baseline, const std::string& label, int mnemonic,
                  LONG color) {
    gpi::DrawTextUtf8(hps, x, baseline, label, color);
    // An index outside the label means no underline; it also keeps substr below from being given a
    // start past the end, which throws.
    if (mnemonic < 0 || mnemonic >= static_cast<int>(label.size())) return;
    LONG start = x + gpi::TextWidth(font, label.substr(0, mnemonic), true);
    LONG width = gpi::TextWidth(font, label.substr(mnemonic, 1), true);
    Fill(hps, start, baseline - 2, start + std::max<LONG>(width, 1), baseline - 1, color);
}

namespace {

float DistanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    // Clamping t to the segment's ends gives the stroke round caps. The two end points must
    // differ, or this divides by zero.
    float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

std::vector<uint32_t> CheckMark(LONG size, uint32_t rgb) {
    std::vector<uint32_t> px(static_cast<size_t>(size) * size, 0);
    // A short stroke down to the knee and a long one up to the right, in
    // a box of size by size with y downwards.
    float s = static_cast<float>(size);
    float ax = 0.12f * s, ay = 0.55f * s, kx = 0.40f * s, ky = 0.82f * s, bx = 0.90f * s, by = 0.15f * s;
    float half = std::max(1.0f, s / 9.0f);
    for (LONG y = 0; y < size; ++y) {
        for (LONG x = 0; x < size; ++x) {
            float cx = x + 0.5f, cy = y + 0.5f;
            float d = std::min(DistanceToSegment(cx, cy, ax, ay, kx, ky), DistanceToSegment(cx, cy, kx, ky, bx, by));
            // Coverage falls from 1 to 0 across one pixel around the stroke's edge. With half at
            // 2, a distance of 1.5 gives 1, 2 gives 0.5 (alpha 127) and 2.5 gives 0.
            float cover = std::clamp(half - d + 0.5f, 0.0f, 1.0f);
            if (cover > 0)
                px[static_cast<size_t>(y) * size + x] = (static_cast<uint32_t>(cover * 255) << 24) | (rgb & 0xFFFFFF);
        }
    }
    return px;
}

std::vector<uint32_t> ScaleImage(const std::vector<uint32_t>& argb, LONG width, LONG height, LONG newWidth,
                                 LONG newHeight) {
    std::vector<uint32_t> out(static_cast<size_t>(std::max<LONG>(newWidth, 0)) * std::max<LONG>(newHeight, 0), 0);
    // Bad sizes or too few source pixels yield a transparent image of the requested size, so
    // callers can still index the result.
    if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0 ||
        argb.size() < static_cast<size_t>(width) * height)
        return out;
    // Source pixels per output pixel. Scaling 3 columns to 2 gives 1.5: the first output pixel
    // takes column 0 with weight 1 and column 1 with weight 0.5.
    double sx = static_cast<double>(width) / newWidth, sy = static_cast<double>(height) / newHeight;
    for (LONG y = 0; y < newHeight; ++y) {
        double y0 = y * sy, y1 = (y + 1) * sy;
        for (LONG x = 0; x < newWidth; ++x) {
            double x0 = x * sx, x1 = (x + 1) * sx;
            // Premultiplied sums, so transparent pixels lend no colour.
            double a = 0, r = 0, g = 0, b = 0, area = 0;
            for (LONG v = static_cast<LONG>(y0); v < std::min<LONG>(height, static_cast<LONG>(std::ceil(y1))); ++v) {
                double wy = std::min<double>(v + 1, y1) - std::max<double>(v, y0);
                for (LONG u = static_cast<LONG>(x0); u < std::min<LONG>(width, static_cast<LONG>(std::ceil(x1))); ++u) {
                    double w = wy * (std::min<double>(u + 1, x1) - std::max<double>(u, x0));
                    if (w <= 0) continue;
                    uint32_t p = argb[static_cast<size_t>(v) * width + u];
                    double pa = (p >> 24) / 255.0;
                    a += w * pa;
                    r += w * pa * ((p >> 16) & 0xFF);
                    g += w * pa * ((p >> 8) & 0xFF);
                    b += w * pa * (p & 0xFF);
                    area += w;
                }
            }
            if (area <= 0 || a <= 0) continue;
            // Dividing by the alpha sum undoes the premultiplication. An opaque red pixel averaged
            // with a transparent one stays full red (255) at alpha 128 instead of darkening.
            auto channel = [&](double c) { return static_cast<uint32_t>(std::clamp(std::lround(c / a), 0L, 255L)); };
            uint32_t alpha = static_cast<uint32_t>(std::clamp(std::lround(a / area * 255), 0L, 255L));
            out[static_cast<size_t>(y) * newWidth + x] =
                (alpha << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
    }
    return out;
}

std::vector<uint32_t> SquareIcon(const std::vector<uint32_t>& argb, LONG width, LONG height, LONG size) {
    size = std::max<LONG>(size, 0);
    std::vector<uint32_t> square(static_cast<size_t>(size) * size, 0);
    if (width <= 0 || height <= 0 || size == 0) return square;
    // The longer side fills the square and the other shrinks in proportion, but never to 0: 64 by
    // 32 in a square of 16 becomes 16 by 8, with 4 clear rows above and below.
    LONG cx = width >= height ? size : std::max<LONG>(1, size * width / height);
    LONG cy = height >= width ? size : std::max<LONG>(1, size * height / width);
    std::vector<uint32_t> drawn = ScaleImage(argb, width, height, cx, cy);
    for (LONG y = 0; y < cy; ++y)
        for (LONG x = 0; x < cx; ++x)
            square[static_cast<size_t>(y + (size - cy) / 2) * size + x + (size - cx) / 2] =
                drawn[static_cast<size_t>(y) * cx + x];
    return square;
}

}  // namespace controls::draw
