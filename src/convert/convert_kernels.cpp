// Element rules of the type conversions, one row function each (see row_stream.h): plain loops
// that the compiler vectorises, with an AVX2 version chosen at load time.
#include "convert/convert_kernels.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>

#include "convert/row_stream.h"
#include "frame/isa_clones.h"

#if KELVOR_ISA_CLONES_ACTIVE
#include <immintrin.h>
#endif

namespace kelvor {
namespace {

KELVOR_ISA_CLONES_ATTR void widenRow8u16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    for (ptrdiff_t i = 0; i < n; ++i) storeElem<int16_t>(out, i, int16_t(in[i]));
}

KELVOR_ISA_CLONES_ATTR void clampRow16s8u(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    for (ptrdiff_t i = 0; i < n; ++i) {
        int16_t v = loadElem<int16_t>(in, i);
        v = v < 0 ? int16_t{0} : v;
        v = v > 255 ? int16_t{255} : v;
        out[i] = uint8_t(v);
    }
}

KELVOR_ISA_CLONES_ATTR void widenRow16s32f(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    for (ptrdiff_t i = 0; i < n; ++i) storeElem<float>(out, i, float(loadElem<int16_t>(in, i)));
}

// Saturation of the float conversions, done in floating point before any conversion to an
// integer: v >= 32767 (and +inf) gives 32767.0; v <= -32768 (and -inf) gives -32768.0. A NaN
// fails the first comparison and so becomes -32768.0 as well. Every result lies in
// [-32768, 32767], where float-to-int32 conversion is defined.
inline float saturate16s(float v) {
    v = v > -32768.0f ? v : -32768.0f;
    return v < 32767.0f ? v : 32767.0f;
}

KELVOR_ISA_CLONES_ATTR void truncateRow32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    for (ptrdiff_t i = 0; i < n; ++i) storeElem<int16_t>(out, i, int16_t(int32_t(saturate16s(loadElem<float>(in, i)))));
}

// Saturation on the float's bit pattern, for the rounding row below. Read as a signed integer,
// a float's pattern orders non-negative floats correctly and negative floats backwards; flipping
// the magnitude bits of negative patterns (an involution) gives keys ordered as the values, with
// -0.0 just below +0.0. Clamping the key between the keys of -32768.0 and 32767.0 is then the
// saturation, and a NaN (exponent all ones, fraction not 0) is sent to the key of -32768.0. All
// of it is integer min, max and masks: the float selects of saturate16s would let the compiler
// split the loop into constant and computed paths, which it then cannot vectorise.
inline int32_t orderKey(int32_t bits) { return bits ^ ((bits >> 31) & 0x7FFFFFFF); }
constexpr int32_t kLowKey = std::bit_cast<int32_t>(-32768.0f) ^ 0x7FFFFFFF;
constexpr int32_t kHighKey = std::bit_cast<int32_t>(32767.0f);
constexpr int32_t kInfinityBits = 0x7F800000;

inline float saturate16sByKey(float v) {
    const int32_t bits = std::bit_cast<int32_t>(v);
    const int32_t nan = -int32_t((bits & 0x7FFFFFFF) > kInfinityBits);  // all ones for a NaN
    const int32_t key = std::min(std::max(orderKey(bits), kLowKey), kHighKey);
    return std::bit_cast<float>(orderKey((key & ~nan) | (kLowKey & nan)));
}

// Round to nearest, halves to even, without depending on the processor's rounding mode:
// t = c truncated toward zero, and f = c - t is its fraction, computed exactly (a float's
// fraction is a multiple of its ulp and no larger than the float, so it is representable).
// t then moves one step away from zero when |f| > 0.5, or when |f| == 0.5 and t is odd.
// This gives the same integers as rounding v +/- 0.5 toward zero and pulling odd exact halves
// back by one. Saturated inputs have f == 0, so the step never leaves [-32768, 32767]:
// inputs below 32767 round to at most 32767, and -32767.5 rounds to -32768.
// The tests run on bit patterns, so the loop body has no branch: |f| is a non-negative float
// (never a NaN after saturation), and non-negative floats are ordered as their patterns read as
// unsigned integers; the sign bit of c tells c < 0 (for c = -0.0 the step is 0 either way).
constexpr uint32_t kHalfBits = 0x3F000000;  // 0.5f
static_assert(std::bit_cast<uint32_t>(0.5f) == kHalfBits);

KELVOR_ISA_CLONES_ATTR void nearestRowAnyMode32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    for (ptrdiff_t i = 0; i < n; ++i) {
        const float c = saturate16sByKey(loadElem<float>(in, i));
        int32_t t = int32_t(c);
        const uint32_t f = std::bit_cast<uint32_t>(std::fabs(c - float(t)));
        const int32_t away = int32_t(f > kHalfBits) | (int32_t(f == kHalfBits) & t);  // 0 or 1
        const int32_t negative = std::bit_cast<int32_t>(c) >> 31;                      // 0 or -1
        t += (away ^ negative) - negative;  // away, negated when c < 0
        storeElem<int16_t>(out, i, int16_t(t));
    }
}

