// Font creation and drawing with arbitrary attributes: any FATTRS (any
// face name, sizes up to the extremes of a LONG), a named face or none,
// then metrics, widths and drawing of any bytes at any position. The
// metrics stay within what a screen can show, drawing touches no pixel
// outside the clip rectangle, and memory stays bounded however many fonts
// and sizes go through the cache (libFuzzer's -rss_limit_mb watches).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api.h"
#include "fuzz/FuzzCheck.h"
#include "gpi/Gpi.h"

namespace {

// Picked by index in the fuzz target; the index one past the end stands for no entry.
const char* const kFaces[] = {"",
                              "System Monospaced",
                              "Helvetica",
                              "Helv",
                              "Tms Rmn",
                              "Courier",
                              "DejaVu Sans",
                              "Liberation Mono",
                              "Terminus",
                              "Nimbus Roman",
                              "Times New Roman Bold Italic",
                              "no such face at all"};

constexpr LONG kWidth = 96;
constexpr LONG kHeight = 64;
// A pixel that still has this value counts as untouched, so no drawing colour used below may equal
// it.
constexpr uint32_t kPaper = 0x00123456;  // no colour of the table

}  // namespace

// The input is used up in the order of the Consume calls, so adding, removing or moving one
// changes what every saved input means.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
    FuzzedDataProvider in(input, inputSize);
    FATTRS attrs{};
    const std::vector<uint8_t> raw = in.ConsumeBytes<uint8_t>(sizeof attrs);
    // A short input gives fewer bytes than asked for; the remaining fields stay zero.
    if (!raw.empty()) std::memcpy(&attrs, raw.data(), raw.size());
    // The upper bound is inclusive: of 0 to 12, the values 0 to 11 choose a face and 12 keeps the
    // raw bytes as the name, which may then lack a terminator.
    const int face = in.ConsumeIntegralInRange<int>(0, static_cast<int>(std::size(kFaces)));
    if (face < static_cast<int>(std::size(kFaces))) {
        std::memset(attrs.szFacename, 0, FACESIZE);
        std::strncpy(attrs.szFacename, kFaces[face], FACESIZE - 1);
    }
    // Raw bytes seldom give a believable size, so half of the choices take one from a narrow range
    // that still includes zero and negative values.
    if (in.ConsumeBool()) attrs.lMaxBaselineExt = in.ConsumeIntegralInRange<LONG>(-10, 600);
    if (in.ConsumeBool()) attrs.lAveCharWidth = in.ConsumeIntegralInRange<LONG>(-10, 300);
    const bool named = in.ConsumeBool();
    // The edges are independent, so left may lie beyond right, as in 50 and 20. Then no pixel is
    // inside and the whole surface must keep its paper colour.
    const RECTL clip{in.ConsumeIntegralInRange<LONG>(0, kWidth), in.ConsumeIntegralInRange<LONG>(0, kHeight),
                     in.ConsumeIntegralInRange<LONG>(0, kWidth), in.ConsumeIntegralInRange<LONG>(0, kHeight)};
    const POINTL at{in.ConsumeIntegralInRange<LONG>(-2000, 2000), in.ConsumeIntegralInRange<LONG>(-2000, 2000)};
    const std::string text = in.ConsumeRandomLengthString(64);

    gpi::Surface surface(kWidth, kHeight);
    for (LONG i = 0; i < kWidth * kHeight; ++i) surface.Pixels()[i] = kPaper;
    HPS hps = gpi::CreatePresentationSpace(&surface, {0, 0}, {clip}, "");
    CHECK(hps != 0, "no presentation space");
    STR8 name;
    // STR8 is exactly 8 characters without a terminator.
    std::memcpy(name.str, "FUZZFONT", 8);
    const LONG match = GpiCreateLogFont(hps, named ? &name : nullptr, 1, &attrs);
    // When no font was made, the default one stays selected and the same checks run on it.
    if (match != GPI_ERROR) GpiSetCharSet(hps, 1);
    FONTMETRICS fm{};
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        CHECK(fm.lMaxBaselineExt >= 0 && fm.lMaxBaselineExt <= 1024, "line height %ld",
              static_cast<long>(fm.lMaxBaselineExt));
        CHECK(fm.lAveCharWidth >= 0 && fm.lAveCharWidth <= 1024, "character width %ld",
              static_cast<long>(fm.lAveCharWidth));
        CHECK(fm.lEmHeight >= 0 && fm.lEmHeight <= 1024, "em height %ld", static_cast<long>(fm.lEmHeight));
    }
    const LONG width = GpiQueryTextWidth(hps, static_cast<LONG>(text.size()), text.data());
    // The text has at most 64 bytes, so this allows 2048 pixels for each, 131072 in all.
    CHECK(width >= 0 && width <= 64 * 2048, "text width %ld", static_cast<long>(width));
    GpiSetColor(hps, CLR_BLACK);
    GpiCharStringAt(hps, &at, static_cast<LONG>(text.size()), text.data());
    // The position above is mostly far off the surface; this one, at 24,21, lies on it.
    const POINTL centre{kWidth / 4, kHeight / 3};
    GpiCharStringAt(hps, &centre, static_cast<LONG>(text.size()), text.data());
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) {
            // The left and bottom edges belong to the clip, the right and top ones do not: 10 to
            // 20 covers columns 10 to 19.
            const bool inside = x >= clip.xLeft && x < clip.xRight && y >= clip.yBottom && y < clip.yTop;
            CHECK(inside || surface.At(x, y) == kPaper, "pixel %ld,%ld outside the clip was drawn",
                  static_cast<long>(x), static_cast<long>(y));
        }
    // libFuzzer runs input after input in one process, so whatever is left behind here would add
    // up.
    GpiDeleteSetId(hps, 1);
    gpi::DestroyPresentationSpace(hps);
    return 0;
}
