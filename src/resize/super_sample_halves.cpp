// 2 x 2 footprint means, one destination row per call of the row function: a plain loop, or on
// processors with AVX2 (resize_vector.h) thirty-two (8u) or sixteen (16u) means per step.
// 8u: pixel pairs are summed by the multiply-add of unsigned bytes with ones (sums up to 510 fit
// its signed 16-bit results); the two rows' pair sums (at most 1020), plus 2, shifted by 2, are
// packed to bytes without saturating anything. 16u: each 32-bit lane holds one pixel pair; its
// halves are summed as 32-bit integers (at most 4 * 65535 with the other row), rounded the same
// way and packed to 16 bits. Packs work per 128-bit half, which the 64-bit permutation puts back
// in order.
#include "resize/super_sample_halves.h"

#include <cstddef>

#include "frame/image_access.h"
#include "resize/resize_vector.h"

#if KELVOR_RESIZE_VECTOR
#include <immintrin.h>
#endif

namespace kelvor {
namespace {

template <typename T>
void halvesRow(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t first, ptrdiff_t n) {
    for (ptrdiff_t o = first; o < n; ++o) {
        const uint32_t sum = uint32_t{loadElem<T>(r0, 2 * o)} + loadElem<T>(r0, 2 * o + 1) + loadElem<T>(r1, 2 * o) +
                             loadElem<T>(r1, 2 * o + 1);
        storeElem<T>(out, o, static_cast<T>((sum + 2) >> 2));
    }
}

#if KELVOR_RESIZE_VECTOR
KELVOR_RESIZE_AVX2 __m256i pairSums8(const unsigned char* p) {
    return _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), _mm256_set1_epi8(1));
}

KELVOR_RESIZE_AVX2 void halvesRowVector8(const unsigned char* r0, const unsigned char* r1, unsigned char* out,
                                         ptrdiff_t n) {
    const __m256i two = _mm256_set1_epi16(2);
    ptrdiff_t o = 0;
    for (; n - o >= 32; o += 32) {
        const __m256i a = _mm256_add_epi16(_mm256_add_epi16(pairSums8(r0 + 2 * o), pairSums8(r1 + 2 * o)), two);
        const __m256i b =
            _mm256_add_epi16(_mm256_add_epi16(pairSums8(r0 + 2 * o + 32), pairSums8(r1 + 2 * o + 32)), two);
        const __m256i means = _mm256_packus_epi16(_mm256_srli_epi16(a, 2), _mm256_srli_epi16(b, 2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), _mm256_permute4x64_epi64(means, 0xD8));
    }
    halvesRow<uint8_t>(r0, r1, out, o, n);
}

KELVOR_RESIZE_AVX2 __m256i pairSums16(const unsigned char* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_add_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0xFFFF)), _mm256_srli_epi32(v, 16));
}

KELVOR_RESIZE_AVX2 void halvesRowVector16(const unsigned char* r0, const unsigned char* r1, unsigned char* out,
                                          ptrdiff_t n) {
    const __m256i two = _mm256_set1_epi32(2);
    ptrdiff_t o = 0;
    for (; n - o >= 16; o += 16) {
        const __m256i a = _mm256_add_epi32(_mm256_add_epi32(pairSums16(r0 + 4 * o), pairSums16(r1 + 4 * o)), two);
        const __m256i b =
            _mm256_add_epi32(_mm256_add_epi32(pairSums16(r0 + 4 * o + 32), pairSums16(r1 + 4 * o + 32)), two);
        const __m256i means = _mm256_packus_epi32(_mm256_srli_epi32(a, 2), _mm256_srli_epi32(b, 2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * o), _mm256_permute4x64_epi64(means, 0xD8));
    }
    halvesRow<uint16_t>(r0, r1, out, o, n);
}
#endif

template <typename T>
void superHalves(const unsigned char* src, int32_t srcStep, unsigned char* dst, int32_t dstStep, int32_t dstCols,
                 int32_t dstRows) {
    const bool vector = resizeVectorPasses();
    for (int32_t i = 0; i < dstRows; ++i) {
        const unsigned char* r0 = rowAt(src, 2 * ptrdiff_t{i}, srcStep);
        const unsigned char* r1 = rowAt(src, 2 * ptrdiff_t{i} + 1, srcStep);
        unsigned char* out = rowAt(dst, ptrdiff_t{i}, dstStep);
#if KELVOR_RESIZE_VECTOR
        if (vector) {
            if constexpr (sizeof(T) == 1)
                halvesRowVector8(r0, r1, out, dstCols);
            else
                halvesRowVector16(r0, r1, out, dstCols);
            continue;
        }
#endif
        (void)vector;
        halvesRow<T>(r0, r1, out, 0, dstCols);
    }
}

}  // namespace

bool superHalvesApply(double xRecip, double yRecip, double area, int32_t srcCols, int32_t srcRows, int32_t dstCols,
                      int32_t dstRows) {
    return xRecip == 2.0 && yRecip == 2.0 && area == 0.25 && int64_t{dstCols} * 2 <= srcCols &&
           int64_t{dstRows} * 2 <= srcRows;
}

void SuperHalves_8u(const unsigned char* src, int32_t srcStep, unsigned char* dst, int32_t dstStep, int32_t dstCols,
                    int32_t dstRows) {
    superHalves<uint8_t>(src, srcStep, dst, dstStep, dstCols, dstRows);
}
void SuperHalves_16u(const unsigned char* src, int32_t srcStep, unsigned char* dst, int32_t dstStep, int32_t dstCols,
                     int32_t dstRows) {
    superHalves<uint16_t>(src, srcStep, dst, dstStep, dstCols, dstRows);
}

}  // namespace kelvor
