// Why not std::count: g++ at -O2 does not vectorise it, and counting the
// lines of a large file is the cost of every load and mode switch.
//
// The break count works in blocks of 4 KiB (the AVX2 kernel first in spans
// of 32640 bytes, as many as its byte counters can count, and in blocks
// only inside a span that holds a CR; after a span with a CR the next goes
// straight to masks, until a span of masks finds no CR). Each block or span is first counted
// as line feeds alone, with byte counters (a vector of bytes compared with
// 0x0A, the all-ones result subtracted from the counters, summed at its
// end), while the same loads are compared with 0x0D too. One with no
// carriage return (all of nearly every file) is done then: its count is
// its line feeds, less one when it begins with the LF of a CR LF opened
// before it. Summing once a span rather than once a block keeps a file
// without CR counting as fast as line feeds alone once it is larger than
// the caches. Only bytes near a CR are counted again, 64 at a time as bit
// masks:
//
//   e   bit i set when byte i is a break and byte i - 1 is the other break:
//       byte i may end a pair;
//   runs of set bits in e are chains such as CR LF CR LF; pairs form left
//       to right, so in a run the first bit, the third, ... end pairs.
//       Runs that start on an even bit take the even bits, the others the
//       odd ones; adding the run's first bit to e clears exactly the runs
//       that start on an even bit, which tells the two kinds apart;
//   the count is the breaks bytes less the pair ends.
//
// The carry between words is the last byte's kind, whether it was in a
// run and whether it ended a pair. The AVX2 kernel is chosen at run time;
// SSE2 is always there on x86-64.
#include "view/LineScan.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCr = 0x0D;
constexpr size_t kBlock = 4096;                        // bytes per block of the break count
constexpr size_t kSpan = 255 * 128;                    // the most bytes the AVX2 byte counters can count at once
constexpr uint64_t kEvenBits = 0x5555555555555555ull;  // bits 0, 2, 4, ...

// One byte of the plain count; returns 1 when a break begins at it.
inline uint64_t Step(uint8_t& open, uint8_t b) {
    if (b == kLf || b == kCr) {
        if (open != 0 && open != b) {
            open = 0;  // the second byte of a pair
            return 0;
        }
        open = b;
        return 1;
    }
    open = 0;
    return 0;
}

uint64_t BreaksPlain(const uint8_t* data, size_t size, BreakCarry& carry) {
    uint64_t count = 0;
    uint8_t open = carry.open;
    for (size_t i = 0; i < size; ++i) count += Step(open, data[i]);
    carry.open = open;
    return count;
}

// The carry from one 64-byte word to the next, each in bit 0.
struct WordCarry {
    uint64_t cr = 0;       // the last byte was CR (for the first word: an open CR before it)
    uint64_t lf = 0;       // the same for LF
    uint64_t inRun = 0;    // the last byte may have ended a pair (its bit in e)
    uint64_t pairEnd = 0;  // the last byte did end a pair
};

WordCarry FromCarry(BreakCarry carry) { return WordCarry{carry.open == kCr, carry.open == kLf, 0, 0}; }

BreakCarry ToCarry(const WordCarry& w) {
    if (w.pairEnd != 0) return BreakCarry{};
    return BreakCarry{static_cast<uint8_t>(w.cr != 0 ? kCr : w.lf != 0 ? kLf : 0)};
}

// The pair ends among 64 bytes whose CR and LF positions are the masks.
inline uint64_t PairEnds(uint64_t cr, uint64_t lf, WordCarry& w) {
    const uint64_t e = (cr & ((lf << 1) | w.lf)) | (lf & ((cr << 1) | w.cr));
    const uint64_t starts = e & ~((e << 1) | w.inRun);
    // A run that goes on from the word before: its bit 0 ends a pair unless
    // the byte before did; then it counts as a run starting on an even bit.
    const uint64_t evenStarts = (starts & kEvenBits) | (e & w.inRun & ~w.pairEnd & 1);
    const uint64_t evenRuns = e & ~(e + evenStarts);
    const uint64_t ends = (evenRuns & kEvenBits) | (e & ~evenRuns & ~kEvenBits);
    w = WordCarry{cr >> 63, lf >> 63, e >> 63, ends >> 63};
    return ends;
}

