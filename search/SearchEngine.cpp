// The search: hex pattern parsing, the forward scan and the move of the
// view to a hit.
//
// The scan finds exactly the first position p >= startOffset at which the
// plain byte-by-byte comparison (folded through one lower-case table for
// AsciiNoCase) succeeds. To get there at memory speed it filters with two
// bytes of the pattern, the two that are rarest in ordinary text, compared
// at 32 positions at once; only positions where both agree are compared in
// full. Folding in the filter relies on one fact of the table: a folded
// byte equals a lower-case letter c exactly when the byte, with bit 0x20
// set, equals c; for any other value it must equal the byte itself.
#include "search/SearchEngine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "app/Messages.h"
#include "document/FileBuffer.h"
#include "view/LineScan.h"
#include "view/Scrolling.h"
#include "view/ViewState.h"

SearchStateRecord SearchState;

namespace {

// The fixed lower-case table: "A"-"Z" to "a"-"z", every other byte to itself.
struct LowerCaseTable {
    BYTE map[256];
    constexpr LowerCaseTable() : map() {
        for (int i = 0; i < 256; ++i) map[i] = static_cast<BYTE>(i >= 'A' && i <= 'Z' ? i + 0x20 : i);
    }
};
constexpr LowerCaseTable kLower;

// How common a byte is in ordinary text and binary files, higher is more
// common. Only the speed of the scan depends on it, never its result.
struct Commonness {
    BYTE score[256];
    constexpr Commonness() : score() {
        for (int i = 0; i < 256; ++i) score[i] = i < 0x20 ? 30 : i < 0x7F ? 90 : 50;
        const char* letters = "etaoinsrhldcumfpgwybvkxjqz";  // by frequency in English
        for (int i = 0; letters[i] != 0; ++i) {
            score[static_cast<BYTE>(letters[i])] = static_cast<BYTE>(250 - 6 * i);
            score[static_cast<BYTE>(letters[i] - 0x20)] = static_cast<BYTE>(130 - 3 * i);
        }
        for (int i = '0'; i <= '9'; ++i) score[i] = 120;
        score[0x20] = 255;
        score[0x0A] = 200;
        for (int c : {',', '.'}) score[c] = 150;
        for (int c : {'\t', '\r', '-', '_', '(', ')', '=', ';'}) score[c] = 110;
        score[0x00] = 160;  // binary files
        score[0xFF] = 100;
    }
};
constexpr Commonness kCommon;

// The pattern as the scan uses it.
struct Needle {
    const BYTE* bytes;  // the pattern, folded when fold is set
    size_t length;      // bytes in the pattern, at least 1
    bool fold;          // compare through kLower
    size_t first;       // offset in the pattern of the rarest byte
    size_t second;      // offset of the next rarest (first when length is 1)
    BYTE firstMask;     // 0x20 when the filter byte at first folds (a letter), else 0
    BYTE secondMask;    // the same for second
};

Needle MakeNeedle(const BYTE* bytes, size_t length, bool fold) {
    Needle needle{bytes, length, fold, 0, 0, 0, 0};
    auto score = [&](size_t i) {
        BYTE b = bytes[i];
        // A folded letter matches both cases: as common as the two together.
        return fold && b >= 'a' && b <= 'z' ? kCommon.score[b] + kCommon.score[b - 0x20] : int{kCommon.score[b]};
    };
    for (size_t i = 1; i < length; ++i) {
        if (score(i) < score(needle.first)) needle.first = i;
    }
    needle.second = needle.first;
    for (size_t i = 0; i < length; ++i) {
        if (i == needle.first) continue;
        if (needle.second == needle.first || score(i) < score(needle.second)) needle.second = i;
    }
    auto maskOf = [&](size_t i) { return static_cast<BYTE>(fold && bytes[i] >= 'a' && bytes[i] <= 'z' ? 0x20 : 0); };
    needle.firstMask = maskOf(needle.first);
    needle.secondMask = maskOf(needle.second);
    return needle;
}

bool MatchesAt(const BYTE* data, const Needle& needle) {
    if (!needle.fold) return std::memcmp(data, needle.bytes, needle.length) == 0;
    for (size_t i = 0; i < needle.length; ++i) {
        if (kLower.map[data[i]] != needle.bytes[i]) return false;
    }
    return true;
}

// Positions from..last one at a time; last + 1 when none matches.
size_t ScanScalar(const BYTE* data, size_t from, size_t last, const Needle& needle) {
    const BYTE b1 = needle.bytes[needle.first];
    const BYTE b2 = needle.bytes[needle.second];
    for (size_t p = from; p <= last; ++p) {
        if ((data[p + needle.first] | needle.firstMask) == b1 && (data[p + needle.second] | needle.secondMask) == b2 &&
            MatchesAt(data + p, needle)) {
            return p;
        }
    }
    return last + 1;
}

#if defined(__x86_64__)

// Checks the candidates in a mask of positions base, base + 1, ...
inline bool FirstMatchIn(uint64_t mask, const BYTE* data, size_t base, const Needle& needle, size_t* hit) {
    while (mask != 0) {
        size_t p = base + static_cast<size_t>(__builtin_ctzll(mask));
        if (MatchesAt(data + p, needle)) {
            *hit = p;
            return true;
        }
        mask &= mask - 1;
    }
    return false;
}

// Bit i set when position p + i passes the two-byte filter.
__attribute__((target("avx2"), always_inline)) inline uint32_t Candidates32(const BYTE* p1, const BYTE* p2, __m256i v1,
                                                                            __m256i v2, __m256i m1, __m256i m2) {
    __m256i a = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1)), m1);
    __m256i b = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p2)), m2);
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, v1), _mm256_cmpeq_epi8(b, v2))));
}

