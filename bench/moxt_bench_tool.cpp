// The program's side of bench/compare.sh: generates the test file, and
// times a load, a count and a scan with the viewer's own code.
//
//   moxt_bench_tool capacity                 largest file a load can hold
//   moxt_bench_tool generate FILE SIZE [cr]  text of lines of 60-80 bytes, pattern planted near the end;
//                                            with cr every line ends in a carriage return alone
//   moxt_bench_tool load-count FILE          one LoadDocument (open, commit, read and count, mode)
//   moxt_bench_tool count FILE [REPS]        CountLines(0, dataSize) over the loaded buffer, best of REPS
//   moxt_bench_tool find FILE TEXT [nocase] [REPS]   load, then FindNext from 0, best of REPS (default 1)
//
// Each prints "seconds=S" (in process) and a few facts on one line; the
// whole process, from exec to exit, is what bench/compare.sh times.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TextGenerator.h"
#include "api.h"
#include "app/AppState.h"
#include "document/FileBuffer.h"
#include "search/SearchEngine.h"
#include "view/ViewState.h"

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

long long PeakResidentBytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: moxt_bench_tool capacity | generate FILE SIZE [cr] | load-count FILE | count FILE [REPS] | "
                 "find FILE TEXT [nocase] [REPS]\n");
    return 2;
}

bool Load(const char* path) {
    ReserveFileBuffer();
    if (FileBuffer.base == nullptr) {
        std::fprintf(stderr, "no file buffer\n");
        return false;
    }
    LoadDocument(path);
    if (FileBuffer.dataSize == 0) {
        std::fprintf(stderr, "%s did not load (reserved %lu bytes)\n", path,
                     static_cast<unsigned long>(FileBuffer.reservedSize));
        return false;
    }
    return true;
}

int Generate(const char* path, unsigned long long size, bool returns) {
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return 1;
    benchtext::TextGenerator generator;
    const size_t chunk = 8u << 20;
    std::vector<char> buffer(chunk);
    const unsigned long long patternAt = size > 4096 ? size - 3000 : size / 2;
    for (unsigned long long at = 0; at < size; at += chunk) {
        size_t n = static_cast<size_t>(std::min<unsigned long long>(chunk, size - at));
        generator.Fill(buffer.data(), n);
        if (patternAt >= at && patternAt < at + n)
            benchtext::TextGenerator::Plant(buffer.data(), n, static_cast<size_t>(patternAt - at));
        if (returns) std::replace(buffer.begin(), buffer.begin() + static_cast<long>(n), '\n', '\r');
        if (std::fwrite(buffer.data(), 1, n, out) != n) return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "capacity") {
        ReserveFileBuffer();
        // The largest size whose pages (one more than its whole pages) fit.
        unsigned long long pages = FileBuffer.reservedSize / 4096;
        std::printf("%llu\n", pages >= 1 ? (pages - 1) * 4096 + 4095 : 0);
        return 0;
    }
    if (command == "generate" && (argc == 4 || argc == 5)) {
        return Generate(argv[2], std::strtoull(argv[3], nullptr, 10), argc == 5 && std::strcmp(argv[4], "cr") == 0);
    }
    if (argc < 3) return Usage();
    const char* path = argv[2];

    if (command == "load-count") {
        ReserveFileBuffer();
        double start = Now();
        LoadDocument(path);
        double seconds = Now() - start;
        if (FileBuffer.dataSize == 0) return 1;
        std::printf("seconds=%.4f bytes=%lu lines=%lu peak_rss=%lld\n", seconds,
                    static_cast<unsigned long>(FileBuffer.dataSize), static_cast<unsigned long>(ViewState.lineCount),
                    PeakResidentBytes());
        return 0;
    }
    if (command == "count") {
        if (!Load(path)) return 1;
        int reps = argc > 3 ? std::atoi(argv[3]) : 5;
        double best = 1e9;
        ULONG lines = 0;
        for (int i = 0; i < reps; ++i) {
            double start = Now();
            lines = CountLines(0, FileBuffer.dataSize);
            best = std::min(best, Now() - start);
        }
        std::printf("seconds=%.4f lines=%lu\n", best, static_cast<unsigned long>(lines));
        return 0;
    }
    if (command == "find" && argc >= 4) {
        if (!Load(path)) return 1;
        std::string text = argv[3];
        bool fold = argc > 4 && std::strcmp(argv[4], "nocase") == 0;
        int reps = argc > 5 ? std::atoi(argv[5]) : 1;
        double best = 1e9;
        bool found = false;
        ULONG hit = 0;
        for (int i = 0; i < reps; ++i) {
            SearchState.startOffset = 0;
            double start = Now();
            found = FindNext(reinterpret_cast<const BYTE*>(text.data()), static_cast<LONG>(text.size()), fold);
            best = std::min(best, Now() - start);
            hit = SearchState.startOffset - 1;
        }
        std::printf("seconds=%.4f found=%d offset=%lu line=%lu\n", best, found ? 1 : 0, static_cast<unsigned long>(hit),
                    static_cast<unsigned long>(ViewState.topLine));
        return found ? 0 : 1;
    }
    return Usage();
}
