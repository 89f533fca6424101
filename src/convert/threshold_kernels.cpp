// Threshold and absolute-value region kernels: each row through the kernel table
// (convert_kernel_table.h), one indirect call per row. The direction is chosen once per call,
// not per element.
#include "convert/threshold_kernels.h"

#include "convert/convert_kernel_table.h"
#include "convert/row_stream.h"

namespace kelvor {
namespace {

template <typename T, typename Row>
void thresholdRegion(const T* src, int32_t srcStep, T* dst, int32_t dstStep, ImageSize roi, T threshold, T value,
                     Row* row) {
    forRegion(src, srcStep, dst, dstStep, roi,
              [=](const unsigned char* in, unsigned char* out, ptrdiff_t n) { row(in, out, n, threshold, value); });
}

}  // namespace

void Threshold_8u(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi,
                  uint8_t threshold, uint8_t value, ThresholdDirection direction) {
    ThresholdRow8uFn* row = direction == ThresholdDirection::Less ? convertKernels.raise8u : convertKernels.lower8u;
    thresholdRegion(src, srcStep, dst, dstStep, roi, threshold, value, row);
}

void Threshold_16s(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi,
                   int16_t threshold, int16_t value, ThresholdDirection direction) {
    ThresholdRow16sFn* row = direction == ThresholdDirection::Less ? convertKernels.raise16s : convertKernels.lower16s;
    thresholdRegion(src, srcStep, dst, dstStep, roi, threshold, value, row);
}

void Abs_16s(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi) {
    forRegion(src, srcStep, dst, dstStep, roi, convertKernels.abs16s);
}

}  // namespace kelvor
