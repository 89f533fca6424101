// The region kernels of the type conversions: each row through the kernel table
// (convert_kernel_table.h), one indirect call per row, or one for the whole region when both
// images are gapless (row_stream.h).
#include "convert/convert_kernels.h"

#include "convert/convert_kernel_table.h"
#include "convert/row_stream.h"

namespace kelvor {

void Convert_8u16s(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi) {
    forRegion(src, srcStep, dst, dstStep, roi, convertKernels.widen8u16s);
}

void Convert_16s8u(const int16_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi) {
    forRegion(src, srcStep, dst, dstStep, roi, convertKernels.clamp16s8u);
}

void Convert_16s32f(const int16_t* src, int32_t srcStep, float* dst, int32_t dstStep, ImageSize roi) {
    forRegion(src, srcStep, dst, dstStep, roi, convertKernels.widen16s32f);
}

void Convert_32f16s_Zero(const float* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi) {
    forRegion(src, srcStep, dst, dstStep, roi, convertKernels.truncate32f16s);
}

void Convert_32f16s_Nearest(const float* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi) {
    forRegion(src, srcStep, dst, dstStep, roi, convertKernels.nearest32f16s);
}

}  // namespace kelvor
