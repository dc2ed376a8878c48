// The hot loops of the viewer under Google Benchmark: counting lines (in a
// text of line feeds and in one of carriage returns), walking many lines at
// once, a line up among blank CR LF lines, scanning for a pattern, and
// reading a file into fresh pages.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "TextGenerator.h"
#include "api.h"
#include "document/FileBuffer.h"
#include "search/SearchEngine.h"
#include "view/ViewState.h"

namespace {

constexpr size_t kTextSize = 64u << 20;

// One generated text with the pattern planted near its end, shown as the
// loaded file.
const std::string& Text() {
    static std::string text = [] {
        benchtext::TextGenerator generator;
        std::string t = generator.Make(kTextSize);
        benchtext::TextGenerator::Plant(t.data(), t.size(), t.size() - 3000);
        return t;
    }();
    FileBuffer.base = reinterpret_cast<BYTE*>(const_cast<char*>(text.data()));
    FileBuffer.dataSize = static_cast<ULONG>(text.size());
    return text;
}

void CountWholeText(benchmark::State& state) {
    const std::string& text = Text();
    ViewState.mode = ViewMode::Text;
    for (auto _ : state) benchmark::DoNotOptimize(CountLines(0, FileBuffer.dataSize));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(CountWholeText);

// The same text with every line ended by a carriage return alone: every
// block holds a CR, so every block is counted again with bit masks.
void CountWholeTextOfReturns(benchmark::State& state) {
    static std::string returns = [] {
        std::string t = Text();
        std::replace(t.begin(), t.end(), '\n', '\r');
        return t;
    }();
    FileBuffer.base = reinterpret_cast<BYTE*>(returns.data());
    FileBuffer.dataSize = static_cast<ULONG>(returns.size());
    ViewState.mode = ViewMode::Text;
    for (auto _ : state) benchmark::DoNotOptimize(CountLines(0, FileBuffer.dataSize));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * returns.size()));
}
BENCHMARK(CountWholeTextOfReturns);

// A slider dragged from the top to the bottom and back.
void StepWholeText(benchmark::State& state) {
    const std::string& text = Text();
    ViewState.mode = ViewMode::Text;
    for (auto _ : state) {
        ViewState.topOffset = 0;
        ViewState.topLine = 1;
        StepForward(0xFFFFFFFFu);
        StepBack(0xFFFFFFFFu);
        benchmark::DoNotOptimize(ViewState.topOffset);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(StepWholeText);

// One line up near the end of 8 MiB of blank lines ended by CR LF: a
// chain of alternating breaks as long as the file.
void StepBackInBlankLines(benchmark::State& state) {
    static std::string blank = [] {
        std::string t;
        for (size_t i = 0; i < (8u << 20) / 2; ++i) t.append("\r\n");
        return t;
    }();
    FileBuffer.base = reinterpret_cast<BYTE*>(blank.data());
    FileBuffer.dataSize = static_cast<ULONG>(blank.size());
    ViewState.mode = ViewMode::Text;
    for (auto _ : state) {
        ViewState.topOffset = static_cast<ULONG>(blank.size() - 200);
        ViewState.topLine = static_cast<ULONG>(blank.size() / 2 - 99);
        StepBack(1);
        benchmark::DoNotOptimize(ViewState.topOffset);
    }
}
BENCHMARK(StepBackInBlankLines);

void FindPlanted(benchmark::State& state) {
    const std::string& text = Text();
    ViewState.mode = ViewMode::Text;
    const char* pattern = benchtext::PlantedPattern();
    bool fold = state.range(0) != 0;
    for (auto _ : state) {
        SearchState.startOffset = 0;
        benchmark::DoNotOptimize(
            FindNext(reinterpret_cast<const BYTE*>(pattern), static_cast<LONG>(std::strlen(pattern)), fold));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(FindPlanted)->Arg(0)->Arg(1)->ArgName("nocase");

// One read of a whole file into pages committed just before it.
void ReadIntoFreshPages(benchmark::State& state) {
    const std::string& text = Text();
    char path[] = "/tmp/moxt-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        state.SkipWithError("cannot write the file");
        return;
    }
    close(fd);
    for (auto _ : state) {
        PVOID base = nullptr;
        HFILE file = 0;
        ULONG action = 0, actual = 0;
        DosAllocMem(&base, kTextSize + 4096, PAG_READ | PAG_WRITE);
        DosSetMem(base, kTextSize + 4096, PAG_COMMIT | PAG_READ | PAG_WRITE);
        DosOpen(path, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr);
        DosRead(file, base, kTextSize, &actual);
        DosClose(file);
        DosFreeMem(base);
        benchmark::DoNotOptimize(actual);
    }
    unlink(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadIntoFreshPages)->Unit(benchmark::kMillisecond);

}  // namespace
