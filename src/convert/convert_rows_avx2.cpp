// The AVX2 row kernels of the convert table (convert_kernel_table.h): the vector kernels of
// convert_vectors.h on 32-byte vectors.
//
// The kernel templates are compiled for AVX2 by the region around their header and instantiated
// here only with the AVX2 wrapper; every other header comes first, outside the region
// (common/kernel_versions.h says why).
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "convert/convert_kernel_table.h"
#include "convert/convert_rows.h"

KELVOR_BEGIN_AVX2
#include "common/simd/simd_avx2.h"
#include "convert/convert_vectors.h"

namespace kelvor::avx2 {

void widen8u16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::widen8u16s<Avx2>(in, out, n); }
void clamp16s8u(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::clamp16s8u<Avx2>(in, out, n); }
void widen16s32f(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::widen16s32f<Avx2>(in, out, n); }
void truncate32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    vec::truncate32f16s<Avx2>(in, out, n);
}
void nearest32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::nearest32f16s<Avx2>(in, out, n); }
void raise8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    vec::raise8u<Avx2>(in, out, n, threshold, value);
}
void lower8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    vec::lower8u<Avx2>(in, out, n, threshold, value);
}
void raise16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    vec::raise16s<Avx2>(in, out, n, threshold, value);
}
void lower16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    vec::lower16s<Avx2>(in, out, n, threshold, value);
}
void abs16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::abs16s<Avx2>(in, out, n); }

}  // namespace kelvor::avx2

KELVOR_END_ISA
#endif
