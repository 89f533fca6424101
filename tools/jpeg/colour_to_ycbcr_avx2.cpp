// The AVX2 forms of the interleaved RGB to YCbCr conversions: 32 pixels per step. Only the code
// between the target pragmas is compiled for AVX2 (the headers above them keep the baseline
// instruction set, so no inline function of theirs gets an AVX2 copy a baseline caller could be
// linked to); colour_to_ycbcr.cpp calls it only on processors that have AVX2.
#include "colour_to_ycbcr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if KELVOR_TOOL_AVX2
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "common/simd/simd_avx2.h"
#include "colour_to_ycbcr_pass.h"

namespace kelvor::tool::avx2 {

void rgbToYcbcrInterleaved(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t width) {
    rgbToYcbcrRow<Avx2>(rgb, y, cb, cr, width);
}

void rgbToYcbcr420Interleaved(const uint8_t* rgb0, const uint8_t* rgb1, uint8_t* y0, uint8_t* y1, uint8_t* cb,
                              uint8_t* cr, int32_t width) {
    rgbToYcbcr420Row<Avx2>(rgb0, rgb1, y0, y1, cb, cr, width);
}

}  // namespace kelvor::tool::avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
