// The baseline row kernels of the convert table (convert_kernel_table.h): the vector kernels of
// convert_vectors.h on 16-byte SSE2 vectors on x86, where every 16 bytes take a handful of
// instructions, and the element rules alone elsewhere (the build lets the vectoriser take their
// loops, sources.cmake).
#include "convert/convert_kernel_table.h"
#include "convert/convert_rows.h"

#if KELVOR_X86
#include "common/simd/simd_sse2.h"
#include "convert/convert_vectors.h"
#endif

namespace kelvor::baseline {

#if KELVOR_X86

// One pass reads 16 source bytes and writes two 16-byte vectors of results, so for n = 35 two
// passes cover elements 0 to 31 and the element rule finishes 32 to 34.
void widen8u16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::widen8u16s<Sse2>(in, out, n); }
void clamp16s8u(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::clamp16s8u<Sse2>(in, out, n); }
void widen16s32f(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::widen16s32f<Sse2>(in, out, n); }
// Rounds toward zero, so 2.7 gives 2 and -2.7 gives -2, where nearest32f16s gives 3 and -3.
void truncate32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    vec::truncate32f16s<Sse2>(in, out, n);
}
void nearest32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::nearest32f16s<Sse2>(in, out, n); }
// Equal threshold and value take the plain maximum loop; with threshold 10 and value 0, the
// compare-and-select loop turns 9 into 0 and keeps 10.
void raise8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    vec::raise8u<Sse2>(in, out, n, threshold, value);
}
void lower8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    vec::lower8u<Sse2>(in, out, n, threshold, value);
}
void raise16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    vec::raise16s<Sse2>(in, out, n, threshold, value);
}
void lower16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    vec::lower16s<Sse2>(in, out, n, threshold, value);
}
void abs16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) { vec::abs16s<Sse2>(in, out, n); }

#else

// Starting at 0 hands the whole row to the element rule. The vector kernels end in the same call,
// but start it where their loops stopped, so both branches follow one rule. n counts elements, not
// bytes.
void widen8u16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    elementTail<uint8_t, int16_t>(in, out, 0, n, rule::widen8u16s);
}
void clamp16s8u(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    elementTail<int16_t, uint8_t>(in, out, 0, n, rule::clamp16s8u);
}
void widen16s32f(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    elementTail<int16_t, float>(in, out, 0, n, rule::widen16s32f);
}
void truncate32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    elementTail<float, int16_t>(in, out, 0, n, rule::truncate32f16s);
}
// Differs from truncate32f16s in nothing but the rule passed; the element types match, so the
// compiler would not notice the two being swapped.
void nearest32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    elementTail<float, int16_t>(in, out, 0, n, rule::nearest32f16s);
}
// The flag true picks the raising rule, which replaces x < threshold and keeps x equal to it. The
// braces take the threshold first, then the value; both have one type, so a swapped order would
// still compile.
void raise8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    elementTail<uint8_t, uint8_t>(in, out, 0, n, rule::Threshold<uint8_t, true>{threshold, value});
}
void lower8u(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold, uint8_t value) {
    elementTail<uint8_t, uint8_t>(in, out, 0, n, rule::Threshold<uint8_t, false>{threshold, value});
}
// The int16_t element type makes the comparison signed: with threshold 0, -5 is replaced, while
// its bits read as unsigned, 65531, would be kept.
void raise16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    elementTail<int16_t, int16_t>(in, out, 0, n, rule::Threshold<int16_t, true>{threshold, value});
}
void lower16s(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold, int16_t value) {
    elementTail<int16_t, int16_t>(in, out, 0, n, rule::Threshold<int16_t, false>{threshold, value});
}
// Abs_16s_C1IR passes one buffer as both in and out, so each element must be read before its own
// slot is written.
void abs16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    elementTail<int16_t, int16_t>(in, out, 0, n, rule::abs16s);
}

#endif

}  // namespace kelvor::baseline
