// One full paint of a 1280 by 1024 client: the view font selected, the page
// rendered through a real presentation space with the real fonts, the font
// deleted, as at every WM_PAINT. The files are generated in memory:
//   text/1GiB     lines of 40 to 120 characters, the view in the middle
//   text/oneline  256 MiB of one line with no line break at all
//   hex/1GiB      random bytes, the view in the middle
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "document/FileBuffer.h"
#include "gpi/Gpi.h"
#include "render/RenderPage.h"
#include "settings/DisplaySettings.h"
#include "view/ViewState.h"

namespace {

constexpr uint64_t kGiB = 1ull << 30;
constexpr LONG kWidth = 1280, kHeight = 1024;

enum class Data { None, Text, OneLine, Binary };

struct Dataset {
    Data kind = Data::None;         // what the buffer holds
    std::unique_ptr<BYTE[]> bytes;  // the file
    uint64_t size = 0;              // its length
    ULONG top = 0;                  // where the view starts
};

Dataset current;

uint64_t Next(uint64_t& s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

// Keeps one file in memory at a time: they are large.
const Dataset& Use(Data kind) {
    if (current.kind == kind) return current;
    current = Dataset{};
    Dataset& d = current;
    d.kind = kind;
    d.size = kind == Data::OneLine ? kGiB / 4 : kGiB;
    d.bytes.reset(new BYTE[d.size]);
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    BYTE* b = d.bytes.get();
    if (kind == Data::Binary) {
        for (uint64_t i = 0; i < d.size; i += 8) {
            const uint64_t v = Next(seed);
            std::memcpy(b + i, &v, 8);
        }
        d.top = static_cast<ULONG>(d.size / 2);
    } else if (kind == Data::OneLine) {
        for (uint64_t i = 0; i < d.size; ++i) b[i] = static_cast<BYTE>('a' + i % 26);
        d.top = 0;
    } else {
        static const char kWords[] = "the quick brown fox jumps over a lazy dog while seven wizards box ";
        uint64_t i = 0;
        while (i < d.size) {
            const uint64_t len = 40 + Next(seed) % 81;
            for (uint64_t k = 0; k < len && i < d.size; ++k, ++i)
                b[i] = static_cast<BYTE>(kWords[(i * 7 + k) % (sizeof kWords - 1)]);
            if (i < d.size) b[i++] = '\n';
        }
        uint64_t mid = d.size / 2;
        while (b[mid] != '\n') ++mid;
        d.top = static_cast<ULONG>(mid + 1);
    }
    return d;
}

void Paint(benchmark::State& state, Data kind, ViewMode mode) {
    const Dataset& d = Use(kind);
    FileBuffer.base = d.bytes.get();
    FileBuffer.dataSize = static_cast<ULONG>(d.size);
    ++FileBuffer.loadCount;
    ViewState = ViewStateRecord{};
    ViewState.mode = mode;
    ViewState.topOffset = d.top;
    DisplaySettings = DisplaySettingsRecord{};
    FillHexFontAttrs();

    gpi::Surface surface(kWidth, kHeight);
    const RECTL client{0, 0, kWidth, kHeight};
    const HPS hps = gpi::CreatePresentationSpace(&surface, {0, 0}, {client}, "");
    for (auto _ : state) {
        const FONTMETRICS fm = SelectViewFont(hps, mode);
        RenderPage(hps, client, fm);
        GpiDeleteSetId(hps, VIEW_FONT_ID);
        benchmark::DoNotOptimize(surface.Pixels()[kWidth * kHeight / 2]);
    }
    gpi::DestroyPresentationSpace(hps);
    FileBuffer.base = nullptr;
    FileBuffer.dataSize = 0;
}

void BM_PaintText1GiB(benchmark::State& s) { Paint(s, Data::Text, ViewMode::Text); }
void BM_PaintTextOneLine256MiB(benchmark::State& s) { Paint(s, Data::OneLine, ViewMode::Text); }
void BM_PaintHex1GiB(benchmark::State& s) { Paint(s, Data::Binary, ViewMode::Hex); }

}  // namespace

BENCHMARK(BM_PaintText1GiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintTextOneLine256MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintHex1GiB)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