__attribute__((target("avx2"))) size_t ScanAvx2(const BYTE* data, size_t from, size_t last, const Needle& needle) {
    const __m256i v1 = _mm256_set1_epi8(static_cast<char>(needle.bytes[needle.first]));
    const __m256i v2 = _mm256_set1_epi8(static_cast<char>(needle.bytes[needle.second]));
    const __m256i m1 = _mm256_set1_epi8(static_cast<char>(needle.firstMask));
    const __m256i m2 = _mm256_set1_epi8(static_cast<char>(needle.secondMask));
    const BYTE* p1 = data + needle.first;
    const BYTE* p2 = data + needle.second;
    size_t p = from;
    size_t hit = 0;
    // Every load stays inside the data: position p + 63 <= last means its
    // pattern ends at last + length - 1, the last byte.
    for (; p <= last && last - p >= 63; p += 64) {
        uint64_t mask = Candidates32(p1 + p, p2 + p, v1, v2, m1, m2) |
                        (uint64_t{Candidates32(p1 + p + 32, p2 + p + 32, v1, v2, m1, m2)} << 32);
        if (mask != 0 && FirstMatchIn(mask, data, p, needle, &hit)) return hit;
    }
    for (; p <= last && last - p >= 31; p += 32) {
        uint32_t mask = Candidates32(p1 + p, p2 + p, v1, v2, m1, m2);
        if (mask != 0 && FirstMatchIn(mask, data, p, needle, &hit)) return hit;
    }
    return ScanScalar(data, p, last, needle);
}

size_t ScanSse2(const BYTE* data, size_t from, size_t last, const Needle& needle) {
    const __m128i v1 = _mm_set1_epi8(static_cast<char>(needle.bytes[needle.first]));
    const __m128i v2 = _mm_set1_epi8(static_cast<char>(needle.bytes[needle.second]));
    const __m128i m1 = _mm_set1_epi8(static_cast<char>(needle.firstMask));
    const __m128i m2 = _mm_set1_epi8(static_cast<char>(needle.secondMask));
    const BYTE* p1 = data + needle.first;
    const BYTE* p2 = data + needle.second;
    size_t p = from;
    size_t hit = 0;
    for (; p <= last && last - p >= 15; p += 16) {
        __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + p)), m1);
        __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + p)), m2);
        uint32_t mask =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, v1), _mm_cmpeq_epi8(b, v2))));
        if (mask != 0 && FirstMatchIn(mask, data, p, needle, &hit)) return hit;
    }
    return ScanScalar(data, p, last, needle);
}

using ScanLoop = size_t (*)(const BYTE*, size_t, size_t, const Needle&);

ScanLoop LoopFor(ScanKernel choice) {
    if (choice == ScanKernel::Scalar) return ScanScalar;
    if (choice == ScanKernel::Sse2) return ScanSse2;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? ScanAvx2 : ScanSse2;
}

#else

using ScanLoop = size_t (*)(const BYTE*, size_t, size_t, const Needle&);
ScanLoop LoopFor(ScanKernel) { return ScanScalar; }

#endif

std::atomic<ScanLoop> scanLoop{LoopFor(ScanKernel::Best)};  // the scan in use

// The hit that FindNext reported last, so that the Found field reads the
// same however the view has moved since.
struct LastHit {
    bool valid = false;              // a hit has been found in this run
    ULONG offset = 0;                // the hit
    ULONG line = 0;                  // its line (text) or row (hex), 1-based
    ULONG lineStart = 0;             // the start of that line or row
    ViewMode mode = ViewMode::Text;  // the mode it was found in
};
LastHit lastHit;

char foundText[32];  // FormatSearchResult's answer; only the Seek thread asks

int HexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void ChooseScanKernel(ScanKernel kernel) { scanLoop = LoopFor(kernel); }