#if defined(__x86_64__)

// The breaks of [data, data + size), a multiple of 64 bytes, as bit masks;
// *returns tells whether a CR was among the bytes.
__attribute__((target("avx2,popcnt"))) inline uint64_t MaskedWordsAvx2(const uint8_t* data, size_t size,
                                                                       BreakCarry& carry, bool* returns) {
    const __m256i lineFeed = _mm256_set1_epi8(static_cast<char>(kLf));
    const __m256i carriageReturn = _mm256_set1_epi8(static_cast<char>(kCr));
    WordCarry w = FromCarry(carry);
    uint64_t total = 0;
    uint64_t anyReturn = 0;
    for (size_t at = 0; at < size; at += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 32));
        const uint64_t lf = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lineFeed))) |
                            uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, lineFeed)))} << 32;
        const uint64_t cr = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, carriageReturn))) |
                            uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, carriageReturn)))}
                                << 32;
        const uint64_t ends = PairEnds(cr, lf, w);
        total += static_cast<uint64_t>(__builtin_popcountll(cr | lf) - __builtin_popcountll(ends));
        anyReturn |= cr;
    }
    carry = ToCarry(w);
    *returns = anyReturn != 0;
    return total;
}

// The line feeds of [data, data + size), a multiple of 128 bytes and at
// most kSpan, into *feeds, or false when a CR is among the bytes.
__attribute__((target("avx2"))) inline bool FeedsWithoutReturnsAvx2(const uint8_t* data, size_t size, uint64_t* feeds) {
    const __m256i lineFeed = _mm256_set1_epi8(static_cast<char>(kLf));
    const __m256i carriageReturn = _mm256_set1_epi8(static_cast<char>(kCr));
    const __m256i zero = _mm256_setzero_si256();
    __m256i c0 = zero, c1 = zero, c2 = zero, c3 = zero, returns = zero;
    for (size_t at = 0; at < size; at += 128) {
        const __m256i* p = reinterpret_cast<const __m256i*>(data + at);
        const __m256i v0 = _mm256_loadu_si256(p), v1 = _mm256_loadu_si256(p + 1);
        const __m256i v2 = _mm256_loadu_si256(p + 2), v3 = _mm256_loadu_si256(p + 3);
        c0 = _mm256_sub_epi8(c0, _mm256_cmpeq_epi8(v0, lineFeed));
        c1 = _mm256_sub_epi8(c1, _mm256_cmpeq_epi8(v1, lineFeed));
        c2 = _mm256_sub_epi8(c2, _mm256_cmpeq_epi8(v2, lineFeed));
        c3 = _mm256_sub_epi8(c3, _mm256_cmpeq_epi8(v3, lineFeed));
        returns = _mm256_or_si256(
            returns,
            _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpeq_epi8(v0, carriageReturn), _mm256_cmpeq_epi8(v1, carriageReturn)),
                _mm256_or_si256(_mm256_cmpeq_epi8(v2, carriageReturn), _mm256_cmpeq_epi8(v3, carriageReturn))));
    }
    if (!_mm256_testz_si256(returns, returns)) return false;
    const __m256i sums = _mm256_add_epi64(_mm256_add_epi64(_mm256_sad_epu8(c0, zero), _mm256_sad_epu8(c1, zero)),
                                          _mm256_add_epi64(_mm256_sad_epu8(c2, zero), _mm256_sad_epu8(c3, zero)));
    *feeds =
        static_cast<uint64_t>(_mm256_extract_epi64(sums, 0)) + static_cast<uint64_t>(_mm256_extract_epi64(sums, 1)) +
        static_cast<uint64_t>(_mm256_extract_epi64(sums, 2)) + static_cast<uint64_t>(_mm256_extract_epi64(sums, 3));
    return true;
}

