// Both renderers against the page as its rules read one byte at a time
// (tests/render/RenderReference.h): any bytes, top offset, line number,
// horizontal offset, line numbers on or off, window and font metrics;
// every call that can change a pixel of the window must be the same. Each
// input is painted twice from two tops of the same load, as scrolling
// does, so that what the text walk remembers between paints is held too.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render/RenderReference.h"

namespace {

void Compare(const RECTL& client, const FONTMETRICS& fm, bool hex) {
    render_reference::VisibleSurface actual(client, fm.lAveCharWidth), expected(client, fm.lAveCharWidth);
    RenderPageOn(actual, client, fm);
    if (hex)
        render_reference::ReferenceHexPage(expected, client, fm);
    else
        render_reference::ReferencePage(expected, client, fm);
    if (actual.effects == expected.effects) return;
    size_t i = 0;
    while (i < actual.effects.size() && i < expected.effects.size() && actual.effects[i] == expected.effects[i]) ++i;
    std::fprintf(stderr, "%s page differs at call %zu of %zu (expected %zu): \"%s\", expected \"%s\"\n",
                 hex ? "hex" : "text", i, actual.effects.size(), expected.effects.size(),
                 i < actual.effects.size() ? actual.effects[i].c_str() : "(none)",
                 i < expected.effects.size() ? expected.effects[i].c_str() : "(none)");
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
    FuzzedDataProvider in(input, inputSize);
    const bool hex = in.ConsumeIntegralInRange<int>(0, 2) == 0;
    FONTMETRICS fm{};
    fm.lMaxBaselineExt = in.ConsumeIntegralInRange<LONG>(-2, 40);
    fm.lMaxDescender = in.ConsumeIntegralInRange<LONG>(0, 10);
    fm.lAveCharWidth = in.ConsumeIntegralInRange<LONG>(-1, 24);
    fm.lExternalLeading = in.ConsumeIntegralInRange<LONG>(0, 6);
    const RECTL client{0, 0, in.ConsumeIntegralInRange<LONG>(0, 3000), in.ConsumeIntegralInRange<LONG>(0, 700)};
    const ULONG column =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<ULONG>(0, 20) : in.ConsumeIntegralInRange<ULONG>(0, 600);
    const bool numbers = in.ConsumeBool();
    const ULONG line = in.ConsumeIntegral<ULONG>();
    const uint16_t tops[2] = {in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint16_t>()};
    std::vector<uint8_t> data = in.ConsumeRemainingBytes<uint8_t>();

    static ULONG loads = 0;
    FileBuffer = FileBufferRecord{};
    FileBuffer.base = data.data();
    FileBuffer.dataSize = static_cast<ULONG>(data.size());
    FileBuffer.loadCount = ++loads;  // new bytes, as a load gives
    DisplaySettings = DisplaySettingsRecord{};
    for (uint16_t top : tops) {
        ViewState = ViewStateRecord{};
        ViewState.mode = hex ? ViewMode::Hex : ViewMode::Text;
        ViewState.topOffset = data.empty() ? 0 : top % (data.size() + 1);
        ViewState.topLine = line;
        ViewState.columnOffset = column;
        ViewState.showLineNumbers = numbers;
        Compare(client, fm, hex);
    }
    FileBuffer = FileBufferRecord{};
    return 0;
}
