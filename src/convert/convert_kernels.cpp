// Element rules of the type conversions, each applied to a fixed-size block so that it compiles
// to vector code (see row_stream.h). The block functions take the driver's two local arrays,
// which never overlap, hence __restrict.
#include "convert/convert_kernels.h"

#include <cmath>

#include "convert/row_stream.h"

namespace kelvor {
namespace {

constexpr ptrdiff_t kB = kStreamBlock;

void widen8u16s(const uint8_t* __restrict in, int16_t* __restrict out) {
    for (ptrdiff_t i = 0; i < kB; ++i) out[i] = int16_t(in[i]);
}

void clamp16s8u(const int16_t* __restrict in, uint8_t* __restrict out) {
    for (ptrdiff_t i = 0; i < kB; ++i) {
        int16_t v = in[i];
        v = v < 0 ? int16_t{0} : v;
        v = v > 255 ? int16_t{255} : v;
        out[i] = uint8_t(v);
    }
}

void widen16s32f(const int16_t* __restrict in, float* __restrict out) {
    for (ptrdiff_t i = 0; i < kB; ++i) out[i] = float(in[i]);
}

// Saturation of the float conversions, done in floating point before any conversion to an
// integer: v >= 32767 (and +inf) gives 32767.0; v <= -32768 (and -inf) gives -32768.0. A NaN
// fails the first comparison and so becomes -32768.0 as well. Every result lies in
// [-32768, 32767], where float-to-int32 conversion is defined.
inline float saturate16s(float v) {
    v = v > -32768.0f ? v : -32768.0f;
    return v < 32767.0f ? v : 32767.0f;
}

void truncate32f16s(const float* __restrict in, int16_t* __restrict out) {
    int32_t r[kB];
    for (ptrdiff_t i = 0; i < kB; ++i) r[i] = int32_t(saturate16s(in[i]));
    for (ptrdiff_t i = 0; i < kB; ++i) out[i] = int16_t(r[i]);
}

// Round to nearest, halves to even, without depending on the processor's rounding mode:
// t = c truncated toward zero, and f = c - t is its fraction, computed exactly (a float's
// fraction is a multiple of its ulp and no larger than the float, so it is representable).
// t then moves one step away from zero when |f| > 0.5, or when |f| == 0.5 and t is odd.
// This gives the same integers as rounding v +/- 0.5 toward zero and pulling odd exact halves
// back by one. Saturated inputs have f == 0, so the step never leaves [-32768, 32767]:
// inputs below 32767 round to at most 32767, and -32767.5 rounds to -32768.
// The passes are separate loops because the compiler will not vectorise the saturating selects
// and the fraction test in one loop body.
void nearest32f16s(const float* __restrict in, int16_t* __restrict out) {
    float c[kB];
    int32_t t[kB];
    for (ptrdiff_t i = 0; i < kB; ++i) c[i] = saturate16s(in[i]);
    for (ptrdiff_t i = 0; i < kB; ++i) t[i] = int32_t(c[i]);
    for (ptrdiff_t i = 0; i < kB; ++i) {
        const float af = std::fabs(c[i] - float(t[i]));
        const int32_t away = (af > 0.5f ? 1 : 0) | (af == 0.5f ? (t[i] & 1) : 0);
        t[i] += c[i] < 0.0f ? -away : away;
    }
    for (ptrdiff_t i = 0; i < kB; ++i) out[i] = int16_t(t[i]);
}

}  // namespace

void Convert_8u16s(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi) {
    streamRegion(src, srcStep, dst, dstStep, roi, widen8u16s);
}

void Convert_16s8u(const int16_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi) {
    streamRegion(src, srcStep, dst, dstStep, roi, clamp16s8u);
}

void Convert_16s32f(const int16_t* src, int32_t srcStep, float* dst, int32_t dstStep, ImageSize roi) {
    streamRegion(src, srcStep, dst, dstStep, roi, widen16s32f);
}

void Convert_32f16s_Zero(const float* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi) {
    streamRegion(src, srcStep, dst, dstStep, roi, truncate32f16s);
}

void Convert_32f16s_Nearest(const float* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi) {
    streamRegion(src, srcStep, dst, dstStep, roi, nearest32f16s);
}

}  // namespace kelvor
