// The NEON row kernels of the convert table (convert_kernel_table.h): the vector kernels of
// convert_vectors.h on 16-byte vectors.
#include "common/kernel_versions.h"

#if KELVOR_NEON_BUILT
#include <cstddef>
#include <cstdint>

#include "common/simd/simd_neon.h"
#include "convert/convert_kernel_table.h"
#include "convert/convert_rows.h"
#include "convert/convert_vectors.h"

namespace kelvor::neon {

// Same name and signature as in the baseline and AVX2 namespaces; the wrapper argument is what
// selects the instruction set.
void widen8u16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::widen8u16s<Neon>(in, out, n); }
void clamp16s8u(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::clamp16s8u<Neon>(in, out, n); }
void widen16s32f(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::widen16s32f<Neon>(in, out, n); }
// Two vectors of four floats make one vector of eight results, so n = 20 takes two passes and
// leaves elements 16 to 19 to the element rule.
void truncate32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    vec::truncate32f16s<Neon>(in, out, n);
}
void nearest32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::nearest32f16s<Neon>(in, out, n); }
void raise8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    vec::raise8u<Neon>(in, out, n, threshold, value);
}
// Replaces x > threshold: with threshold and value both 200, 250 becomes 200 and 200 stays.
void lower8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    vec::lower8u<Neon>(in, out, n, threshold, value);
}
void raise16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    vec::raise16s<Neon>(in, out, n, threshold, value);
}
// Signed lanes: with threshold and value both -1, 5 becomes -1 and -7 is kept.
void lower16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    vec::lower16s<Neon>(in, out, n, threshold, value);
}
void abs16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::abs16s<Neon>(in, out, n); }

}  // namespace kelvor::neon
#endif
