// The wider versions of the YCbCr to RGB row, which ycbcrToRgbRow (colour_convert.h) chooses
// at run time. The AVX2 one is built into x86 builds that build the library's AVX2 versions
// (common/kernel_versions.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/kernel_versions.h"

namespace kelvor::tool {

#if KELVOR_AVX2_BUILT
namespace avx2 {
// Converts the first width / 32 * 32 pixels of the row; returns how many. Only on processors
// with AVX2 (processorHasAvx2()).
ptrdiff_t ycbcrToRgbBlocks(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, ptrdiff_t width);
}  // namespace avx2

// True when the processor runs AVX2 and its operating system saves the wide registers.
bool processorHasAvx2();
#endif

}  // namespace kelvor::tool
