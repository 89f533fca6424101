// The AVX2 row of 2 x 2 means: thirty-two (8u) or sixteen (16u) means per step, the rest by the
// baseline's scalar tail. 8u: pixel pairs are summed by the multiply-add of unsigned bytes with
// ones (sums up to 510 fit its signed 16-bit results); the two rows' pair sums (at most 1020),
// plus 2, shifted by 2, are packed to bytes without saturating anything. 16u: each 32-bit lane
// holds one pixel pair; its halves are summed as 32-bit integers (at most 4 * 65535 with the
// other row), rounded the same way and packed to 16 bits. Packs work per 128-bit half, which the
// 64-bit permutation puts back in order.
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>

#include "resize/super/super_sample_internal.h"
#include "resize/super/super_sample_kernel_table.h"

KELVOR_BEGIN_AVX2

namespace kelvor::avx2 {
namespace {

__m256i pairSums8(const unsigned char* p) {
    return _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), _mm256_set1_epi8(1));
}

__m256i pairSums16(const unsigned char* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_add_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0xFFFF)), _mm256_srli_epi32(v, 16));
}

}  // namespace

void SuperHalvesRow_8u(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n) {
    const __m256i two = _mm256_set1_epi16(2);
    ptrdiff_t o = 0;
    for (; n - o >= 32; o += 32) {
        const __m256i a = _mm256_add_epi16(_mm256_add_epi16(pairSums8(r0 + 2 * o), pairSums8(r1 + 2 * o)), two);
        const __m256i b =
            _mm256_add_epi16(_mm256_add_epi16(pairSums8(r0 + 2 * o + 32), pairSums8(r1 + 2 * o + 32)), two);
        const __m256i means = _mm256_packus_epi16(_mm256_srli_epi16(a, 2), _mm256_srli_epi16(b, 2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), _mm256_permute4x64_epi64(means, 0xD8));
    }
    superHalvesTail(r0, r1, out, o, n, false);
}

void SuperHalvesRow_16u(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n) {
    const __m256i two = _mm256_set1_epi32(2);
    ptrdiff_t o = 0;
    for (; n - o >= 16; o += 16) {
        const __m256i a = _mm256_add_epi32(_mm256_add_epi32(pairSums16(r0 + 4 * o), pairSums16(r1 + 4 * o)), two);
        const __m256i b =
            _mm256_add_epi32(_mm256_add_epi32(pairSums16(r0 + 4 * o + 32), pairSums16(r1 + 4 * o + 32)), two);
        const __m256i means = _mm256_packus_epi32(_mm256_srli_epi32(a, 2), _mm256_srli_epi32(b, 2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * o), _mm256_permute4x64_epi64(means, 0xD8));
    }
    superHalvesTail(r0, r1, out, o, n, true);
}

}  // namespace kelvor::avx2

KELVOR_END_ISA

#endif