BOOL ParseHexPattern() {
    SearchStateRecord& s = SearchState;
    s.patternText[sizeof s.patternText - 1] = 0;
    ULONG accumulator = 0;
    int taken = 0;  // characters since the last stored byte or separator
    LONG stored = 0;
    for (size_t i = 0; s.patternText[i] != 0; ++i) {
        unsigned char c = static_cast<unsigned char>(s.patternText[i]);
        ++taken;
        if (c == ' ' || c == ',') {
            // A single digit before a separator is dropped.
            accumulator = 0;
            taken = 0;
            continue;
        }
        int digit = HexDigitValue(c);
        if (digit < 0) {
            s.patternLength = 0;
            s.patternBytes[0] = 0;
            ShowMessage(NULLHANDLE, s.patternText, 19);
            return FALSE;
        }
        accumulator = accumulator * 16 + static_cast<ULONG>(digit);
        if (taken > 1) {
            if (stored < static_cast<LONG>(sizeof s.patternBytes) - 1)
                s.patternBytes[stored++] = static_cast<BYTE>(accumulator & 0xFF);
            accumulator = 0;
            taken = 0;
        }
    }
    s.patternBytes[stored] = 0;
    s.patternLength = stored;
    return TRUE;
}

namespace {

constexpr size_t kNoHit = std::numeric_limits<size_t>::max();
// Bytes scanned and then counted at a time: the count finds them in cache.
constexpr size_t kScanBlock = 256u * 1024u;
// A scan this long or longer is split over threads.
constexpr size_t kParallelScan = 16u * 1024u * 1024u;
constexpr unsigned kMaxScanThreads = 8;

// The splitting in use (ChooseScanSplit).
std::atomic<size_t> scanBlock{kScanBlock};
std::atomic<size_t> parallelScan{kParallelScan};
std::atomic<unsigned> scanThreads{0};  // 0: the processors, at most kMaxScanThreads

// One chunk of a scan: positions [from, to) are scanned, and the breaks of
// [countFrom, the hit or to) are counted as the scan passes them.
struct ScanChunk {
    size_t countFrom = 0;  // where its count starts, from a fresh carry
    size_t from = 0;       // first position it scans
    size_t to = 0;         // one past its last position
    size_t hit = kNoHit;   // its first match
    uint64_t breaks = 0;   // breaks that begin in [countFrom, hit or to)
    BreakCarry end;        // where that count ended
};

// Scans a chunk; stops early (its result unused) once a chunk before it
// has a hit. last is the last position where the whole pattern fits.
void ScanChunkAndCount(const BYTE* data, size_t last, const Needle& needle, ScanLoop loop, bool count, size_t index,
                       std::atomic<size_t>* firstHitChunk, ScanChunk* chunk) {
    size_t counted = chunk->countFrom;
    BreakCarry carry;
    uint64_t breaks = 0;
    const size_t block = scanBlock.load(std::memory_order_relaxed);
    for (size_t p = chunk->from; p < chunk->to; p += block) {
        if (firstHitChunk->load(std::memory_order_relaxed) < index) return;
        const size_t blockEnd = std::min(chunk->to, p + block);
        const size_t hit = loop(data, p, std::min(blockEnd - 1, last), needle);
        const size_t countTo = hit < blockEnd ? hit : blockEnd;
        if (count) {
            breaks += CountLineBreaks(data + counted, countTo - counted, carry);
            counted = countTo;
        }
        if (hit < blockEnd) {
            chunk->hit = hit;
            size_t seen = firstHitChunk->load();
            while (index < seen && !firstHitChunk->compare_exchange_weak(seen, index)) {
            }
            break;
        }
    }
    chunk->breaks = breaks;
    chunk->end = carry;
}

}  // namespace
void ChooseScanSplit(size_t blockBytes, size_t parallelFrom, unsigned threads) {
    scanBlock = blockBytes != 0 ? blockBytes : kScanBlock;
    parallelScan = parallelFrom != 0 ? parallelFrom : kParallelScan;
    scanThreads = threads;
}