// The count of bytes without a CR: their line feeds, less the LF that
// closes a CR LF opened before them; only a last LF stays open.
inline uint64_t FeedsAsBreaks(const uint8_t* data, size_t size, uint64_t feeds, BreakCarry& carry) {
    const uint64_t closing = carry.open == kCr && data[0] == kLf ? 1 : 0;
    carry.open = data[size - 1] == kLf ? kLf : 0;
    return feeds - closing;
}

__attribute__((target("avx2,popcnt"))) uint64_t BreaksAvx2(const uint8_t* data, size_t size, BreakCarry& carry) {
    uint64_t total = 0;
    bool returnsBefore = false;  // the span before held a CR
    while (size >= 128) {
        const size_t span = std::min<size_t>(size & ~size_t{127}, kSpan);
        uint64_t feeds = 0;
        bool returns = false;
        if (returnsBefore) {
            // CRs everywhere so far (CR or CR LF line ends): straight to masks.
            total += MaskedWordsAvx2(data, span, carry, &returns);
            returnsBefore = returns;
        } else if (FeedsWithoutReturnsAvx2(data, span, &feeds)) {
            total += FeedsAsBreaks(data, span, feeds, carry);
        } else {
            // A CR here and there: masks only for the blocks that hold one.
            for (size_t at = 0; at < span; at += kBlock) {
                const size_t block = std::min(kBlock, span - at);
                if (FeedsWithoutReturnsAvx2(data + at, block, &feeds)) {
                    total += FeedsAsBreaks(data + at, block, feeds, carry);
                } else {
                    total += MaskedWordsAvx2(data + at, block, carry, &returns);
                }
            }
            returnsBefore = true;
        }
        data += span;
        size -= span;
    }
    return total + BreaksPlain(data, size, carry);
}

inline uint64_t MaskOf(const uint8_t* data, __m128i value) {
    uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k));
        mask |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, value)))} << (16 * k);
    }
    return mask;
}

uint64_t BreaksSse2(const uint8_t* data, size_t size, BreakCarry& carry) {
    const __m128i lineFeed = _mm_set1_epi8(static_cast<char>(kLf));
    const __m128i carriageReturn = _mm_set1_epi8(static_cast<char>(kCr));
    const __m128i zero = _mm_setzero_si128();
    uint64_t total = 0;
    while (size >= 64) {
        const size_t block = std::min<size_t>(size & ~size_t{63}, kBlock);
        __m128i c0 = zero, c1 = zero, c2 = zero, c3 = zero, returns = zero;
        for (size_t at = 0; at < block; at += 64) {
            const __m128i* p = reinterpret_cast<const __m128i*>(data + at);
            const __m128i v0 = _mm_loadu_si128(p), v1 = _mm_loadu_si128(p + 1);
            const __m128i v2 = _mm_loadu_si128(p + 2), v3 = _mm_loadu_si128(p + 3);
            c0 = _mm_sub_epi8(c0, _mm_cmpeq_epi8(v0, lineFeed));
            c1 = _mm_sub_epi8(c1, _mm_cmpeq_epi8(v1, lineFeed));
            c2 = _mm_sub_epi8(c2, _mm_cmpeq_epi8(v2, lineFeed));
            c3 = _mm_sub_epi8(c3, _mm_cmpeq_epi8(v3, lineFeed));
            returns = _mm_or_si128(
                returns,
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v0, carriageReturn), _mm_cmpeq_epi8(v1, carriageReturn)),
                             _mm_or_si128(_mm_cmpeq_epi8(v2, carriageReturn), _mm_cmpeq_epi8(v3, carriageReturn))));
        }
        if (_mm_movemask_epi8(returns) == 0) {
            const __m128i sums = _mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(c0, zero), _mm_sad_epu8(c1, zero)),
                                               _mm_add_epi64(_mm_sad_epu8(c2, zero), _mm_sad_epu8(c3, zero)));
            const uint64_t feeds = static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
                                   static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
            total += feeds - (carry.open == kCr && data[0] == kLf ? 1 : 0);
            carry.open = data[block - 1] == kLf ? kLf : 0;
        } else {
            WordCarry w = FromCarry(carry);
            for (size_t at = 0; at < block; at += 64) {
                const uint64_t lf = MaskOf(data + at, lineFeed);
                const uint64_t cr = MaskOf(data + at, carriageReturn);
                const uint64_t ends = PairEnds(cr, lf, w);
                total += static_cast<uint64_t>(__builtin_popcountll(cr | lf) - __builtin_popcountll(ends));
            }
            carry = ToCarry(w);
        }
        data += block;
        size -= block;
    }
    return total + BreaksPlain(data, size, carry);
}