// The same rule where the current rounding mode is known to be round to nearest, ties to even
// (the driver checks): there the processor's own rounding gives it directly.
//
// Baseline version: adding and subtracting 1.5 * 2^23 rounds v to an integer, ties to even: for
// |v| < 2^22 the sum lies in [2^23, 2^24], where floats are exactly the integers, so the addition
// rounds v + 1.5 * 2^23 to the nearest integer (an even constant keeps the tie parity), and the
// subtraction is exact. Larger |v| come out larger than 32767 in magnitude (infinities stay,
// NaNs stay NaNs), so the saturation that follows, in floating point before the conversion, gives
// 32767 or -32768 as the rule does.
constexpr float kRoundingShift = 12582912.0f;  // 1.5 * 2^23
static_assert(kRoundingShift == 1.5f * 8388608.0f);

KELVOR_ISA_BASELINE_VERSION void nearestRowNearestMode32f16s(const unsigned char* in, unsigned char* out,
                                                              ptrdiff_t n) {
    for (ptrdiff_t i = 0; i < n; ++i) {
        const float r = (loadElem<float>(in, i) + kRoundingShift) - kRoundingShift;
        storeElem<int16_t>(out, i, int16_t(int32_t(saturate16s(r))));
    }
}
#if KELVOR_ISA_CLONES_ACTIVE
// Eight floats at a time: min(32767, v) caps large values and +inf and keeps a NaN (the
// instruction returns its second operand when either is a NaN); rounding keeps NaNs and
// infinities; truncation gives the integer itself for every rounded value from -2^31 up, and
// 0x80000000 for a NaN, -inf and anything below -2^31; the signed saturating pack to 16 bits then
// turns everything at or below -32768, that marker included, into -32768. So each lane is the
// saturated, rounded value of the rule. The pack interleaves the two 128-bit halves of its
// operands, which the 64-bit permutation puts back in order. The last n % 16 elements take the
// scalar form of the same steps. A block is read before it is written and the destination
// advances half as fast as the source, so the blocks give the element-by-element result when
// the rows share no byte or the destination starts at or below the source; any other overlap
// goes element by element.
KELVOR_ISA_AVX2_VERSION void nearestRowNearestMode32f16s(const unsigned char* in, unsigned char* out, ptrdiff_t n) {
    const __m256 high = _mm256_set1_ps(32767.0f);
    const uintptr_t from = reinterpret_cast<uintptr_t>(in), to = reinterpret_cast<uintptr_t>(out);
    const bool blocks = to <= from || from + 4 * uintptr_t(n) <= to;
    ptrdiff_t i = 0;
    for (; blocks && n - i >= 16; i += 16) {
        const __m256 a = _mm256_min_ps(high, _mm256_loadu_ps(reinterpret_cast<const float*>(in + 4 * i)));
        const __m256 b = _mm256_min_ps(high, _mm256_loadu_ps(reinterpret_cast<const float*>(in + 4 * i + 32)));
        const __m256i ra = _mm256_cvttps_epi32(_mm256_round_ps(a, _MM_FROUND_CUR_DIRECTION));
        const __m256i rb = _mm256_cvttps_epi32(_mm256_round_ps(b, _MM_FROUND_CUR_DIRECTION));
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(ra, rb), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), packed);
    }
    for (; i < n; ++i) storeElem<int16_t>(out, i, int16_t(int32_t(std::rint(saturate16s(loadElem<float>(in, i))))));
}
#endif

}  // namespace

void Convert_8u16s(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi) {
    forRegion(src, srcStep, dst, dstStep, roi, widenRow8u16s);
}

void Convert_16s8u(const int16_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi) {
    forRegion(src, srcStep, dst, dstStep, roi, clampRow16s8u);
}

void Convert_16s32f(const int16_t* src, int32_t srcStep, float* dst, int32_t dstStep, ImageSize roi) {
    forRegion(src, srcStep, dst, dstStep, roi, widenRow16s32f);
}

void Convert_32f16s_Zero(const float* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi) {
    forRegion(src, srcStep, dst, dstStep, roi, truncateRow32f16s);
}

void Convert_32f16s_Nearest(const float* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi) {
    // Reading the rounding mode changes nothing; a caller may have set any mode.
    using Row = void (*)(const unsigned char*, unsigned char*, ptrdiff_t);
    const Row row = std::fegetround() == FE_TONEAREST ? Row{nearestRowNearestMode32f16s} : Row{nearestRowAnyMode32f16s};
    forRegion(src, srcStep, dst, dstStep, roi, row);
}

}  // namespace kelvor