BOOL FindNext(const BYTE* pattern, LONG length, bool foldCase) {
    if (pattern == nullptr || length <= 0) return FALSE;
    size_t n = static_cast<size_t>(length);
    std::vector<BYTE> folded;
    if (foldCase) {
        folded.resize(n);
        for (size_t i = 0; i < n; ++i) folded[i] = kLower.map[pattern[i]];
        pattern = folded.data();
    }
    Needle needle = MakeNeedle(pattern, n, foldCase);

    // The bytes cannot change or go away while the scan reads them.
    std::shared_lock<std::shared_mutex> document(DocumentLock());
    const BYTE* data = FileBuffer.base;
    size_t size = data != nullptr ? FileBuffer.dataSize : 0;
    ULONG start;
    size_t base = 0;     // a line start whose line is known, at or before start
    ULONG baseLine = 1;  // its line
    bool text;
    {
        std::lock_guard<std::recursive_mutex> view(ViewLock());
        start = SearchState.startOffset;
        text = ViewState.mode == ViewMode::Text;
        // The top is a line start with its line, except at the end of the
        // data, where the view may show an empty page below the last line.
        if (text && ViewState.topOffset <= start && ViewState.topOffset < size) {
            base = ViewState.topOffset;
            baseLine = ViewState.topLine;
        }
    }
    size_t hit = kNoHit;
    uint64_t breaks = 0;
    if (n <= size && start <= size - n) {
        const size_t last = size - n;
        const ScanLoop loop = scanLoop.load(std::memory_order_relaxed);
        const size_t positions = last + 1 - start;
        unsigned threads = 1;
        if (positions >= parallelScan.load(std::memory_order_relaxed)) {
            threads = scanThreads.load(std::memory_order_relaxed);
            if (threads == 0) threads = std::min(std::max(1u, std::thread::hardware_concurrency()), kMaxScanThreads);
        }
        std::vector<ScanChunk> chunks(threads);
        const size_t step = (positions + threads - 1) / threads;
        for (unsigned i = 0; i < threads; ++i) {
            chunks[i].from = std::min(last + 1, start + i * step);
            chunks[i].to = std::min(last + 1, chunks[i].from + step);
            chunks[i].countFrom = i == 0 ? base : chunks[i].from;
        }
        std::atomic<size_t> firstHitChunk{kNoHit};
        std::vector<std::thread> workers;
        for (unsigned i = 1; i < threads; ++i) {
            ScanChunk* chunk = &chunks[i];
            try {
                workers.emplace_back(ScanChunkAndCount, data, last, std::cref(needle), loop, text, size_t{i},
                                     &firstHitChunk, chunk);
            } catch (...) {
                // No thread to spare: this one scans the chunk in turn.
                ScanChunkAndCount(data, last, needle, loop, text, i, &firstHitChunk, chunk);
            }
        }
        ScanChunkAndCount(data, last, needle, loop, text, 0, &firstHitChunk, &chunks[0]);
        for (std::thread& worker : workers) worker.join();

        // The first chunk with a hit has the answer; the counts of the
        // chunks before it, and its own up to the hit, join in order.
        BreakCarry carry;
        for (const ScanChunk& chunk : chunks) {
            const size_t countTo = chunk.hit != kNoHit ? chunk.hit : chunk.to;
            if (text)
                breaks += RecountFromCarry(data + chunk.countFrom, countTo - chunk.countFrom, carry, chunk.breaks,
                                           chunk.end, &carry);
            if (chunk.hit != kNoHit) {
                hit = chunk.hit;
                break;
            }
        }
        // A pair whose first byte is just before the hit ends on the hit:
        // the hit is on the line that pair ends.
        if (hit != kNoHit && carry.open != 0 && (data[hit] == 0x0A || data[hit] == 0x0D) && data[hit] != carry.open)
            --breaks;
    }

    std::lock_guard<std::recursive_mutex> view(ViewLock());
    if (hit == kNoHit) {
        SearchState.startOffset = 0;
        return FALSE;
    }
    ULONG h = static_cast<ULONG>(hit);
    SearchState.startOffset = h + 1;
    if (ViewState.mode == ViewMode::Text) {
        // A switch to text mode during a scan that began in hex counted
        // nothing: the line is counted now.
        ViewState.topLine = text ? baseLine + static_cast<ULONG>(breaks) : CountLines(0, h) + 1;
        ViewState.topOffset = LineStartOf(h);
    } else {
        ViewState.topLine = h / 16 + 1;
        ViewState.topOffset = (ViewState.topLine - 1) * 16;
    }
    SyncScrollPosition();
    lastHit = LastHit{true, h, ViewState.topLine, ViewState.topOffset, ViewState.mode};
    return TRUE;
}

const char* FormatSearchResult() {
    LastHit shown = lastHit;
    if (!shown.valid) {
        std::lock_guard<std::recursive_mutex> view(ViewLock());
        ULONG next = SearchState.startOffset;
        shown = LastHit{true, next > 0 ? next - 1 : 0, ViewState.topLine, ViewState.topOffset, ViewState.mode};
    }
    if (shown.mode == ViewMode::Text) {
        std::snprintf(foundText, sizeof foundText, "@%d:%d", static_cast<int>(shown.line),
                      static_cast<int>(shown.offset - shown.lineStart));
    } else {
        std::snprintf(foundText, sizeof foundText, "%#.4x %.4x", shown.offset >> 16, shown.offset & 0xFFFF);
    }
    return foundText;
}