#endif

using BreakKernel = uint64_t (*)(const uint8_t*, size_t, BreakCarry&);

BreakKernel KernelFor(LineScanKernel choice) {
#if defined(__x86_64__)
    if (choice == LineScanKernel::Scalar) return BreaksPlain;
    if (choice == LineScanKernel::Sse2) return BreaksSse2;
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return BreaksAvx2;
    return BreaksSse2;
#else
    (void)choice;
    return BreaksPlain;
#endif
}

std::atomic<BreakKernel> breakKernel{KernelFor(LineScanKernel::Best)};  // the counting loop in use

}  // namespace

void ChooseLineScanKernel(LineScanKernel choice) { breakKernel = KernelFor(choice); }

uint64_t CountLineBreaks(const uint8_t* data, size_t size, BreakCarry& carry) {
    return breakKernel.load(std::memory_order_relaxed)(data, size, carry);
}

uint64_t CountLineBreaksPlain(const uint8_t* data, size_t size, BreakCarry& carry) {
    return BreaksPlain(data, size, carry);
}

uint64_t RecountFromCarry(const uint8_t* data, size_t size, BreakCarry before, uint64_t freshCount, BreakCarry freshEnd,
                          BreakCarry* end) {
    uint8_t carried = before.open;  // the count from before
    uint8_t fresh = 0;              // the count from a fresh carry
    int64_t difference = 0;         // carried count less fresh count so far
    for (size_t i = 0; i < size && carried != fresh; ++i) {
        difference += static_cast<int64_t>(Step(carried, data[i])) - static_cast<int64_t>(Step(fresh, data[i]));
    }
    *end = carried == fresh ? freshEnd : BreakCarry{carried};
    return static_cast<uint64_t>(static_cast<int64_t>(freshCount) + difference);
}

void PieceBreakCount::Add(size_t offset, size_t length) {
    BreakCarry end;
    uint64_t count = CountLineBreaks(base_ + offset, length, end);
    std::lock_guard<std::mutex> lock(mutex_);
    pieces_.push_back(Piece{offset, length, count, end});
}

uint64_t PieceBreakCount::Total(size_t size) const {
    std::vector<Piece> pieces;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pieces = pieces_;
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.offset < b.offset; });
    uint64_t total = 0;
    size_t at = 0;  // counted up to here
    BreakCarry carry;
    for (const Piece& piece : pieces) {
        if (piece.offset < at || piece.offset >= size) continue;  // overlaps what is counted, or beyond the end
        if (piece.offset > at) {
            total += CountLineBreaks(base_ + at, piece.offset - at, carry);
            at = piece.offset;
        }
        if (piece.offset + piece.length > size) break;  // the rest is counted below
        total += RecountFromCarry(base_ + piece.offset, piece.length, carry, piece.count, piece.end, &carry);
        at = piece.offset + piece.length;
    }
    if (at < size) total += CountLineBreaks(base_ + at, size - at, carry);
    return total;
}
