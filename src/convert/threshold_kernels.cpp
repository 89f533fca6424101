// Threshold and absolute-value kernels: element rules on fixed-size blocks (row_stream.h), so
// that the compares and selects compile to vector code. The 8u and 16s thresholds are one
// template; the direction is chosen once per call, not per element.
#include "convert/threshold_kernels.h"

#include "convert/row_stream.h"

namespace kelvor {
namespace {

constexpr ptrdiff_t kB = kStreamBlock;

template <typename T>
void ThresholdRegion(const T* src, int32_t srcStep, T* dst, int32_t dstStep, ImageSize roi, T threshold,
                     T value, ThresholdDirection direction) {
    // The block arrays belong to streamRow and never overlap, hence __restrict.
    auto less = [threshold, value](const T* __restrict in, T* __restrict out) {
        for (ptrdiff_t i = 0; i < kB; ++i) out[i] = in[i] < threshold ? value : in[i];
    };
    auto greater = [threshold, value](const T* __restrict in, T* __restrict out) {
        for (ptrdiff_t i = 0; i < kB; ++i) out[i] = in[i] > threshold ? value : in[i];
    };
    if (direction == ThresholdDirection::Less)
        streamRows(src, srcStep, dst, dstStep, roi, less);
    else
        streamRows(src, srcStep, dst, dstStep, roi, greater);
}

// The magnitude is taken in 32 bits, where -(-32768) = 32768 exists, then capped at 32767.
void abs16s(const int16_t* __restrict in, int16_t* __restrict out) {
    for (ptrdiff_t i = 0; i < kB; ++i) {
        const int32_t v = in[i];
        const int32_t m = v < 0 ? -v : v;
        out[i] = int16_t(m < 32767 ? m : 32767);
    }
}

}  // namespace

void Threshold_8u(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi,
                  uint8_t threshold, uint8_t value, ThresholdDirection direction) {
    ThresholdRegion(src, srcStep, dst, dstStep, roi, threshold, value, direction);
}

void Threshold_16s(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi,
                   int16_t threshold, int16_t value, ThresholdDirection direction) {
    ThresholdRegion(src, srcStep, dst, dstStep, roi, threshold, value, direction);
}

void Abs_16s(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi) {
    streamRows(src, srcStep, dst, dstStep, roi, abs16s);
}

}  // namespace kelvor
