// Why not std::count: g++ at -O2 does not vectorise it, and counting the
// lines of a large file is the cost of every load and mode switch. The
// kernels compare a vector of bytes with 0x0A and subtract the all-ones
// result from byte counters, which are summed every 255 rounds before they
// can overflow. The AVX2 kernel is chosen at run time; SSE2 is always
// there on x86-64.
#include "view/LineScan.h"

#include <algorithm>
#include <atomic>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

uint64_t CountScalar(const uint8_t* data, size_t size) {
    uint64_t total = 0;
    for (size_t i = 0; i < size; ++i) total += data[i] == 0x0A;
    return total;
}

#if defined(__x86_64__)

__attribute__((target("avx2"))) uint64_t CountAvx2(const uint8_t* data, size_t size) {
    const __m256i lineFeed = _mm256_set1_epi8(0x0A);
    const __m256i zero = _mm256_setzero_si256();
    uint64_t total = 0;
    while (size >= 128) {
        size_t rounds = std::min<size_t>(size / 128, 255);
        __m256i c0 = zero, c1 = zero, c2 = zero, c3 = zero;
        for (size_t r = 0; r < rounds; ++r) {
            const __m256i* p = reinterpret_cast<const __m256i*>(data);
            c0 = _mm256_sub_epi8(c0, _mm256_cmpeq_epi8(_mm256_loadu_si256(p), lineFeed));
            c1 = _mm256_sub_epi8(c1, _mm256_cmpeq_epi8(_mm256_loadu_si256(p + 1), lineFeed));
            c2 = _mm256_sub_epi8(c2, _mm256_cmpeq_epi8(_mm256_loadu_si256(p + 2), lineFeed));
            c3 = _mm256_sub_epi8(c3, _mm256_cmpeq_epi8(_mm256_loadu_si256(p + 3), lineFeed));
            data += 128;
        }
        size -= rounds * 128;
        __m256i sums = _mm256_add_epi64(_mm256_add_epi64(_mm256_sad_epu8(c0, zero), _mm256_sad_epu8(c1, zero)),
                                        _mm256_add_epi64(_mm256_sad_epu8(c2, zero), _mm256_sad_epu8(c3, zero)));
        total += static_cast<uint64_t>(_mm256_extract_epi64(sums, 0)) + static_cast<uint64_t>(_mm256_extract_epi64(sums, 1)) +
                 static_cast<uint64_t>(_mm256_extract_epi64(sums, 2)) + static_cast<uint64_t>(_mm256_extract_epi64(sums, 3));
    }
    while (size >= 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
        total += static_cast<uint64_t>(__builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lineFeed)))));
        data += 32;
        size -= 32;
    }
    return total + CountScalar(data, size);
}

uint64_t CountSse2(const uint8_t* data, size_t size) {
    const __m128i lineFeed = _mm_set1_epi8(0x0A);
    const __m128i zero = _mm_setzero_si128();
    uint64_t total = 0;
    while (size >= 64) {
        size_t rounds = std::min<size_t>(size / 64, 255);
        __m128i c0 = zero, c1 = zero, c2 = zero, c3 = zero;
        for (size_t r = 0; r < rounds; ++r) {
            const __m128i* p = reinterpret_cast<const __m128i*>(data);
            c0 = _mm_sub_epi8(c0, _mm_cmpeq_epi8(_mm_loadu_si128(p), lineFeed));
            c1 = _mm_sub_epi8(c1, _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), lineFeed));
            c2 = _mm_sub_epi8(c2, _mm_cmpeq_epi8(_mm_loadu_si128(p + 2), lineFeed));
            c3 = _mm_sub_epi8(c3, _mm_cmpeq_epi8(_mm_loadu_si128(p + 3), lineFeed));
            data += 64;
        }
        size -= rounds * 64;
        __m128i sums = _mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(c0, zero), _mm_sad_epu8(c1, zero)),
                                     _mm_add_epi64(_mm_sad_epu8(c2, zero), _mm_sad_epu8(c3, zero)));
        total += static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) + static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    return total + CountScalar(data, size);
}

using CountKernel = uint64_t (*)(const uint8_t*, size_t);

CountKernel KernelFor(LineScanKernel choice) {
    if (choice == LineScanKernel::Scalar) return CountScalar;
    if (choice == LineScanKernel::Sse2) return CountSse2;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? CountAvx2 : CountSse2;
}

#else

using CountKernel = uint64_t (*)(const uint8_t*, size_t);
CountKernel KernelFor(LineScanKernel) { return CountScalar; }

#endif

std::atomic<CountKernel> kernel{KernelFor(LineScanKernel::Best)};  // the counting loop in use

}  // namespace

void ChooseLineScanKernel(LineScanKernel choice) { kernel = KernelFor(choice); }

uint64_t CountLineFeeds(const uint8_t* data, size_t size) { return kernel.load(std::memory_order_relaxed)(data, size); }
