// The AVX2+FMA version of the 16-bit filter's double sums (filter_kernel_table.h): the pass of
// filter_vectors.h over the AVX2 wrapper with each multiplication and addition of a sum fused
// into one instruction (Avx2Fma::mulAddD below).
//
// Why a fused multiply-add gives the same bits here. Each product is v * c for a 16-bit pixel v
// (an integer, |v| <= 2^15: at most 16 significant bits) and a coefficient c that is a float (at
// most 24 significant bits, and a multiple of its last bit, at least 2^-149). Their product has
// at most 16 + 24 = 40 significant bits and is a multiple of that same last bit, so double's 53
// bits and its exponent range hold it exactly: v * c is exact in double. The separate code
// computes round(s + round(v * c)) = round(s + v * c); the fused instruction computes
// round(s + v * c) with a single rounding of the same exact value. So the two agree for every
// sum s: only the addition rounds, in both, and in the same way.
//
// Overflow, where the two could differ in how they report it, is not reachable: |v * c| is at
// most 2^15 * 2^31 (the coefficients are single(K) or single(K) * single(1 / divisor) for a
// 32-bit K, so |c| <= 2^31), and a sum of at most 2^62 such products (the kernel's kW x kH
// floats must fit in memory) stays below 2^108, far inside double's range (2^1024). Sums past
// 2^53, where the additions round even integer values, need nothing either: the argument above
// holds for every s, so the tests compare this version with the walk on the extremes
// (every 16-bit extreme, coefficients with 24 significant bits) rather than near a limit.
//
// Only the kernel code is compiled inside the AVX2+FMA region; every header comes before it
// (common/kernel_versions.h says why).
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/image_access.h"
#include "filter/filter_kernel_table.h"
#include "filter/filter_window.h"

KELVOR_BEGIN_AVX2_FMA
#include "common/simd/simd_avx2.h"
#include "filter/filter_vectors.h"

namespace kelvor::avx2fma {

// The AVX2 wrapper whose multiply-add of doubles is fused: s + a * b with one rounding, the
// same as the separate multiplication and addition for the exact products above. Only the
// double sums of this file use it.
struct Avx2Fma : Avx2 {
    static D mulAddD(D s, D a, D b) { return _mm256_fmadd_pd(a, b, s); }
};

void rows16sDouble(const unsigned char* window, const FilterWindow& w, const float* kernel,
                   unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    vec::rows16sDouble<Avx2Fma>(window, w, kernel, out, outStep, width, height);
}

}  // namespace kelvor::avx2fma

KELVOR_END_ISA

#endif
