// The SSSE3 operations of the vector layer on top of simd_sse2.h: the byte shuffle, the rounding
// high multiply and the byte multiply-add. simd_avx2.h and simd_portable.h have them under the
// same names. Include it only inside an SSSE3 region (common/kernel_versions.h), and
// simd_sse2.h before that region: Ssse3 inherits the SSE2 operations, which are inline
// functions shared with the baseline under the same names, so they must be compiled for SSE2
// only (one copy of each is kept for the whole library).
#pragma once

#include <tmmintrin.h>

#ifndef KELVOR_SIMD_SSE2_H
#error "include common/simd/simd_sse2.h before the SSSE3 region that includes simd_ssse3.h"
#endif

namespace kelvor {

struct Ssse3 : Sse2 {
    // r[i] = a[c[i] & 15], or 0 where bit 7 of c[i] is set.
    static I shuffle8(I a, I c) { return _mm_shuffle_epi8(a, c); }
    // (a * b + 2^14) >> 15 of the signed 16-bit lanes, the low 16 bits of it.
    static I mulHighRound16(I a, I b) { return _mm_mulhrs_epi16(a, b); }
    // The unsigned bytes of a times the signed bytes of b, adjacent products summed and saturated
    // to signed 16 bits.
    static I mulAddBytes(I a, I b) { return _mm_maddubs_epi16(a, b); }
};

}  // namespace kelvor
