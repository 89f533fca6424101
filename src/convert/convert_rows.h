// The row kernels of the conversion, threshold and absolute-value exports: their types, the
// element rules and the element loop every version shares (convert_kernel_table.h lists the
// kernels and their versions). A row kernel handles n elements of one
// row, element 0 first: in points at the first source element, out at the first destination
// element, both at any byte address. Every version gives the result of converting the elements
// one at a time from the left, each read after every earlier write, also where the two rows
// overlap: the vector loops run only where blocks cannot see a byte that an earlier element of
// the same block writes (blocksKeepElementOrder), and the element loop does the rest.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/image_access.h"

namespace kelvor {

using ConvertRowFn = void(const unsigned char* in, unsigned char* out, ptrdiff_t n);
// out[i] = value where in[i] is beyond the threshold (below it for the raising rows, above it
// for the lowering rows), else in[i].
using ThresholdRow8uFn = void(const unsigned char* in, unsigned char* out, ptrdiff_t n, uint8_t threshold,
                              uint8_t value);
using ThresholdRow16sFn = void(const unsigned char* in, unsigned char* out, ptrdiff_t n, int16_t threshold,
                               int16_t value);

// Whether a loop that reads a block of elements before writing it gives the element-order
// result on these rows of n elements (inSize and outSize bytes each). It does when the rows
// share no byte, or when the destination starts at or below the source and its elements are no
// larger: element k < j of a block then writes below out + outSize * (k + 1) <= in + inSize * j,
// under element j's source, and a block's writes end at or below the next block's source.
inline bool blocksKeepElementOrder(const unsigned char* in, ptrdiff_t inSize, const unsigned char* out,
                                   ptrdiff_t outSize, ptrdiff_t n) {
    const uintptr_t from = reinterpret_cast<uintptr_t>(in), to = reinterpret_cast<uintptr_t>(out);
    const uintptr_t inBytes = uintptr_t(inSize) * uintptr_t(n), outBytes = uintptr_t(outSize) * uintptr_t(n);
    if (to + outBytes <= from || from + inBytes <= to) return true;
    return outSize <= inSize && to <= from;
}

// The element rules, shared by every version for the elements outside whole blocks.
namespace rule {

inline int16_t widen8u16s(uint8_t v) { return int16_t(v); }

inline uint8_t clamp16s8u(int16_t v) {
    v = v < 0 ? int16_t{0} : v;
    return uint8_t(v > 255 ? int16_t{255} : v);
}

// Exact: every 16-bit integer is a float.
inline float widen16s32f(int16_t v) { return float(v); }

// Saturation of the float conversions, done in floating point before any conversion to an
// integer: v >= 32767 (and +inf) gives 32767.0; v <= -32768 (and -inf) gives -32768.0. A NaN
// fails the first comparison and so becomes -32768.0 as well. Every result lies in
// [-32768, 32767], where float-to-int32 conversion is defined.
inline float saturate16s(float v) {
    v = v > -32768.0f ? v : -32768.0f;
    return v < 32767.0f ? v : 32767.0f;
}

inline int16_t truncate32f16s(float v) { return int16_t(int32_t(saturate16s(v))); }

// Round to nearest, halves to even. The kernels run under the default floating-point
// environment (common/fp_env.h), so every float operation rounds to nearest, ties to even:
// adding 1.5 * 2^23 to a saturated value c (|c| <= 32768) gives a sum in [2^23, 2^24], where
// the floats are exactly the integers, so the addition rounds c to the nearest integer (the
// constant is even, which keeps the parity of a tie), and subtracting the constant is exact.
inline constexpr float kRoundingShift = 12582912.0f;  // 1.5 * 2^23
static_assert(kRoundingShift == 1.5f * 8388608.0f);
inline int16_t nearest32f16s(float v) {
    const float r = (saturate16s(v) + kRoundingShift) - kRoundingShift;
    return int16_t(int32_t(r));
}

// The magnitude is taken in 32 bits, where -(-32768) = 32768 exists, then capped at 32767.
inline int16_t abs16s(int16_t v) {
    const int32_t m = v < 0 ? -int32_t{v} : int32_t{v};
    return int16_t(m < 32767 ? m : 32767);
}

// The threshold rows' rule: the value where x is below the threshold (kRaise) or above it, else x.
template <typename T, bool kRaise> struct Threshold {
    T threshold, value;
    T operator()(T x) const { return (kRaise ? x < threshold : x > threshold) ? value : x; }
};

}  // namespace rule

// Elements [i, n) by the element rule f.
template <typename S, typename D, typename F>
inline void elementTail(const unsigned char* in, unsigned char* out, ptrdiff_t i, ptrdiff_t n, F f) {
    for (; i < n; ++i) storeElem<D>(out, i, f(loadElem<S>(in, i)));
}

}  // namespace kelvor
