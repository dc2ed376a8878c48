// A surface with a presentation space over it, for drawing tests without
// windows.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "api.h"
#include "gpi/Gpi.h"

struct Canvas {
    gpi::Surface surface;
    HPS hps;

    // clip empty: the whole surface.
    Canvas(LONG width, LONG height, std::vector<RECTL> clip = {}, POINTL origin = {0, 0},
           const std::string& defaultFont = "")
        : surface(width, height) {
        if (clip.empty()) clip.push_back({0, 0, width, height});
        hps = gpi::CreatePresentationSpace(&surface, origin, clip, defaultFont);
    }
    ~Canvas() { gpi::DestroyPresentationSpace(hps); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint32_t At(LONG x, LONG y) const { return surface.At(x, y); }
    // Number of pixels of colour rgb in [x0, x1) x [y0, y1).
    int Count(LONG x0, LONG y0, LONG x1, LONG y1, uint32_t rgb) const {
        int n = 0;
        for (LONG y = y0; y < y1; ++y)
            for (LONG x = x0; x < x1; ++x) n += At(x, y) == rgb;
        return n;
    }
    // Selects logical font 1 from the attributes; returns GpiCreateLogFont's result.
    LONG UseFont(const FATTRS& attrs) {
        GpiDeleteSetId(hps, 1);
        const LONG result = GpiCreateLogFont(hps, nullptr, 1, &attrs);
        GpiSetCharSet(hps, 1);
        return result;
    }
    FONTMETRICS Metrics() const {
        FONTMETRICS fm{};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        return fm;
    }
};

inline FATTRS Attrs(const char* face, LONG height = 0, LONG width = 0, USHORT selection = 0) {
    FATTRS a{};
    a.usRecordLength = sizeof(FATTRS);
    a.fsSelection = selection;
    std::strncpy(a.szFacename, face, FACESIZE - 1);
    a.lMaxBaselineExt = height;
    a.lAveCharWidth = width;
    return a;
}

inline FATTRS SystemMonospaced() { return Attrs("System Monospaced", 16, 8); }

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
