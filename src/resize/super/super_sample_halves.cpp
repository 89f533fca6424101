// 2 x 2 footprint means, one destination row per call of the table's row pass
// (super_sample_kernel_table.h). The baseline row: sixteen (8u) or eight (16u) means per step
// with SSE2 on x86, a plain loop elsewhere and for the columns after the last whole step.
// 8u: each 16-bit lane holds one pixel pair, whose bytes are summed as 16-bit integers (at most
// 4 * 255 with the other row); 16u: each 32-bit lane holds one pixel pair, summed as 32-bit
// integers (at most 4 * 65535). Both round as (sum + 2) >> 2. The 16u means (0 .. 65535) are taken
// minus 32768 before the signed pack and get their top bit back after it, which packs them
// without saturating anything.
#include "resize/super/super_sample_internal.h"

#include <cstddef>

#include "common/image_access.h"
#include "common/kernel_versions.h"
#include "resize/super/super_sample_kernel_table.h"

#if KELVOR_X86
#include <emmintrin.h>
#endif

namespace kelvor {

void superHalvesTail(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t first,
                     ptrdiff_t n, bool sixteen) {
    for (ptrdiff_t o = first; o < n; ++o) {
        if (sixteen) {
            const uint32_t sum = uint32_t{loadElem<uint16_t>(r0, 2 * o)} + loadElem<uint16_t>(r0, 2 * o + 1) +
                                 loadElem<uint16_t>(r1, 2 * o) + loadElem<uint16_t>(r1, 2 * o + 1);
            storeElem<uint16_t>(out, o, static_cast<uint16_t>((sum + 2) >> 2));
        } else {
            const uint32_t sum = uint32_t{r0[2 * o]} + r0[2 * o + 1] + r1[2 * o] + r1[2 * o + 1];
            out[o] = static_cast<uint8_t>((sum + 2) >> 2);
        }
    }
}

namespace {

#if KELVOR_X86
__m128i load16(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The two bytes of every 16-bit lane summed.
__m128i pairSums8(const unsigned char* p) {
    const __m128i v = load16(p);
    return _mm_add_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)), _mm_srli_epi16(v, 8));
}

// The two 16-bit halves of every 32-bit lane summed.
__m128i pairSums16(const unsigned char* p) {
    const __m128i v = load16(p);
    return _mm_add_epi32(_mm_and_si128(v, _mm_set1_epi32(0xFFFF)), _mm_srli_epi32(v, 16));
}
#endif

}  // namespace

namespace baseline {

void SuperHalvesRow_8u(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n) {
    ptrdiff_t o = 0;
#if KELVOR_X86
    const __m128i two = _mm_set1_epi16(2);
    for (; n - o >= 16; o += 16) {
        const __m128i a = _mm_add_epi16(_mm_add_epi16(pairSums8(r0 + 2 * o), pairSums8(r1 + 2 * o)), two);
        const __m128i b = _mm_add_epi16(_mm_add_epi16(pairSums8(r0 + 2 * o + 16), pairSums8(r1 + 2 * o + 16)), two);
        const __m128i means = _mm_packus_epi16(_mm_srli_epi16(a, 2), _mm_srli_epi16(b, 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), means);
    }
#endif
    superHalvesTail(r0, r1, out, o, n, false);
}

void SuperHalvesRow_16u(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n) {
    ptrdiff_t o = 0;
#if KELVOR_X86
    const __m128i bias = _mm_set1_epi32(2 - 4 * 32768);  // the rounding, and the signed pack's offset
    const __m128i top = _mm_set1_epi16(int16_t(0x8000));
    for (; n - o >= 8; o += 8) {
        const __m128i a = _mm_add_epi32(_mm_add_epi32(pairSums16(r0 + 4 * o), pairSums16(r1 + 4 * o)), bias);
        const __m128i b = _mm_add_epi32(_mm_add_epi32(pairSums16(r0 + 4 * o + 16), pairSums16(r1 + 4 * o + 16)), bias);
        // (sum + 2 - 2^17) >> 2 = ((sum + 2) >> 2) - 32768 (arithmetic shift, 2^17 a multiple of 4).
        const __m128i means = _mm_xor_si128(_mm_packs_epi32(_mm_srai_epi32(a, 2), _mm_srai_epi32(b, 2)), top);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * o), means);
    }
#endif
    superHalvesTail(r0, r1, out, o, n, true);
}

}  // namespace baseline

namespace {

template <typename T>
void superHalves(const unsigned char* src, int32_t srcStep, unsigned char* dst, int32_t dstStep, int32_t dstCols,
                 int32_t dstRows) {
    SuperHalvesRowFn* const row = sizeof(T) == 1 ? superSampleKernels.halvesRow8u : superSampleKernels.halvesRow16u;
    for (int32_t i = 0; i < dstRows; ++i) {
        const unsigned char* r0 = rowAt(src, 2 * ptrdiff_t{i}, srcStep);
        const unsigned char* r1 = rowAt(src, 2 * ptrdiff_t{i} + 1, srcStep);
        row(r0, r1, rowAt(dst, ptrdiff_t{i}, dstStep), dstCols);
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
