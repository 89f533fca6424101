// Region kernels of the Sfs operations: the exact value of each pixel, one path of the scale
// rule (scaled_arith.cpp) and saturation, over every row of a region. They check nothing.
//
// Each kernel exists in a baseline version (namespace baseline: SSE2 on every x86 processor,
// baseline_vectors.h) and, in x86 builds with the AVX2 versions, an AVX2 version (namespace
// avx2). Calls go through the kernel table (arith_kernel_table.h), which holds the version the
// load hook chose for this processor; the versions give the same bytes for every input. Sources may be the destination itself (same pointer and step): every
// vector of a row is read before it is written.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// The path of the scale rule that a call takes for its scale factor, and the path's shift:
// Exact (no scaling), RoundShift (divide by 2^n, ties to even, 1 <= n <= 30), ShiftUp (multiply
// by 2^n of the value saturated to 16 bits, 1 <= n <= 15), SignOnly (the saturation value of the
// sign). The fill of the zero path needs no kernel.
enum class ScalePath : int32_t { Exact, RoundShift, ShiftUp, SignOnly };
struct ScaleStep {
    ScalePath path;
    int32_t n;
};

// d = scale(a + b), scale(a - b), scale(a * b), saturated to 16 bits.
using ZipRows16s = void(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d,
                        int32_t dStep, ImageSize roi, ScaleStep step);
// srcDst = scale(srcDst + value), scale(srcDst * value), saturated to the element type.
using ConstRows16s = void(int16_t value, int16_t* srcDst, int32_t srcDstStep, ImageSize roi, ScaleStep scale);
using ConstRows8u = void(uint8_t value, uint8_t* srcDst, int32_t srcDstStep, ImageSize roi, ScaleStep scale);

}  // namespace kelvor
